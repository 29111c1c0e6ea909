"""Both Touchstone exports read back and checked against the engine's analysis.

zembro-batch writes, for each design, the Touchstone 2.0 file (--touchstone:
each port referred to its own termination), the Touchstone 1.1 file
(--touchstone-50: both ports at 50 ohm) and the response sweep of its chain-
matrix analysis (--response). At every frequency of the sweep:

- the 1.1 file, read by scikit-rf, is renormalised by scikit-rf from the
  50 ohm its option line names to the two terminations;
- the 2.0 file's keywords are read by the rules of its version ([Version],
  the option line, [Number of Ports], [Two-Port Data Order], [Number of
  Frequencies], [Reference], [Network Data], [End]); its [Reference] must be
  the two terminations, and its data, taken as a scikit-rf network at that
  reference, renormalised by scikit-rf to 50 ohm must be the 1.1 file;
- the S-parameters of each at the terminations must be the engine's analysis
  (insertion loss, both return losses, S21 phase) and |S21|^2 the designed
  transducer gain 1 / (1 + offset + EpsilonSq T_n(x)^2).

scikit-rf 0.15 (Debian bookworm) reads no Touchstone 2.0 file: it takes the
[Two-Port Data Order] line for data and ignores [Reference]. Where the
installed scikit-rf reads the 2.0 file, what it reads must be what the
keywords say; where it cannot, the keywords are read here.

Usage: touchstone_roundtrip.py ZEMBRO_BATCH
Exit 77 (skipped) when skrf cannot be imported.
"""

import csv
import json
import math
import os
import subprocess
import sys
import tempfile

from skrf_import import numpy, skrf  # exits 77 without scikit-rf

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

POINTS = 401

# The ladder keeps the designed loss function to 1e-9 of the ripple up to
# order 8 (the engine's own circuit tests); the files carry every double in
# its shortest exact digits, and the renormalisation adds a few roundings of
# 2x2 matrices of order-one entries.
TOLERANCE = 1e-9
# |S11|, |S22| and |S21| against the analysis: order-one numbers, each some
# roundings of the same chain matrices apart.
REFLECTION_TOLERANCE = 1e-10
# arg S21 against the analysis, degrees.
PHASE_TOLERANCE = 1e-7
# The 2.0 file renormalised to 50 ohm against the 1.1 file, relative to each
# S-parameter's size (S21 reaches 1e-9 in the far stopband).
RENORMALISED_TOLERANCE = 1e-10


class Problem(Exception):
    pass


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


def read_version_2(path):
    """A Touchstone 2.0 two-port file of real and imaginary parts, read by the
    rules of its version: the frequencies in Hz, S as a list of 2x2 matrices
    (rows S11 S12 / S21 S22) and the reference of each port."""
    keywords = []
    data = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.split("!", 1)[0].strip()
            if line:
                (keywords if line.startswith(("[", "#")) else data).append(line)
    expected = ["[version] 2.0", "# ghz s ri", "[number of ports] 2", "[two-port data order] 21_12",
                f"[number of frequencies] {POINTS}"]
    if [k.lower() for k in keywords[:5]] != expected:
        raise Problem(f"the keywords begin {keywords[:5]}, not {expected}")
    if len(keywords) != 8 or not keywords[5].lower().startswith("[reference]") or \
            keywords[6].lower() != "[network data]" or keywords[7].lower() != "[end]":
        raise Problem(f"the keywords after the header are {keywords[5:]}")
    reference = [float(r) for r in keywords[5].split()[1:]]
    if len(reference) != 2 or not all(r > 0 for r in reference):
        raise Problem(f"[Reference] names {reference}, not two resistances")
    # [End] closes the data: nothing but comments may follow it.
    with open(path, encoding="ascii") as f:
        after = f.read().split("[End]", 1)[1]
    if any(line.split("!", 1)[0].strip() for line in after.splitlines()):
        raise Problem("lines after [End]")
    frequencies, matrices = [], []
    for line in data:
        x = [float(v) for v in line.split()]
        if len(x) != 9:
            raise Problem(f"a data line of {len(x)} numbers: {line}")
        frequencies.append(x[0] * 1e9)
        s11, s21, s12, s22 = (complex(x[k], x[k + 1]) for k in (1, 3, 5, 7))  # the order 21_12
        matrices.append([[s11, s12], [s21, s22]])
    return numpy.array(frequencies), numpy.array(matrices), reference


def analysis_of(response_csv):
    """The engine's analysis of the computed ladder per frequency (GHz)."""
    with open(response_csv) as f:
        return [{k: float(v) for k, v in row.items() if v != ""} for row in csv.DictReader(f)]


