#!/usr/bin/env python3
"""The response sweep as an engineer would write it in numpy, for the benchmarks.

Reads a ladder's element table (zembro-batch --csv) and sweeps it over POINTS
frequencies from one bandwidth below F1 to one above F2, vectorised over the
frequencies: the chain matrix [A B; C D] and its derivative by omega carried
branch by branch, specialised to series and shunt branches (a series branch of
impedance jX adds A jX to B and C jX to D, a shunt one of admittance jX adds
B jX to A and D jX to C), then the same figures as the engine's sweep:
insertion loss, return loss and VSWR at both ports, S21 phase and group delay.
Prints the median time of REPEATS sweeps as "RESULT numpy_sweep_<POINTS>_ns N".

usage: numpy_sweep.py ELEMENTS.csv F1_GHZ F2_GHZ [POINTS] [REPEATS]
"""

import csv
import sys
import time

import numpy as np


def read_ladder(path):
    branches, terminations = [], []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["placement"] == "termination":
                terminations.append(float(row["value"]))
            else:
                scale = 1e-9 if row["kind"] == "L" else 1e-12
                branches.append((row["placement"], row["kind"], float(row["value"]) * scale))
    return branches, terminations[0], terminations[1]


def sweep(branches, rs, rl, f_ghz):
    w = 2 * np.pi * f_ghz * 1e9
    one = np.ones_like(w)
    a, b, c, d = one.astype(complex), np.zeros_like(w, complex), np.zeros_like(w, complex), one.astype(complex)
    da, db, dc, dd = (np.zeros_like(w, complex) for _ in range(4))
    for placement, kind, value in branches:
        rising = (kind == "L") == (placement == "series")
        if rising:
            x, dx = 1j * w * value, 1j * value * one
        else:
            x, dx = -1j / (w * value), 1j / (w * w * value)
        if placement == "series":
            db, dd = da * x + a * dx + db, dc * x + c * dx + dd
            b, d = a * x + b, c * x + d
        else:
            da, dc = db * x + b * dx + da, dd * x + d * dx + dc
            a, c = b * x + a, d * x + c
    den = a * rl + b + c * (rs * rl) + d * rs
    reactive = b - c * (rs * rl)
    at1 = a * rl - d * rs + reactive
    at2 = d * rs - a * rl + reactive
    norm = np.abs(den) ** 2
    loss = np.abs(at1) ** 2 / (4 * rs * rl)
    il = 10 * np.log10(1 + loss)
    g1 = np.sqrt(np.abs(at1) ** 2 / norm)
    g2 = np.sqrt(np.abs(at2) ** 2 / norm)
    with np.errstate(divide="ignore"):
        rl1, rl2 = -20 * np.log10(g1), -20 * np.log10(g2)
        v1, v2 = (1 + g1) / (1 - g1), (1 + g2) / (1 - g2)
    phase = -np.angle(den, deg=True)
    slope = da * rl + db + dc * (rs * rl) + dd * rs
    delay = np.imag(slope / den) * 1e9
    return il, rl1, v1, rl2, v2, phase, delay


def main():
    path, f1, f2 = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    points = int(sys.argv[4]) if len(sys.argv) > 4 else 10001
    repeats = int(sys.argv[5]) if len(sys.argv) > 5 else 51
    branches, rs, rl = read_ladder(path)
    bandwidth = f2 - f1
    low = max(f1 - bandwidth, f1 / 4)
    f = np.linspace(low, f2 + bandwidth, points)
    times = []
    for _ in range(repeats):
        start = time.perf_counter_ns()
        sweep(branches, rs, rl, f)
        times.append(time.perf_counter_ns() - start)
    print(f"RESULT numpy_sweep_{points}_ns {int(np.median(times))}")


if __name__ == "__main__":
    main()
