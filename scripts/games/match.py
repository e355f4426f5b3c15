"""Plays games between an engine (by default build/quillmoor) and an opponent xboard engine (by
default fairymax) under the real xboard in its -noGUI match mode under Xvfb, and writes one PGN
with every game and a summary with the score and every abnormal ending.

Each xboard run gets its own directory and HOME, and each engine its own working directory and
the wrapper of engines.py, which keeps the engine's stderr, its exit status and its resident
memory.

Exit status: 0 when every game finished with no abnormal ending of the engine under test,
1 otherwise, 2 on bad usage.
"""

import fcntl
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import engines

USAGE = """Usage: scripts/match [options]
  -n, --games N          games to play (default 2); colours alternate, the engine has white in odd games
  -e, --engine CMD       engine under test (default build/quillmoor)
  -o, --opponent CMD     opponent xboard engine (default /usr/games/fairymax)
      --tc MIN[:SEC]     base time per control (default 0:10)
      --inc SEC          increment per move (default: none, moves-per-control mode)
      --mps N            moves per control when there is no increment (default 40)
      --ponder on|off    pondering for both engines (default on)
      --variant NAME     xboard's variant, e.g. fischerandom (a new start position each game);
                         under xboard the engine offers it where its --config sets gui_options = 1
      --uci              run the engine under test in UCI mode, through Debian's polyglot
                         (bash scripts/deps polyglot), which speaks xboard to xboard
  -j, --jobs N           xboard runs in parallel (default 1)
      --per-xboard K     games per xboard run, engines reused between them (default 1: each
                         game its own xboard and engine processes; more keeps one engine
                         process for K games, as a soak needs to watch its memory)
      --book FILE        book.bin for the engine under test (copied into its directory)
      --config FILE      Quillmoor.cfg for the engine under test (copied into its directory)
      --opponent-book FILE, --opponent-config FILE
                         the same for the opponent, when it is this engine too (for example one
                         build on 4 threads against the same build on 1)
      --out DIR          output directory (default build/match/DATE-TIME); must not hold a match
      --timeout SEC      wall-clock limit of one xboard run (default from the time control)
      --xboard-option ARG  one more argument for xboard (repeat it for more), e.g.
                         --xboard-option -defaultHashSize --xboard-option 64
  -h, --help
Writes DIR/games.pgn, DIR/summary.txt (also printed) and DIR/run-NNN/ with xboard's debug log,
each engine's stderr, exit record and memory samples.
"""

# Option names and the attribute each sets; None for a flag without a value.
OPTIONS = {
    "-n": "games", "--games": "games", "-e": "engine", "--engine": "engine",
    "-o": "opponent", "--opponent": "opponent", "--tc": "tc", "--inc": "inc", "--mps": "mps",
    "--ponder": "ponder", "--variant": "variant", "--uci": None, "-j": "jobs", "--jobs": "jobs", "--per-xboard": "per_xboard",
    "--book": "book", "--config": "config", "--opponent-book": "opponent_book",
    "--opponent-config": "opponent_config", "--out": "out", "--timeout": "timeout",
    "--xboard-option": "xboard_options",
}


class Usage(Exception):
    pass


class Options:
    def __init__(self):
        self.games, self.jobs, self.per_xboard, self.mps = "2", "1", "1", "40"
        self.engine = os.path.join(engines.ROOT, "build", "quillmoor")
        self.opponent = "/usr/games/fairymax"
        self.tc, self.inc, self.ponder, self.uci, self.variant = "0:10", "", "on", False, ""
        self.book = self.config = self.opponent_book = self.opponent_config = ""
        self.out, self.timeout = "", ""
        self.xboard_options = []


def parse(argv):
    """The options of the command line, checked; raises Usage with the message."""
    options = Options()
    arguments = list(argv)
    while arguments:
        name = arguments.pop(0)
        if name in ("-h", "--help"):
            print(USAGE, end="")
            sys.exit(0)
        if name not in OPTIONS:
            raise Usage(f"match: unknown option {name}\n{USAGE}")
        if OPTIONS[name] is None:
            options.uci = True
            continue
        if not arguments:
            raise Usage(f"match: {name} takes a value")
        value = arguments.pop(0)
        if name == "--xboard-option":
            options.xboard_options.append(value)
        else:
            setattr(options, OPTIONS[name], value)

    count = re.compile(r"[1-9][0-9]*$")
    if not all(count.match(value) for value in (options.games, options.jobs, options.per_xboard, options.mps)):
        raise Usage("match: --games, --jobs, --per-xboard and --mps take a positive number")
    if not re.match(r"[0-9]+(:[0-9]{1,2})?$", options.tc):
        raise Usage("match: --tc takes MIN or MIN:SEC")
    if options.inc and not re.match(r"[0-9]+(\.[0-9]+)?$", options.inc):
        raise Usage("match: --inc takes seconds")
    if options.ponder not in ("on", "off"):
        raise Usage("match: --ponder takes on or off")
    if options.variant and not re.match(r"[a-z0-9]+$", options.variant):
        raise Usage("match: --variant takes a name such as fischerandom")
    if options.timeout and not count.match(options.timeout):
        raise Usage("match: --timeout takes seconds")
    for name in ("games", "jobs", "per_xboard", "mps"):
        setattr(options, name, int(getattr(options, name)))
    return options


