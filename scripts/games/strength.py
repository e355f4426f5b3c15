"""Measures the engine's strength levels: for each UCI_Elo level, games under the real xboard
(scripts/games/match.py) between the engine in UCI mode (through polyglot), its level set by a
Quillmoor.cfg with limit_strength and elo, and stockfish limited to the same UCI_Elo, or to the one
--opponent-elo gives for every level (through polyglot, whose ini file gives it UCI_LimitStrength
and UCI_Elo). Pondering is off. Prints and
writes OUT/levels.md, a table of the score of each level and its abnormal endings.

Exit status: 0 when every match ended with no abnormal ending of the engine, 1 otherwise,
2 on bad usage.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

import engines

HERE = os.path.dirname(os.path.abspath(__file__))


def arguments(argv):
    parser = argparse.ArgumentParser(prog="scripts/games/strength.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--levels", default="1400,1700,2000", help="UCI_Elo levels, comma-separated")
    parser.add_argument("-n", "--games", type=int, default=40, help="games per level (default 40)")
    parser.add_argument("--tc", default="1", help="minutes[:seconds] per control (default 1)")
    parser.add_argument("--mps", type=int, default=40, help="moves per control (default 40)")
    parser.add_argument("-j", "--jobs", type=int, default=5, help="games at a time (default 5)")
    parser.add_argument("-e", "--engine", default=os.path.join(engines.ROOT, "build", "quillmoor"),
                        help="the engine under test; copied, so that a rebuild does not change it mid-match")
    parser.add_argument("--opponent-elo", type=int, default=0,
                        help="stockfish's UCI_Elo for every level (default: the level's own)")
    parser.add_argument("--stockfish", default="stockfish", help="the opponent's UCI program")
    parser.add_argument("--out", default="", help="output directory (default build/strength/DATE-TIME)")
    return parser.parse_args(argv)


def write(path, text):
    with open(path, "w") as file:
        file.write(text)
    return path


def opponent_ini(directory, stockfish, elo):
    """Polyglot's ini file for stockfish at the level: its own book and resignation off."""
    return write(os.path.join(directory, f"stockfish-{elo}.ini"),
                 "[PolyGlot]\n"
                 f"EngineCommand = {stockfish}\n"
                 f"EngineDir = {directory}\n"
                 f"EngineName = Stockfish-{elo}\n"
                 "Book = false\nResign = false\nLog = false\n"
                 "[Engine]\n"
                 "Threads = 1\nHash = 16\nPonder = false\n"
                 f"UCI_LimitStrength = true\nUCI_Elo = {elo}\n")


def level_config(directory, elo):
    return write(os.path.join(directory, f"quillmoor-{elo}.cfg"), f"limit_strength = 1\nelo = {elo}\n")


def play_level(options, engine, stockfish, polyglot, out, elo, opponent_elo):
    """The match of one level; (score, games, wins-draws-losses text, abnormal count, summary path)."""
    directory = os.path.join(out, f"elo-{elo}")
    os.makedirs(directory)
    command = [sys.executable, "-B", os.path.join(HERE, "match.py"), "--uci", "-e", engine,
               "-o", f"{polyglot} {opponent_ini(directory, stockfish, opponent_elo)}",
               "--config", level_config(directory, elo), "--ponder", "off", "--tc", options.tc,
               "--mps", str(options.mps), "-n", str(options.games), "-j", str(options.jobs),
               "--out", os.path.join(directory, "match")]
    print("$ " + " ".join(command), flush=True)
    subprocess.run(command, stdout=subprocess.DEVNULL, check=False)
    summary = os.path.join(directory, "match", "summary.txt")
    text = open(summary).read() if os.path.exists(summary) else ""
    result = re.search(r"Result for the engine: (.*), score ([0-9.]+)/([0-9]+)", text)
    abnormal = re.search(r"Abnormal endings: ([0-9]+) game", text)
    if not result:
        return 0.0, 0, "no result", -1, summary
    return (float(result.group(2)), int(result.group(3)), result.group(1), int(abnormal.group(1)) if abnormal else 0,
            summary)


def main(argv):
    options = arguments(argv)
    stockfish = engines.absolute_command(options.stockfish)
    polyglot = engines.absolute_command("polyglot")
    if not stockfish or not polyglot or not os.access(options.engine, os.X_OK):
        print("strength: needs the engine, stockfish and polyglot (bash scripts/deps stockfish polyglot xboard xvfb)",
              file=sys.stderr)
        return 2
    levels = [int(level) for level in options.levels.split(",")]
    out = os.path.abspath(options.out or os.path.join(engines.ROOT, "build", "strength", time.strftime("%Y%m%d-%H%M%S")))
    os.makedirs(out, exist_ok=True)
    engine = shutil.copy(options.engine, os.path.join(out, "quillmoor"))
    rows = ["| UCI_Elo | stockfish's UCI_Elo | games | won-drawn-lost | score | abnormal endings |",
            "|---|---|---|---|---|---|"]
    faults = False
    for elo in levels:
        opponent_elo = options.opponent_elo or elo
        score, games, counts, abnormal, summary = play_level(options, engine, stockfish, polyglot, out, elo,
                                                             opponent_elo)
        percent = f"{100 * score / games:.1f}%" if games else "-"
        rows.append(f"| {elo} | {opponent_elo} | {games} | {counts} | {score:g} ({percent}) | {abnormal if abnormal >= 0 else '?'} |")
        faults = faults or abnormal != 0 or games != options.games
        print(rows[-1] + f"  ({summary})", flush=True)
    table = "\n".join(rows) + "\n"
    write(os.path.join(out, "levels.md"), table)
    print(table, end="")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
