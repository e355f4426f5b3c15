#!/usr/bin/env python3
"""Time to a depth on several threads as an interface meets it, through the real binary.

Each benchmark position runs in an engine process of its own, started in a scratch directory
whose Quillmoor.cfg sets the threads, and is timed from the command that starts the search to
the first thinking line of the depth (or deeper):
  analysis:  "analyze", the search of the position until "exit";
  own move:  "sd <depth>" and "go", the engine's own move under the game's clock.
Every position is run on every thread count and in both ways before the next, the counts in
turn first, so that a machine that slows down meanwhile slows them all alike. Prints the summed
times with their ratios against the first thread count.

  threads_user_speedup.py ENGINE [--depth 11] [--positions 50] [--threads 1 4 8]
"""
import argparse
import os
import re
import selectors
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THINKING = re.compile(r"^(\d+)\s+-?\d+\s+\d+\s+\d+\s")
LIMIT_SECONDS = 300  # a run that shows no line of the depth by then counts as failed


def bench_positions():
    """The FENs of the engine's bench command, as its source lists them."""
    with open(os.path.join(ROOT, "src", "eval", "benchpositions.cpp")) as source:
        return re.findall(r'^\s*"([^"]+)",?\s*$', source.read(), re.MULTILINE)


class Engine:
    def __init__(self, binary, threads):
        self.dir = tempfile.TemporaryDirectory(prefix="quillmoor-user-speedup-")
        with open(os.path.join(self.dir.name, "Quillmoor.cfg"), "w") as cfg:
            cfg.write(f"threads = {threads}\n")
        self.process = subprocess.Popen([binary], cwd=self.dir.name, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.pending = b""

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())
        self.process.stdin.flush()

    def line(self, deadline):
        """The next output line, or None at the deadline or the end of output."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace")

    def wait_for(self, predicate, deadline):
        """Reads until a line satisfies the predicate: the line and the time it arrived, or None."""
        while True:
            line = self.line(deadline)
            if line is None:
                return None
            if predicate(line):
                return line, time.monotonic()

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.dir.cleanup()


def reaches(depth):
    def predicate(line):
        match = THINKING.match(line)
        return match is not None and int(match.group(1)) >= depth
    return predicate


def time_to_depth(binary, threads, fen, depth, mode, clock):
    """Seconds from the search's command to its first thinking line of the depth, or None."""
    engine = Engine(binary, threads)
    try:
        engine.send("xboard", "protover 2", "new", "force", "post", "setboard " + fen, "ping 1")
        if engine.wait_for(lambda line: line == "pong 1", time.monotonic() + 60) is None:
            return None
        if mode == "own move":
            engine.send(*clock, f"sd {depth}")
        start = time.monotonic()
        engine.send("analyze" if mode == "analysis" else "go")
        arrived = engine.wait_for(lambda line: reaches(depth)(line) or line.startswith("move "),
                                  start + LIMIT_SECONDS)
        # the move came before the line: the clock ended the search short of the depth
        if arrived is None or arrived[0].startswith("move "):
            return None
        return arrived[1] - start
    finally:
        engine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("engine")
    parser.add_argument("--depth", type=int, default=11)
    parser.add_argument("--positions", type=int, default=50)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 4, 8])
    parser.add_argument("--clock", default="",
                        help='the own move\'s time control, e.g. "level 40 5 0" (default: the engine\'s own)')
    parser.add_argument("--modes", nargs="+", default=["analysis", "own move"], choices=["analysis", "own move"])
    args = parser.parse_args()
    fens = bench_positions()[: args.positions]
    counts = args.threads
    totals = {(mode, n): 0.0 for mode in args.modes for n in counts}
    failed = {mode: 0 for mode in args.modes}
    for index, fen in enumerate(fens):
        turn = counts[index % len(counts):] + counts[: index % len(counts)]
        for mode in args.modes:
            times = {n: time_to_depth(args.engine, n, fen, args.depth, mode, [args.clock] if args.clock else []) for n in turn}
            print(f"position {index + 1} {mode}: " +
                  ", ".join(f"{n}: {'-' if times[n] is None else f'{times[n]:.3f}'}" for n in counts), file=sys.stderr)
            if any(t is None for t in times.values()):
                failed[mode] += 1
                print(f"position {index + 1} {mode}: no line of depth {args.depth} on "
                      f"{[n for n, t in times.items() if t is None]} threads; left out", file=sys.stderr)
                continue
            for n, t in times.items():
                totals[(mode, n)] += t
    print(f"depth {args.depth}, {len(fens)} positions, a process per position and thread count")
    print(f"{'mode':10}  {'threads':>7}  {'seconds':>8}  {'a position':>10}  {'ratio':>6}")
    for mode in args.modes:
        timed = len(fens) - failed[mode]
        for n in counts:
            total = totals[(mode, n)]
            ratio = totals[(mode, counts[0])] / total if total > 0 else float("nan")
            print(f"{mode:10}  {n:7d}  {total:8.2f}  {total / max(timed, 1):10.3f}  {ratio:6.2f}")
        if failed[mode]:
            print(f"{mode:10}  {failed[mode]} positions left out: the depth was not shown on every count")


if __name__ == "__main__":
    main()
