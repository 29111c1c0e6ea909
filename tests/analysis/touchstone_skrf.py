"""Files that scikit-rf writes, read by Zembro's Touchstone reader: every
format (RI, MA, DB), every frequency unit, one to six ports (rows of more
than four pairs over continuation lines), two reference resistances and
skrf's port-impedance comments. Each file is read back by skrf too; the
impedance of each port with the others in the reference, Z0 (1 + S_kk) /
(1 - S_kk) from skrf's reading, must be what touchstone_probe prints, to
1e-12 relative, at every frequency.

Usage: touchstone_skrf.py TOUCHSTONE_PROBE
Exit 77 (skipped) when skrf cannot be imported.
"""

import os
import subprocess
import sys
import tempfile

from skrf_import import numpy, skrf  # exits 77 without scikit-rf

TOLERANCE = 1e-12

# (ports, form, unit, reference, skrf's port impedance comments)
CASES = [
    (1, "ri", "ghz", 50, False),
    (1, "ma", "hz", 50, False),
    (1, "db", "khz", 75, False),
    (2, "ri", "mhz", 50, True),
    (2, "db", "ghz", 75, False),
    (3, "ma", "ghz", 50, False),
    (4, "ri", "hz", 50, False),
    (4, "db", "mhz", 75, True),
    (6, "ma", "ghz", 50, False),
    (6, "ri", "khz", 25, False),
]


def check(case, probe, folder, rng):
    ports, form, unit, z0, comments = case
    name = f"{ports} ports, {form}, {unit}, {z0} ohm"
    frequency = skrf.Frequency(0.5, 6, 23, "ghz")
    # Reflections well inside the unit circle, transmissions of any phase.
    s = 0.45 * (rng.uniform(-1, 1, (23, ports, ports)) + 1j * rng.uniform(-1, 1, (23, ports, ports)))
    network = skrf.Network(frequency=frequency, s=s, z0=z0)
    network.frequency.unit = unit
    stem = f"load{ports}{form}{unit}"
    network.write_touchstone(filename=stem, dir=folder, form=form, write_z0=comments)
    path = os.path.join(folder, f"{stem}.s{ports}p")
    back = skrf.Network(path)
    worst = 0.0
    for port in range(1, ports + 1):
        run = subprocess.run([probe, path, str(port)], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{name}, port {port}: {run.stdout.strip()} {run.stderr.strip()}")
            return False
        rows = [line.split() for line in run.stdout.splitlines()]
        if len(rows) != len(back.f):
            print(f"{name}, port {port}: {len(rows)} frequencies read, skrf reads {len(back.f)}")
            return False
        for row, f_hz, matrix in zip(rows, back.f, back.s):
            ghz, re, im = (float(v) for v in row)
            skk = matrix[port - 1, port - 1]
            expected = back.z0[0, port - 1].real * (1 + skk) / (1 - skk)
            got = complex(re, im)
            deviation = max(abs(ghz - f_hz / 1e9) / (f_hz / 1e9), abs(got - expected) / abs(expected))
            worst = max(worst, deviation)
            if deviation > TOLERANCE:
                print(f"{name}, port {port}, {f_hz} Hz: read {ghz} GHz, {got}; skrf {expected}")
                return False
    print(f"{name}: {len(back.f)} frequencies at every port, largest deviation {worst:.3g}")
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    probe = sys.argv[1]
    rng = numpy.random.default_rng(13)
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            ok = check(case, probe, folder, rng) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
