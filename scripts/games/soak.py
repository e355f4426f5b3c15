"""Long runs of the engine against fairymax, in two phases.

1. Games under the real xboard (match.py), each engine process reused for many games, so
   that the engine's resident memory can be compared between its first and its last game.
2. Games between the engine and the opponent relayed by this script acting as the interface,
   with interruptions of the kinds a user causes between moves: analysis with moves made and
   taken back, take-backs of one and two plies replayed at once, a new game replayed move by
   move, and pings while the engine ponders. Every interruption leaves the engine on the game's
   position, so the game goes on; the opponent judges the engine's moves (it answers "Illegal
   move" to an illegal one) and the engine judges the opponent's.

Abnormal endings: a time forfeit (this script keeps both clocks; interruptions are not charged),
an illegal move, an "Error" line, an engine that dies or stops answering, anything on the
engine's stderr. Exit status 0 when there is none of the engine's, 1 otherwise.
"""

import argparse
import os
import random
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor

import engines
import match
from engines import RESULTS, Engine, EngineGone

MAX_PLIES = 400           # a game this long is stopped as a draw
MOVE_MARGIN = 5.0         # seconds past its clock before an engine counts as hung


class Clock:
    """Moves-per-control clock of one side."""

    def __init__(self, moves, seconds):
        self.moves, self.seconds = moves, seconds
        self.remaining, self.made = float(seconds), 0

    def charge(self, used):
        self.remaining -= used
        self.made += 1
        if self.made % self.moves == 0:
            self.remaining += self.seconds

    def centiseconds(self):
        return max(0, int(self.remaining * 100))


def complaint(line):
    return line.startswith("Illegal move") or line.startswith("Error")


def result_of(line):
    for result in RESULTS:
        if line.startswith(result + " {"):
            return result, line
    return None


def wait_for_move(engine, clock, problems):
    """The engine's move, or a result or a resignation ending the game; charges its clock."""
    start = time.monotonic()
    while True:
        line = engine.read_line(start + clock.remaining + MOVE_MARGIN)
        if line is None:
            raise EngineGone(f"{engine.name} made no move within its time and {MOVE_MARGIN:g} seconds")
        if complaint(line):
            problems.append(f"{engine.name} said: {line}")
            return "complaint", line
        ended = result_of(line)
        if ended:
            return "result", ended
        if line == "resign" or line.startswith("tellics resign"):
            return "resign", line
        if line.startswith("move "):
            used = time.monotonic() - start
            clock.charge(used)
            if clock.remaining < 0:
                problems.append(f"time forfeit by {engine.name} ({-clock.remaining:.2f}s over)")
            return "move", line[5:].strip()


def drain(engine, seconds, problems):
    """Reads what the engine says during the next seconds, noting complaints and results."""
    deadline = time.monotonic() + seconds
    ended = None
    while True:
        line = engine.read_line(deadline)
        if line is None:
            return ended
        if complaint(line):
            problems.append(f"{engine.name} said: {line}")
        ended = ended or result_of(line)


class Interrupter:
    """Interruptions of the engine after it moved, while it ponders on the opponent's reply."""

    KINDS = ("analysis", "takeback", "remove", "replay", "ping", "none", "none")

    def __init__(self, rng):
        self.rng = rng
        self.counts = {kind: 0 for kind in self.KINDS}
        self.ping_seconds = []

    def resume(self, engine, moves, reply, own, other, problems):
        """Gives the engine the opponent's reply, by way of one interruption or none; returns
        the result the engine announced on the way (the reply ended the game), if any."""
        kind = self.rng.choice(self.KINDS)
        if kind == "remove" and len(moves) < 2:
            kind = "takeback"
        self.counts[kind] += 1
        if kind == "ping":
            seconds, _ = engine.ping()
            self.ping_seconds.append(seconds)
            kind = "none"
        if kind == "none":
            engine.send(f"time {own.centiseconds()}")
            engine.send(f"otim {other.centiseconds()}")
            engine.send(f"usermove {reply}")
            return None
        engine.send("force")
        if kind == "analysis":
            engine.send("post" if self.rng.random() < 0.5 else "nopost")
            engine.send("analyze")
            drain(engine, self.rng.uniform(0.05, 0.4), problems)
            engine.send(f"usermove {reply}")
            drain(engine, self.rng.uniform(0.05, 0.4), problems)
            engine.send("undo")
            drain(engine, self.rng.uniform(0.05, 0.2), problems)
            engine.send("exit")
            engine.send(f"usermove {reply}")
        elif kind == "takeback":
            engine.send("undo")
            engine.send(f"usermove {moves[-1]}")
            engine.send(f"usermove {reply}")
        elif kind == "remove":
            engine.send("remove")
            engine.send(f"usermove {moves[-2]}")
            engine.send(f"usermove {moves[-1]}")
            engine.send(f"usermove {reply}")
        elif kind == "replay":
            time.sleep(0.15)  # see play_game: no "new" just after the engine's move
            engine.send("new")
            engine.send("force")
            for move in moves + [reply]:
                engine.send(f"usermove {move}")
        _, lines = engine.ping()
        for line in lines:
            if complaint(line):
                problems.append(f"{engine.name} said, after a {kind} interruption: {line}")
        announced = next(filter(None, map(result_of, lines)), None)
        if announced:
            return announced
        engine.send(f"time {own.centiseconds()}")
        engine.send(f"otim {other.centiseconds()}")
        engine.send("go")
        return None


