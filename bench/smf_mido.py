"""Times mido parsing MIDI files, for bench_smf.

Usage: smf_mido.py FILE...  Prints, per file, the best of a few parses in
seconds: "<seconds> <path>". Interpreter start-up is not counted.
"""
import sys
import time

import mido

for path in sys.argv[1:]:
    best = None
    deadline = time.perf_counter() + 3.0
    runs = 0
    while runs < 1 or (runs < 5 and time.perf_counter() < deadline):
        start = time.perf_counter()
        mido.MidiFile(path)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
        runs += 1
    print('%.9f %s' % (best, path))
