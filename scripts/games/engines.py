"""The engine driver the game harnesses share: finding an engine, running it in a directory of
its own with its standard error, exit status and resident memory kept, talking to it line by
line, and scoring results.

Run as a program it is the wrapper xboard starts for an engine:
    engines.py wrap DIR PGN COMMAND
runs COMMAND in DIR on the wrapper's standard input and output, appends its standard error to
DIR/stderr, samples "epoch games-finished rss-kB" into DIR/rss.log every second (games finished
= results in PGN so far), passes on the signals xboard sends, and writes "status games-finished"
into DIR/exit when the engine ends. xboard -noGUI does not notice an engine that dies mid-game
(it scores a time forfeit); that record is what tells a crash from a slow move.
"""

import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESULTS = ("1-0", "0-1", "1/2-1/2")
PING_LIMIT = 5.0  # seconds an engine may take to answer a ping

# Lines of an engine's standard error that report a fault.
FAULT = re.compile(r"Assertion|assert|Sanitizer|runtime error|DATA CORRUPTION|terminate called|Segmentation|Aborted")


class EngineGone(Exception):
    pass


def absolute_command(command):
    """The command with its program made absolute (looked up on PATH and in /usr/games), so that
    it runs from any directory; None when there is no such program."""
    words = command.split(None, 1)
    if not words:
        return None
    program, rest = words[0], words[1:]
    if "/" not in program:
        program = shutil.which(program) or (f"/usr/games/{program}" if os.access(f"/usr/games/{program}", os.X_OK) else "")
    else:
        program = os.path.abspath(program)
    if not program or not os.path.isfile(program) or not os.access(program, os.X_OK):
        return None
    return " ".join([program] + rest)


def rss_kb(pid):
    """The process's resident memory in kB, 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def stderr_faults(path, limit=3):
    """The first lines of an engine's standard error file that report a fault."""
    try:
        with open(path, errors="replace") as text:
            return [line.rstrip("\n") for line in text if FAULT.search(line)][:limit]
    except OSError:
        return []


def winner_side(result, engine_white):
    """"engine", "opponent" or None (draw or no result) for a game's result."""
    if result not in ("1-0", "0-1"):
        return None
    return "engine" if (result == "1-0") == engine_white else "opponent"


class Tally:
    """Wins, draws and losses of the engine under test."""

    def __init__(self):
        self.wins = self.draws = self.losses = 0

    def add(self, result, engine_white):
        winner = winner_side(result, engine_white)
        if winner == "engine":
            self.wins += 1
        elif winner == "opponent":
            self.losses += 1
        elif result == "1/2-1/2":
            self.draws += 1
        return winner

    @property
    def played(self):
        return self.wins + self.draws + self.losses

    @property
    def score(self):
        return self.wins + self.draws / 2

    def counts(self):
        return f"+{self.wins} ={self.draws} -{self.losses}"


class Engine:
    """One engine process spoken to through its standard input and output, in its own
    directory, its standard error appended to DIR/stderr; every line is written to the log."""

    def __init__(self, name, command, directory, log):
        self.name = name
        self.log = log
        os.makedirs(directory, exist_ok=True)
        self.stderr_path = os.path.join(directory, "stderr")
        with open(self.stderr_path, "ab") as stderr:
            self.process = subprocess.Popen(shlex.split(command), cwd=directory, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=stderr, start_new_session=True)
        self.pending = b""
        self.pings = 0

    def send(self, line):
        self.log.write(f"{time.monotonic():.3f} >{self.name}: {line}\n")
        try:
            self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineGone(f"{self.name} closed its input")

    def read_line(self, deadline):
        """The next output line, or None when the deadline (monotonic seconds) passes."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise EngineGone(f"{self.name} ended (status {self.process.wait()})")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        text = line.decode(errors="replace").rstrip("\r")
        self.log.write(f"{time.monotonic():.3f} <{self.name}: {text}\n")
        return text

    def ping(self):
        """Sends a ping and returns the seconds until its pong, with the lines before it."""
        self.pings += 1
        marker = f"pong {self.pings}"
        start = time.monotonic()
        self.send(f"ping {self.pings}")
        lines = []
        while True:
            line = self.read_line(start + PING_LIMIT)
            if line is None:
                raise EngineGone(f"{self.name} did not answer ping {self.pings}")
            if line == marker:
                return time.monotonic() - start, lines
            lines.append(line)

    def rss_kb(self):
        return rss_kb(self.process.pid)

    def stop(self):
        """Ends the engine with "quit" (killed when it does not end); its exit status."""
        if self.process.poll() is None:
            try:
                self.send("quit")
                self.process.wait(timeout=5)
            except (EngineGone, subprocess.TimeoutExpired):
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        return self.process.returncode


def finished_games(pgn):
    try:
        with open(pgn, errors="replace") as text:
            return sum(line.startswith("[Result") for line in text)
    except OSError:
        return 0


def wrap(directory, pgn, command):
    """The wrapper xboard starts (see the module's text); returns the engine's exit status."""
    with open(os.path.join(directory, "stderr"), "ab") as stderr:
        process = subprocess.Popen(shlex.split(command), cwd=directory, stderr=stderr)
    with open(os.path.join(directory, "pid"), "w") as record:
        record.write(f"{process.pid}\n")

    # xboard signals the engine (SIGINT to interrupt it, SIGTERM after "quit"): pass them on.
    def forward(number, _frame):
        try:
            process.send_signal(number)
        except OSError:
            pass
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, forward)

    def sample():
        with open(os.path.join(directory, "rss.log"), "a") as log:
            while process.poll() is None:
                log.write(f"{int(time.time())} {finished_games(pgn)} {rss_kb(process.pid)}\n")
                log.flush()
                time.sleep(1)
    threading.Thread(target=sample, daemon=True).start()

    code = process.wait()
    status = 128 - code if code < 0 else code
    with open(os.path.join(directory, "exit"), "w") as record:
        record.write(f"{status} {finished_games(pgn)}\n")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] != "wrap":
        sys.exit("usage: engines.py wrap DIR PGN COMMAND")
    sys.exit(wrap(sys.argv[2], sys.argv[3], sys.argv[4]))
