#!/usr/bin/env python3
# Usage: python3 bench/uci_responsiveness.py [ENGINE]
# Times, in UCI mode, 20 "isready" sent while the engine searches ("go infinite") and the
# "stop" that ends a search, from the line sent to the answer read.
import subprocess, time, statistics, sys
p = subprocess.Popen([sys.argv[1] if len(sys.argv) > 1 else "build/quillmoor"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
def send(l): p.stdin.write(l + "\n"); p.stdin.flush()
def until(prefix):
    while True:
        l = p.stdout.readline()
        if l.startswith(prefix): return l
send("uci"); until("uciok")
send("position startpos"); send("go infinite"); until("info depth 6")
ts = []
for i in range(20):
    t = time.perf_counter(); send("isready"); until("readyok"); ts.append((time.perf_counter() - t) * 1000)
    time.sleep(0.05)
send("stop"); until("bestmove")
t = time.perf_counter(); send("position startpos moves e2e4"); send("go infinite"); until("info depth 8"); 
t = time.perf_counter(); send("stop"); until("bestmove"); stop = (time.perf_counter() - t) * 1000
send("quit")
print("isready during a search: median %.2f ms, max %.2f ms over 20; stop to bestmove %.2f ms" % (statistics.median(ts), max(ts), stop))
