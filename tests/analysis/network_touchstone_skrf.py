"""A measured load's matching network, exported as Touchstone, cascaded by
scikit-rf with the measured load, gives the worst |Gamma| that zembro-batch
reports for it.

For each case scikit-rf writes the load's one-port file (S to 50 ohm, as an
analyser writes it), zembro-batch designs the network for it (--load-file,
--json) and writes its Touchstone 2.0 two-port (--touchstone); the file's
keywords are read here by the rules of its version (scikit-rf 0.15, Debian
bookworm, reads no 2.0 file) and its data made a scikit-rf network at the
references its [Reference] names: port 1 the source's resistance, port 2 50
ohm. scikit-rf's cascade of that network with the load (network ** load) is
the one-port seen from the source, its S11 referred to the source: the
largest |S11| over the load's frequencies inside F1 to F2 must be the JSON's
"gamma_max" of the exported network (the refined one, or the analytic one
with --no-refine) to 1e-9.

Usage: network_touchstone_skrf.py ZEMBRO_BATCH
Exit 77 (skipped) when skrf cannot be imported.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

from skrf_import import numpy, skrf  # exits 77 without scikit-rf

# The file's digits are exact and scikit-rf's cascade rounds a few 2x2
# products of order-one numbers: far below 1e-9.
TOLERANCE = 1e-9


def transistor_input(f_hz):
    """The gate's 8 ohm, 0.6 nH and 3 pF in series, the package's 0.4 pF across them."""
    w = 2 * math.pi * f_hz
    series = 8 + 1j * (w * 0.6e-9 - 1 / (w * 3e-12))
    return 1 / (1 / series + 1j * w * 0.4e-12)


def short_antenna(f_hz):
    """A short monopole below resonance: loss and radiation resistance, its L and C, the feed's C."""
    w = 2 * math.pi * f_hz
    x = f_hz / 0.975e9
    series = 0.5 + 4 * x * x + 1j * (w * 10e-9 - 1 / (w * 2e-12))
    return 1 / (1 / series + 1j * w * 0.3e-12)


def series_rl(f_hz):
    return 12.5 + 1j * 2 * math.pi * f_hz * 1.5e-9


# (name, load, file's band in GHz, F1, F2, order, source, more options)
CASES = [
    ("transistor input, N=6", transistor_input, (1.2, 2.8), "1.5", "2.5", "6", "50", []),
    ("transistor input, N=8, 75 ohm source", transistor_input, (1.2, 2.8), "1.5", "2.5", "8", "75", []),
    ("short antenna, N=6", short_antenna, (0.9, 1.05), "0.95", "1", "6", "50", []),
    ("series R-L, N=4, not refined", series_rl, (1.5, 4.5), "2", "4", "4", "50", ["--no-refine"]),
]


def read_version_2(path):
    """A Touchstone 2.0 two-port file of real and imaginary parts, read by the
    rules of its version: frequencies in Hz, S as 2x2 matrices, references."""
    keywords, data = [], []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.split("!", 1)[0].strip()
            if line:
                (keywords if line.startswith(("[", "#")) else data).append(line)
    lowered = [k.lower() for k in keywords]
    if lowered[:4] != ["[version] 2.0", "# ghz s ri", "[number of ports] 2", "[two-port data order] 21_12"] or \
            len(keywords) != 8 or not lowered[4].startswith("[number of frequencies] ") or \
            not lowered[5].startswith("[reference]") or lowered[6:] != ["[network data]", "[end]"]:
        raise ValueError(f"the keywords are {keywords}")
    count = int(keywords[4].split()[-1])
    reference = [float(r) for r in keywords[5].split()[1:]]
    frequencies, matrices = [], []
    for line in data:
        x = [float(v) for v in line.split()]
        if len(x) != 9:
            raise ValueError(f"a data line of {len(x)} numbers: {line}")
        frequencies.append(x[0] * 1e9)
        s11, s21, s12, s22 = (complex(x[k], x[k + 1]) for k in (1, 3, 5, 7))  # the order 21_12
        matrices.append([[s11, s12], [s21, s22]])
    if len(frequencies) != count:
        raise ValueError(f"{len(frequencies)} rows for [Number of Frequencies] {count}")
    return numpy.array(frequencies), numpy.array(matrices), reference


def check(case, batch, folder):
    name, load, (start, stop), f1, f2, order, source, more = case
    stem = name.replace(" ", "_").replace(",", "").replace("=", "")
    frequency = skrf.Frequency(start, stop, 161, "ghz")
    z = numpy.array([load(f) for f in frequency.f])
    measured = skrf.Network(frequency=frequency, s=((z - 50) / (z + 50)).reshape(-1, 1, 1), z0=50)
    measured.write_touchstone(filename=stem, dir=folder, form="ri")
    load_file = os.path.join(folder, f"{stem}.s1p")
    exported = os.path.join(folder, f"{stem}_match.s2p")
    run = subprocess.run([batch, "--load-file", load_file, "--f1", f1, "--f2", f2, "--order", order,
                          "--zsource", source, "--dir", folder, "--json", "--touchstone", exported] + more,
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{name}: zembro-batch exits {run.returncode}: {run.stderr.strip()}")
        return False
    doc = json.loads(run.stdout)
    handed = doc["analytic"] if "--no-refine" in more else doc["refined"]
    if "--no-refine" in more and doc["refined"] is not None:
        print(f"{name}: a refined network without the refinement")
        return False

    frequencies, s, reference = read_version_2(exported)
    if reference != [float(source), 50.0]:
        print(f"{name}: [Reference] {reference}, not the source's {source} ohm and 50 ohm")
        return False
    back = skrf.Network(load_file)  # the load as scikit-rf reads its own file
    if not numpy.array_equal(frequencies, back.f):
        print(f"{name}: the export's frequencies are not the load file's")
        return False
    network = skrf.Network(frequency=skrf.Frequency.from_f(frequencies, unit="hz"), s=s, z0=reference)
    seen = network ** back
    if not numpy.allclose(seen.z0[:, 0], float(source), rtol=0, atol=0):
        print(f"{name}: the cascade is referred to {seen.z0[0, 0]}, not the source's {source} ohm")
        return False
    low, high = float(f1) * 1e9, float(f2) * 1e9
    # The band's edges as the reader counts them: within 1e-12 of F2 outside counts as on it.
    inside = (seen.f >= low * (1 - 1e-12)) & (seen.f <= high * (1 + 1e-12))
    if inside.sum() != doc["measured_load"]["points_in_band"]:
        print(f"{name}: {inside.sum()} frequencies in the band, zembro-batch counts "
              f"{doc['measured_load']['points_in_band']}")
        return False
    worst = numpy.abs(seen.s[inside, 0, 0]).max()
    deviation = abs(worst - handed["gamma_max"])
    if not deviation <= TOLERANCE:
        print(f"{name}: scikit-rf's cascade gives |Gamma| max {worst!r}, zembro-batch {handed['gamma_max']!r}")
        return False
    print(f"{name}: {inside.sum()} in-band frequencies, |Gamma| max {worst:.6f}, {deviation:.3g} from the JSON")
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            ok = check(case, sys.argv[1], folder) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
