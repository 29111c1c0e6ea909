"""The Touchstone export read back by scikit-rf: zembro-batch writes the file,
skrf parses it, renormalises the 50 ohm S-parameters to the two terminations,
and |S21|^2 must be the designed transducer gain
1 / (1 + offset + EpsilonSq T_n(x)^2) at every frequency of the sweep.

Usage: touchstone_roundtrip.py ZEMBRO_BATCH
Exit 77 (skipped) when skrf cannot be imported.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import numpy
    # scikit-rf 0.15 (Debian bookworm) converts impedances with numpy.complex,
    # an alias of the builtin that numpy 1.24 removed; give it back.
    if not hasattr(numpy, "complex"):
        numpy.complex = complex
    import skrf
except ImportError as error:
    print(f"skipped: scikit-rf is not importable ({error}); Debian package python3-scikit-rf")
    sys.exit(77)

# The designs: both families, both absorbing modes with zeros on either side,
# the widest band at order 8 between 100 and 1 ohm.
DESIGNS = [
    ("example, N=4 lowpass", ["--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4"]),
    ("1-9 GHz, 100/1 ohm, N=8 highpass",
     ["--f1", "1", "--f2", "9", "--zhigh", "100", "--zlow", "1", "--order", "8", "--topology", "highpass"]),
    ("automatic series L 1 nH, N=6",
     ["--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "6", "--mode", "auto",
      "--load", "SRL", "--element", "1"]),
    ("automatic series C 2 pF, N=4 highpass",
     ["--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4", "--topology", "highpass",
      "--mode", "auto", "--load", "SRC", "--element", "2"]),
    ("manual 0.3 dB, pairs 1 and 3 right, N=8",
     ["--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "8", "--mode", "manual",
      "--offset", "0.3", "--right", "1,3"]),
]

# The ladder keeps the designed loss function to 1e-9 of the ripple up to
# order 8 (the engine's own circuit tests); the file carries every double in
# its shortest exact digits, and the renormalisation adds a few roundings of
# 2x2 matrices of order-one entries.
TOLERANCE = 1e-9


def chebyshev(n, x):
    previous, current = 1.0, x
    if n == 0:
        return previous
    for _ in range(1, n):
        previous, current = current, 2 * x * current - previous
    return current


def designed_loss(state, highpass, offset, ghz):
    """offset + EpsilonSq T_n(x)^2 at the normalised frequency of ghz."""
    w = ghz * 1000 / state["CenterFreqMHz"]
    if highpass:
        w = state["LowerEdgeNorm"] * state["UpperEdgeNorm"] / w
    x = (state["MidNorm"] ** 2 - w * w) / state["HalfSpanSq"]
    t = chebyshev(state["HalfOrder"], x)
    return offset + state["EpsilonSq"] * t * t


def check(name, arguments, batch, folder):
    s2p = os.path.join(folder, "ladder.s2p")
    run = subprocess.run([batch, *arguments, "--json", "--dir", folder, "--touchstone", s2p],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{name}: zembro-batch exited {run.returncode}: {run.stderr}")
        return False
    doc = json.loads(run.stdout)
    state = doc["state"]
    highpass = "highpass" in arguments
    offset = 0.0 if doc["mode"] == "NoAbsorption" else state["OffsetFactor"]
    rlow = float(doc["inputs"]["zlow"])
    rhigh = float(doc["inputs"]["zhigh"])

    network = skrf.Network(s2p)
    if network.nports != 2 or len(network.f) != 401:
        print(f"{name}: read {network.nports} ports and {len(network.f)} frequencies")
        return False
    if not (network.z0 == 50).all():
        print(f"{name}: the reference is not 50 ohm")
        return False
    # Port 1 the low-impedance end, port 2 the high one.
    network.renormalize([rlow, rhigh])
    worst = 0.0
    for f_hz, s in zip(network.f, network.s):
        ghz = f_hz / 1e9
        gain = abs(s[1, 0]) ** 2
        designed = designed_loss(state, highpass, offset, ghz)
        # In the band measured against the ripple, outside it against the loss itself.
        ripple = min(max(state["EpsilonSq"], 3.6e-6), 1.0)
        deviation = abs((1 / gain - 1) - designed) / (designed + ripple)
        worst = max(worst, deviation)
        if deviation > TOLERANCE:
            print(f"{name}: at {ghz} GHz |S21|^2 = {gain!r}, designed {1 / (1 + designed)!r}")
            return False
    # The file spans the band: from below F1 to above F2.
    f1 = state["LowerFreqMHz"] / 1000
    f2 = state["UpperFreqMHz"] / 1000
    if not (network.f[0] / 1e9 < f1 and network.f[-1] / 1e9 > f2):
        print(f"{name}: the sweep {network.f[0]}..{network.f[-1]} Hz does not span {f1}..{f2} GHz")
        return False
    print(f"{name}: {len(network.f)} frequencies, largest deviation {worst:.3g}")
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    batch = sys.argv[1]
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for name, arguments in DESIGNS:
            ok = check(name, arguments, batch, folder) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