def play_game(number, engine, opponent, args, interrupter, log):
    """One game; returns (result, how it ended, plies, problems)."""
    problems = []
    engine_white = number % 2 == 1
    clocks = {"engine": Clock(args.mps, args.seconds), "opponent": Clock(args.mps, args.seconds)}
    level = f"level {args.mps} {args.seconds // 60}:{args.seconds % 60:02d} 0"
    # A "new" just after the engine's last move would make it refuse the next "undo".
    time.sleep(0.15)
    for side in (engine, opponent):
        side.send("new")
        side.send(level)
    engine.send("hard")
    engine.send("post")
    opponent.send("easy")
    engine.ping()
    opponent.ping()
    moves = []
    log.write(f"--- game {number}, engine {'white' if engine_white else 'black'}\n")

    def ended_by(who, outcome):
        kind, detail = outcome
        if kind == "result":
            return detail[0], detail[1]
        if kind == "resign":
            loser_white = (who is engine) == engine_white
            return ("0-1" if loser_white else "1-0"), f"{who.name} resigns"
        return "*", f"{who.name} complained: {detail}"

    # The side to move first gets "go"; the other learns each move as it is played.
    mover = engine if engine_white else opponent
    mover.send(f"time {clocks['engine' if mover is engine else 'opponent'].centiseconds()}")
    mover.send(f"otim {clocks['opponent' if mover is engine else 'engine'].centiseconds()}")
    mover.send("go")
    while len(moves) < MAX_PLIES:
        if mover is engine:
            outcome = wait_for_move(engine, clocks["engine"], problems)
            if outcome[0] != "move":
                return (*ended_by(engine, outcome), len(moves), problems)
            moves.append(outcome[1])
            # The engine announces a game it ended with its move right after the move.
            announced = drain(engine, 0.05, problems)
            if announced:
                return announced[0], announced[1], len(moves), problems
            opponent.send(f"time {clocks['opponent'].centiseconds()}")
            opponent.send(f"otim {clocks['engine'].centiseconds()}")
            opponent.send(moves[-1])
            mover = opponent
        else:
            outcome = wait_for_move(opponent, clocks["opponent"], problems)
            if outcome[0] != "move":
                return (*ended_by(opponent, outcome), len(moves), problems)
            reply = outcome[1]
            announced = drain(opponent, 0.05, problems)
            if announced:
                return announced[0], announced[1], len(moves) + 1, problems
            if not moves:
                engine.send("force")
                engine.send(f"usermove {reply}")
                engine.send(f"time {clocks['engine'].centiseconds()}")
                engine.send(f"otim {clocks['opponent'].centiseconds()}")
                engine.send("go")
            else:
                announced = interrupter.resume(engine, moves, reply, clocks["engine"], clocks["opponent"], problems)
                if announced:
                    return announced[0], announced[1], len(moves) + 1, problems
            moves.append(reply)
            mover = engine
        if any(problem.startswith("time forfeit") for problem in problems):
            loser_white = (mover is opponent) == engine_white
            return ("0-1" if loser_white else "1-0"), "time forfeit", len(moves), problems
    return "1/2-1/2", f"stopped after {MAX_PLIES} plies", len(moves), problems


def interrupted_worker(worker, games, args):
    """Plays the worker's games with one engine and one opponent process throughout."""
    directory = os.path.join(args.out, "interrupted", f"worker-{worker}")
    os.makedirs(directory, exist_ok=True)
    rng = random.Random(args.seed + worker)
    records, memory = [], []
    with open(os.path.join(directory, "traffic.log"), "w") as log:
        engine = Engine("engine", args.engine, os.path.join(directory, "engine"), log)
        opponent = Engine("opponent", args.opponent, os.path.join(directory, "opponent"), log)
        for side in (engine, opponent):
            side.send("xboard")
            side.send("protover 2")
        interrupter = Interrupter(rng)
        for number in games:
            try:
                record = play_game(number, engine, opponent, args, interrupter, log)
            except EngineGone as gone:
                records.append((number, "*", str(gone), 0, [str(gone)]))
                break
            records.append((number, *record))
            for side in (engine, opponent):
                side.send("force")
            memory.append((number, engine.rss_kb()))
            log.flush()
        statuses = (engine.stop(), opponent.stop())
    with open(engine.stderr_path, errors="replace") as stderr:
        engine_stderr = stderr.read().strip()
    return records, memory, interrupter.counts, interrupter.ping_seconds, statuses, engine_stderr