def side_seconds(options):
    """Seconds one side can spend on a long game of 150 moves."""
    minutes, _, seconds = options.tc.partition(":")
    base = int(minutes) * 60 + int(seconds or 0)
    if options.inc:
        return int(base + 150 * float(options.inc) + 1)
    return base * ((150 + options.mps - 1) // options.mps)


def write_wrapper(directory, command, pgn):
    """The script xboard starts for an engine: the wrapper of engines.py around COMMAND."""
    path = os.path.join(directory, "engine.sh")
    wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engines.py")
    with open(path, "w") as script:
        script.write("#!/bin/sh\nexec python3 -B " + " ".join(shlex.quote(word) for word in
                                                          (wrapper, "wrap", directory, pgn, command)) + "\n")
    os.chmod(path, 0o755)


def play_run(setup, run, first, count):
    """One xboard run: games FIRST .. FIRST+COUNT-1; the engine under test is xboard's first
    engine and has white in the odd-numbered games."""
    options = setup["options"]
    directory = os.path.join(setup["out"], f"run-{run:03d}")
    for side in ("engine", "opponent"):
        os.makedirs(os.path.join(directory, side), exist_ok=True)
    for source, side, name in ((options.book, "engine", "book.bin"), (options.config, "engine", "Quillmoor.cfg"),
                               (options.opponent_book, "opponent", "book.bin"),
                               (options.opponent_config, "opponent", "Quillmoor.cfg")):
        if source:
            shutil.copyfile(source, os.path.join(directory, side, name))
    pgn = os.path.join(directory, "games.pgn")
    command = setup["engine"]
    # In UCI mode polyglot stands between xboard and the engine; its own book and resignation
    # stay off, so that every move and every ending is the engine's.
    if options.uci:
        command = (f"{setup['polyglot']} -noini -ec {setup['engine']} -ed {directory}/engine "
                   "-en Quillmoor-UCI -log false")
    write_wrapper(os.path.join(directory, "engine"), command, pgn)
    write_wrapper(os.path.join(directory, "opponent"), setup["opponent"], pgn)
    with open(os.path.join(directory, "games"), "w") as record:
        record.write(f"{first} {count}\n")
    colours = "-xfb" if first % 2 == 1 else "-fb"
    debug = os.path.join(directory, "debug.log")
    arguments = ["timeout", "--kill-after=10", str(setup["run_timeout"]),
                 "xvfb-run", "-a", "-e", os.path.join(directory, "xvfb.err"), setup["xboard"], "-noGUI",
                 "-mg", str(count), colours,
                 "-fcp", os.path.join(directory, "engine", "engine.sh"), "-fd", os.path.join(directory, "engine"),
                 "-scp", os.path.join(directory, "opponent", "engine.sh"), "-sd", os.path.join(directory, "opponent"),
                 *setup["computer_options"], *setup["time_options"], *setup["variant_options"], setup["ponder_option"],
                 "-autoCallFlag", "true", "-matchPause", "1000", "-sgf", pgn, "-saveSettingsOnExit", "false",
                 "-popupExitMessage", "false", "-soundProgram", "", "-debug", "-nameOfDebugFile", debug,
                 *options.xboard_options]
    status = None
    for attempt in (1, 2, 3):
        for path in [debug, pgn] + [os.path.join(directory, side, name) for side in ("engine", "opponent")
                                    for name in ("exit", "rss.log", "stderr")]:
            if os.path.exists(path):
                os.remove(path)
        # Xvfb servers started at the same moment may pick the same display: start one at a time.
        with open(os.path.join(setup["out"], ".xvfb-lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            with open(os.path.join(directory, "xboard.out"), "w") as out, \
                    open(os.path.join(directory, "xboard.err"), "w") as err:
                process = subprocess.Popen(arguments, cwd=directory, env=dict(os.environ, HOME=directory),
                                           stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            waited = 0
            while not (os.path.exists(debug) and os.path.getsize(debug) > 0) and process.poll() is None \
                    and waited < 100:
                time.sleep(0.1)
                waited += 1
        status = process.wait()
        # timeout runs the whole run in its own process group; xboard may survive its SIGTERM
        # (it can hang on the way out), and an engine may outlive xboard: end what is left.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except OSError:
            pass
        if os.path.exists(debug) and os.path.getsize(debug) > 0:
            break
        time.sleep(attempt)
    with open(os.path.join(directory, "xboard.status"), "w") as record:
        record.write(f"{status}\n")


def pgn_games(path):
    """(result, white, black, full moves, termination comment) of each game of a PGN file."""
    games = []
    game = None

    def flush():
        if game is None:
            return
        text = game["text"]
        ending = re.search(r"\{([^}]*)\} *(1-0|0-1|1/2-1/2|\*) *$", text)
        moves = re.findall(r"([0-9]+)\.", re.sub(r"\{[^}]*\}", "", text))
        games.append((game["result"], game["white"], game["black"], int(moves[-1]) if moves else 0,
                      ending.group(1) if ending else ""))

    with open(path, errors="replace") as text:
        for line in text:
            line = line.rstrip("\n")
            if line.startswith("[Event "):
                flush()
                game = {"result": "*", "white": "", "black": "", "text": ""}
            elif game is None:
                continue
            elif line.startswith("[Result "):
                game["result"] = re.sub(r'[]"]', "", line.split()[1]) if len(line.split()) > 1 else "*"
            elif line.startswith('[White "'):
                game["white"] = re.sub(r'"\]$', "", line[len('[White "'):])
            elif line.startswith('[Black "'):
                game["black"] = re.sub(r'"\]$', "", line[len('[Black "'):])
            elif not line.startswith("["):
                game["text"] += " " + line
    flush()
    return games


def process_fault(directory, side, log_lines):
    """Why an engine process ended, from its wrapper's record and xboard's debug log; None for a
    normal end (after "quit", or killed by xboard after "quit")."""
    quit_sent = any(re.match(rf"[0-9]* >{side} *: quit", line) for line in log_lines)
    try:
        with open(os.path.join(directory, "exit")) as record:
            status, finished = record.read().split()
    except (OSError, ValueError):
        return "did not end when told to quit (killed)" if quit_sent else "killed before the end of the run"
    status = int(status)
    if status > 128:
        try:
            name = signal.Signals(status - 128).name[3:]
        except ValueError:
            name = str(status - 128)
        if name in ("TERM", "KILL"):
            return None if quit_sent else f"killed by SIG{name} after {finished} finished games"
        return f"crashed with SIG{name} after {finished} finished games"
    if status != 0:
        return f"exited with status {status} after {finished} finished games"
    if not quit_sent:
        return f"exited before xboard sent quit, after {finished} finished games"
    return None


def joined(lines):
    return "".join(line + "|" for line in lines)


def summarise(setup, runs, elapsed):
    """Writes DIR/games.pgn and DIR/summary.txt, prints the summary; the exit status."""
    options, out = setup["options"], setup["out"]
    tally = engines.Tally()
    report, abnormal_lines, memory_lines, last_samples = [], [], [], []
    abnormal = engine_faults = 0
    engine_name = opponent_name = ""
    with open(os.path.join(out, "games.pgn"), "w") as merged:
        for run in range(1, runs + 1):
            directory = os.path.join(out, f"run-{run:03d}")
            with open(os.path.join(directory, "games")) as record:
                first, count = map(int, record.read().split())
            try:
                with open(os.path.join(directory, "xboard.status")) as record:
                    xboard_status = record.read().strip()
            except OSError:
                xboard_status = "?"
            pgn = os.path.join(directory, "games.pgn")
            games = pgn_games(pgn) if os.path.exists(pgn) else []
            if os.path.exists(pgn):
                with open(pgn, errors="replace") as text:
                    round_number = first - 1
                    for line in text:
                        if line.startswith("[Event "):
                            round_number += 1
                        if line.startswith("[Round "):
                            line = f'[Round "{round_number}"]\n'
                        merged.write(line)
            try:
                with open(os.path.join(directory, "debug.log"), errors="replace") as text:
                    log_lines = text.read().splitlines()
            except OSError:
                log_lines = []

            # The engine processes of this run: a fault is charged to the last game the run played.
            engine_process = process_fault(os.path.join(directory, "engine"), "first", log_lines)
            opponent_process = process_fault(os.path.join(directory, "opponent"), "second", log_lines)
            # The engine under test writes to stderr only for configuration errors and assertion reports.
            try:
                with open(os.path.join(directory, "engine", "stderr"), errors="replace") as text:
                    engine_stderr = text.read().splitlines()[:3]
            except OSError:
                engine_stderr = []
            opponent_stderr = engines.stderr_faults(os.path.join(directory, "opponent", "stderr"))

            # An engine answering "Illegal move" to a move xboard accepted (some engines say so of
            # commands they do not know, which names no square), or reporting an error other than
            # an unknown command (an answer the protocol allows).
            def from_engine(side, pattern):
                found = []
                for line in log_lines:
                    said = re.match(rf"[0-9]+ <{side} *: (.*)", line)
                    if said and re.match(pattern, said.group(1)) and "Error (unknown command)" not in line:
                        found.append(said.group(1))
                return found[:3]
            rejected = r"Illegal move.*([a-h][1-8]|O-O)"
            engine_rejects, opponent_rejects = from_engine("first", rejected), from_engine("second", rejected)
            engine_errors, opponent_errors = from_engine("first", "Error"), from_engine("second", "Error")

            for i in range(count):
                game = first + i
                engine_white = game % 2 == 1
                colour = "white" if engine_white else "black"
                problems = []
                result, white, black, moves, term = games[i] if i < len(games) else ("*", "", "", 0, "no game record")
                engine_name = engine_name or (white if engine_white else black)
                opponent_name = opponent_name or (black if engine_white else white)
                winner = tally.add(result, engine_white)
                loser = {"engine": "opponent", "opponent": "engine"}.get(winner)
                if result not in engines.RESULTS:
                    problems.append("unfinished game" + (f" ({term})" if term else ""))
                last = i == count - 1
                if xboard_status != "0" and last:
                    timed_out = f" (timed out after {setup['run_timeout']}s)" if xboard_status == "124" else ""
                    problems.append(f"xboard run ended with status {xboard_status}{timed_out}")
                lower = term.lower()
                if re.search(r"flag fell|time forfeit|on time|out of time", lower):
                    problems.append(f"time forfeit by the {loser or '?'} ({term})")
                elif re.search(r"illegal|invalid", lower):
                    problems.append(f"illegal move by the {loser or '?'} ({term})")
                elif re.search(r"false|claim", lower):
                    problems.append(f"false claim by the {loser or '?'} ({term})")
                elif loser and re.search(r"crash|exit|terminat|disconnect|died", lower):
                    problems.append(f"the {loser} died ({term})")
                if last:
                    for present, text in (
                            (engine_process, f"engine process {engine_process}"),
                            (opponent_process, f"opponent process {opponent_process}"),
                            (engine_stderr, f"engine stderr: {joined(engine_stderr)}"),
                            (opponent_stderr, f"opponent stderr: {joined(opponent_stderr)}"),
                            (engine_rejects, f"illegal move: the engine rejected a move: {joined(engine_rejects)}"),
                            (opponent_rejects,
                             f"illegal move: the opponent rejected a move: {joined(opponent_rejects)}"),
                            (engine_errors, f"the engine reported an error: {joined(engine_errors)}"),
                            (opponent_errors, f"the opponent reported an error: {joined(opponent_errors)}")):
                        if present:
                            problems.append(text)
                report.append(f"game {game:3d}  {colour:<5s}  {result:<7s}  {moves:3d} moves  {term}")
                if problems:
                    abnormal += 1
                    for problem in problems:
                        abnormal_lines.append(f"game {game} (run-{run:03d}): {problem}")
                        if not re.search(r"opponent|by the opponent", problem):
                            engine_faults += 1

            samples = []
            try:
                with open(os.path.join(directory, "engine", "rss.log")) as text:
                    samples = [tuple(map(int, line.split())) for line in text if len(line.split()) == 3]
            except OSError:
                pass
            samples = [sample for sample in samples if sample[2] > 0]
            if samples:
                last_samples.append(samples[-1][2])
            if options.per_xboard > 1 and samples:
                after_first = next((rss for _, finished, rss in samples if finished >= 1), None)
                line = f"run-{run:03d}: engine resident memory"
                if after_first:
                    line += f" after its first game: {after_first} kB,"
                memory_lines.append(f"{line} last sample ({samples[-1][1]} games finished): {samples[-1][2]} kB")

    score = tally.score
    percent = 100 * score / tally.played if tally.played else 0
    mode = f" inc {options.inc}" if options.inc else f" mps {options.mps}"
    lines = [f"Match: {engine_name or 'engine'} vs {opponent_name or 'opponent'}",
             f"Engine: {setup['engine']}",
             f"Opponent: {setup['opponent']}",
             f"Time control: tc {options.tc}{mode}, pondering {options.ponder}, {options.per_xboard} game(s) per "
             f"xboard, {options.jobs} parallel, {elapsed}s"]
    lines += report
    lines.append(f"Result for the engine: {tally.counts()}, score {score:g}/{tally.played} ({percent:.1f}%) "
                 f"of {options.games} games")
    if abnormal_lines:
        lines.append(f"Abnormal endings: {abnormal} game(s)")
        lines += [f"  {line}" for line in abnormal_lines]
    else:
        lines.append("Abnormal endings: none")
    lines += memory_lines
    if options.per_xboard == 1 and last_samples:
        # One process per game: its memory at its last sample, smallest and largest over the games.
        lines.append(f"Engine resident memory at the end of each game: {min(last_samples)} to "
                     f"{max(last_samples)} kB")
    lines.append(f"PGN: {os.path.join(out, 'games.pgn')}")
    text = "\n".join(lines) + "\n"
    with open(os.path.join(out, "summary.txt"), "w") as summary:
        summary.write(text)
    print(text, end="", flush=True)
    return 0 if engine_faults == 0 and tally.played == options.games else 1


def setup_match(options):
    """Everything a run needs, found and checked; raises Usage."""
    xboard = shutil.which("xboard") or ("/usr/games/xboard" if os.access("/usr/games/xboard", os.X_OK) else None)
    if not xboard:
        raise Usage("match: xboard is not installed (bash scripts/deps xboard xvfb xauth fairymax)")
    if not shutil.which("xvfb-run"):
        raise Usage("match: xvfb-run is not installed (bash scripts/deps xvfb xauth)")
    setup = {"options": options, "xboard": xboard}
    for key, command in (("engine", options.engine), ("opponent", options.opponent)):
        setup[key] = engines.absolute_command(command)
        if not setup[key]:
            raise Usage(f"match: engine not found: {command}")
    setup["polyglot"] = None
    if options.uci:
        setup["polyglot"] = engines.absolute_command("polyglot")
        if not setup["polyglot"]:
            raise Usage("match: polyglot is not installed (bash scripts/deps polyglot)")
    for name in ("book", "config", "opponent_book", "opponent_config"):
        path = getattr(options, name)
        if path and not os.path.isfile(path):
            raise Usage(f"match: no such file: {path}")
        setattr(options, name, os.path.abspath(path) if path else "")
    out = options.out or os.path.join(engines.ROOT, "build", "match", time.strftime("%Y%m%d-%H%M%S"))
    os.makedirs(out, exist_ok=True)
    setup["out"] = os.path.abspath(out)
    if os.path.exists(os.path.join(setup["out"], "games.pgn")):
        raise Usage(f"match: {setup['out']} already holds a match")
    # An xboard run that takes more than twice the time both sides may spend on each of its
    # games (plus start-up) has hung.
    setup["run_timeout"] = int(options.timeout) if options.timeout else \
        (2 * 2 * side_seconds(options) + 20) * options.per_xboard + 30
    setup["time_options"] = ["-tc", options.tc] + (["-inc", options.inc] if options.inc else ["-mps", str(options.mps)])
    setup["ponder_option"] = "-ponder" if options.ponder == "on" else "-xponder"
    setup["variant_options"] = ["-variant", options.variant] if options.variant else []
    # fairymax 5.0b crashes about half the time on xboard's "computer" command: it gets none.
    setup["computer_options"] = []
    for side, command in (("first", setup["engine"]), ("second", setup["opponent"])):
        if os.path.basename(command.split()[0]).startswith("fairymax"):
            setup["computer_options"] += [f"-{side}ComputerString", ""]
    return setup


def main(argv):
    try:
        options = parse(argv)
        setup = setup_match(options)
    except Usage as usage:
        print(usage, file=sys.stderr)
        return 2
    control = f" +{options.inc}" if options.inc else f" /{options.mps} moves"
    uci = ", the engine in UCI mode through polyglot" if options.uci else ""
    print(f"Match: {options.games} games, {setup['engine']} vs {setup['opponent']}, tc {options.tc}{control}, "
          f"pondering {options.ponder}, {options.jobs} at a time{uci}")
    print(f"Output: {setup['out']}", flush=True)
    started = time.time()
    runs = -(-options.games // options.per_xboard)
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        played = [pool.submit(play_run, setup, run, first, min(options.per_xboard, options.games - first + 1))
                  for run, first in ((run, (run - 1) * options.per_xboard + 1) for run in range(1, runs + 1))]
        for run in played:
            run.result()
    return summarise(setup, runs, int(time.time() - started))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