def compare_with_analysis(name, network, analysis, state, highpass, offset):
    """network: S at the terminations. Returns the largest deviations."""
    worst_loss = worst_reflection = 0.0
    if len(network.f) != POINTS or len(analysis) != POINTS:
        raise Problem(f"{len(network.f)} frequencies read, {len(analysis)} analysed")
    ripple = min(max(state["EpsilonSq"], 3.6e-6), 1.0)
    for f_hz, s, a in zip(network.f, network.s, analysis):
        ghz = f_hz / 1e9
        # The same digits, scaled to Hz and back by the reader.
        if not math.isclose(ghz, a["frequency_ghz"], rel_tol=4e-16):
            raise Problem(f"the file's {ghz} GHz is the analysis's {a['frequency_ghz']} GHz")
        gain = abs(s[1, 0]) ** 2
        designed = designed_loss(state, highpass, offset, ghz)
        # In the band measured against the ripple, outside it against the loss itself.
        deviation = abs((1 / gain - 1) - designed) / (designed + ripple)
        worst_loss = max(worst_loss, deviation)
        if deviation > TOLERANCE:
            raise Problem(f"at {ghz} GHz |S21|^2 = {gain!r}, designed {1 / (1 + designed)!r}")
        for what, value, analysed in (
                ("|S21|", abs(s[1, 0]), 10 ** (-a["insertion_loss_db"] / 20)),
                ("|S11|", abs(s[0, 0]), 10 ** (-a["return_loss_low_db"] / 20)),
                ("|S22|", abs(s[1, 1]), 10 ** (-a["return_loss_high_db"] / 20))):
            worst_reflection = max(worst_reflection, abs(value - analysed))
            if abs(value - analysed) > REFLECTION_TOLERANCE:
                raise Problem(f"at {ghz} GHz {what} = {value!r}, the analysis gives {analysed!r}")
        phase = math.degrees(numpy.angle(s[1, 0]))
        turn = (phase - a["s21_phase_deg"] + 180) % 360 - 180
        if abs(turn) > PHASE_TOLERANCE:
            raise Problem(f"at {ghz} GHz arg S21 = {phase!r} deg, the analysis gives {a['s21_phase_deg']!r}")
    return worst_loss, worst_reflection


def check(name, arguments, batch, folder):
    ts2 = os.path.join(folder, "ladder.s2p")
    ts1 = os.path.join(folder, "ladder-50ohm.s2p")
    response = os.path.join(folder, "response.csv")
    run = subprocess.run([batch, *arguments, "--json", "--dir", folder, "--touchstone", ts2,
                          "--touchstone-50", ts1, "--response", response], capture_output=True, text=True)
    if run.returncode != 0:
        raise Problem(f"zembro-batch exited {run.returncode}: {run.stderr}")
    doc = json.loads(run.stdout)
    state = doc["state"]
    highpass = "highpass" in arguments
    offset = 0.0 if doc["mode"] == "NoAbsorption" else state["OffsetFactor"]
    rlow = float(doc["inputs"]["zlow"])
    rhigh = float(doc["inputs"]["zhigh"])
    analysis = analysis_of(response)

    # The 1.1 file: scikit-rf reads it and renormalises it to the terminations.
    fifty = skrf.Network(ts1)
    if fifty.nports != 2 or len(fifty.f) != POINTS:
        raise Problem(f"the 1.1 file: {fifty.nports} ports and {len(fifty.f)} frequencies")
    if not (fifty.z0 == 50).all():
        raise Problem("the 1.1 file is not referred to 50 ohm")
    at_terminations = fifty.copy()
    at_terminations.renormalize([rlow, rhigh])  # port 1 the low-impedance end
    loss1, reflection1 = compare_with_analysis(name, at_terminations, analysis, state, highpass, offset)

    # The 2.0 file: referred to the terminations as its [Reference] says.
    frequencies, s, reference = read_version_2(ts2)
    if reference != [rlow, rhigh]:
        raise Problem(f"[Reference] {reference}, the terminations are {[rlow, rhigh]}")
    try:
        read = skrf.Network(ts2)
    except (ValueError, AssertionError, IndexError):
        read = None  # a scikit-rf that reads no Touchstone 2.0 file
    if read is not None:
        if not numpy.allclose(read.z0, reference, rtol=0, atol=0) or not (read.s == s).all():
            raise Problem(f"scikit-rf {skrf.__version__} reads the 2.0 file at {read.z0[0]}, not as its keywords say")
    as_written = skrf.Network(frequency=skrf.Frequency.from_f(frequencies, unit="hz"), s=s, z0=reference)
    if not (as_written.f == fifty.f).all():
        raise Problem("the two files' frequencies differ")
    loss2, reflection2 = compare_with_analysis(name, as_written, analysis, state, highpass, offset)

    # The two files are one ladder: the 2.0 file at 50 ohm is the 1.1 file.
    at_fifty = as_written.copy()
    at_fifty.renormalize([50, 50])
    relative = numpy.abs(at_fifty.s - fifty.s) / numpy.abs(fifty.s)
    if relative.max() > RENORMALISED_TOLERANCE:
        worst = numpy.unravel_index(relative.argmax(), relative.shape)
        raise Problem(f"the 2.0 file at 50 ohm differs from the 1.1 file by {relative.max():.3g} "
                      f"of S{worst[1] + 1}{worst[2] + 1} at {fifty.f[worst[0]] / 1e9} GHz")
    reader = "scikit-rf" if read is not None else "its keywords"
    print(f"{name}: {POINTS} frequencies; 1.1 file renormalised: largest deviation {loss1:.3g} of the designed "
          f"loss, {reflection1:.3g} of the analysis; 2.0 file (read by {reader}): {loss2:.3g}, {reflection2:.3g}; "
          f"the two files {relative.max():.3g} apart")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    batch = sys.argv[1]
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for name, arguments in DESIGNS:
            try:
                check(name, arguments, batch, folder)
            except Problem as problem:
                print(f"{name}: {problem}")
                ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