def run_interrupted(args):
    shares = [list(range(1 + worker, args.interrupted + 1, args.jobs)) for worker in range(args.jobs)]
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(interrupted_worker, range(args.jobs), shares, [args] * args.jobs))
    lines, faults = [], 0
    tally = engines.Tally()
    counts, pings = {}, []
    for worker, (records, memory, kinds, ping_seconds, statuses, engine_stderr) in enumerate(results):
        for number, result, how, plies, problems in sorted(records):
            engine_white = number % 2 == 1
            tally.add(result, engine_white)
            lines.append(f"game {number:3d}  {'white' if engine_white else 'black'}  {result:7s} "
                         f"{plies:4d} plies  {how}")
            for problem in problems:
                lines.append(f"    abnormal: {problem}")
                faults += 1
            if result == "*" and not problems:
                lines.append("    abnormal: unfinished game")
                faults += 1
        for kind, count in kinds.items():
            counts[kind] = counts.get(kind, 0) + count
        pings += ping_seconds
        if memory:
            lines.append(f"worker {worker}: engine resident memory after game {memory[0][0]}: {memory[0][1]} kB, "
                         f"after game {memory[-1][0]}: {memory[-1][1]} kB, largest {max(m for _, m in memory)} kB")
        if statuses[0] != 0:
            lines.append(f"    abnormal: worker {worker}'s engine ended with status {statuses[0]} on quit")
            faults += 1
        if engine_stderr:
            lines.append(f"    abnormal: worker {worker}'s engine wrote to stderr: {engine_stderr[:300]}")
            faults += 1
    lines.append(f"Result for the engine: {tally.counts()}, score {tally.score:g}/{tally.played}")
    lines.append("Interruptions: " + ", ".join(f"{kind} {count}" for kind, count in sorted(counts.items())))
    if pings:
        lines.append(f"Pings while pondering: {len(pings)}, slowest answer {max(pings) * 1000:.1f} ms")
    lines.append(f"Abnormal endings: {faults}")
    return lines, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--games", type=int, default=200, help="games under xboard (default 200; 0 skips)")
    parser.add_argument("--interrupted", type=int, default=50, help="interrupted games (default 50; 0 skips)")
    parser.add_argument("--engine", default=os.path.join(engines.ROOT, "build", "quillmoor"))
    parser.add_argument("--opponent", default="/usr/games/fairymax")
    parser.add_argument("--mps", type=int, default=40, help="moves per control (default 40)")
    parser.add_argument("--seconds", type=int, default=20, help="seconds per control (default 20)")
    parser.add_argument("--jobs", type=int, default=1, help="engine processes in parallel (default 1)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the interruptions (default 1)")
    parser.add_argument("--out", default=os.path.join(engines.ROOT, "build", "soak", time.strftime("%Y%m%d-%H%M%S")))
    args = parser.parse_args()
    if args.jobs < 1 or args.mps < 1 or args.seconds < 1:
        parser.error("--jobs, --mps and --seconds take positive numbers")
    args.engine = os.path.abspath(args.engine)
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    subprocess.run(["bash", os.path.join(engines.ROOT, "scripts", "deps"), "xboard", "xvfb", "xauth", "fairymax"], check=True)

    failed = False
    summary = []
    if args.games > 0:
        per_xboard = -(-args.games // args.jobs)
        status = match.main(["--engine", args.engine, "--opponent", args.opponent, "--games", str(args.games),
                             "--jobs", str(args.jobs), "--per-xboard", str(per_xboard),
                             "--tc", f"{args.seconds // 60}:{args.seconds % 60:02d}", "--mps", str(args.mps),
                             "--ponder", "on", "--out", os.path.join(args.out, "xboard")])
        failed |= status != 0
        with open(os.path.join(args.out, "xboard", "summary.txt")) as text:
            summary += ["== Games under xboard =="] + text.read().splitlines()
    if args.interrupted > 0:
        print(f"Interrupted games: {args.interrupted}, {args.jobs} at a time", flush=True)
        lines, faults = run_interrupted(args)
        failed |= faults > 0
        summary += ["== Interrupted games =="] + lines
    with open(os.path.join(args.out, "summary.txt"), "w") as text:
        text.write("\n".join(summary) + "\n")
    print("\n".join(summary))
    print(f"Summary: {os.path.join(args.out, 'summary.txt')}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
