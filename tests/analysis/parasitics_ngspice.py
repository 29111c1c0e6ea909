#!/usr/bin/env python3
"""The figures with parasitics against ngspice.

zembro-batch designs the README's example (2 to 4 GHz, 12.5 to 50 ohm, order 4)
on E24 values with the 0402 parts of the shipped table and re-centres it; each
set of parts (the standard values and the re-centred ones, in their cases) is
written here as a circuit of its own: an inductor as its winding L in series
with a behavioural resistor R1 sqrt(f / 1 GHz) (ngspice's `hertz` in the AC
analysis), the two shunted by Cp; a capacitor as ESR, ESL and C in series. An AC
analysis at the band's 1001 frequencies, driven from each port in turn with the
other terminated, gives the reflection at each port and the gain; their worst
must be the JSON's.

Usage: parasitics_ngspice.py ZEMBRO_BATCH PARTS_TABLE. Exits 77 (skipped)
without ngspice.
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile


def table(path):
    """The table's figures per case, read here by its own rule."""
    cases, case = {}, None
    for line in open(path):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "case":
            case = cases.setdefault(words[1], {})
        else:
            case[words[0]] = float(words[1])
    return cases


def circuit(parts, figures, drive, folder):
    """The ladder from port 1 (12.5 ohm) to port 2 (50 ohm), driven at port `drive`."""
    lines = ["* the ladder of real parts"]
    node = "p1"
    for k, (kind, connection, value, case) in enumerate(parts, 1):
        f = figures[case]
        ahead = "n%d" % k if connection == "series" else node
        a, b = node, ahead if connection == "series" else "0"
        if kind == "L":
            l = value * 1e-9
            r1 = 2 * math.pi * 1e9 * l / f["inductor_q_at_1ghz"]
            lines += ["RW%d %s w%d r={%.17g*sqrt(hertz/1e9)}" % (k, a, k, r1),
                      "LW%d w%d %s %.17g" % (k, k, b, l),
                      "CP%d %s %s %.17g" % (k, a, b, f["inductor_parallel_pf"] * 1e-12)]
        else:
            lines += ["RE%d %s e%d %.17g" % (k, a, k, f["capacitor_esr_ohm"]),
                      "LE%d e%d c%d %.17g" % (k, k, k, f["capacitor_esl_nh"] * 1e-9),
                      "CC%d c%d %s %.17g" % (k, k, b, value * 1e-12)]
        node = ahead
    driven, rs, other, rl = ("p1", 12.5, node, 50.0) if drive == 1 else (node, 50.0, "p1", 12.5)
    out = os.path.join(folder, "out%d.txt" % drive)
    lines += ["V1 s 0 dc 0 ac 1", "RS s %s %.17g" % (driven, rs), "RL %s 0 %.17g" % (other, rl),
              ".ac lin 1001 2e9 4e9", ".control", "set filetype=ascii", "set numdgt=15", "run",
              "wrdata %s v(%s) v(%s)" % (out, driven, other), ".endc", ".end"]
    cir = os.path.join(folder, "ladder%d.cir" % drive)
    with open(cir, "w") as f:
        f.write("\n".join(lines) + "\n")
    # In batch mode ngspice exits 1 when the netlist has no .print line, as
    # here, where the control block writes the data: the data are the check.
    spice = subprocess.run(["ngspice", "-b", cir], capture_output=True, text=True, timeout=120)
    rows = [list(map(float, l.split())) for l in open(out) if l.strip()] if os.path.exists(out) else []
    if len(rows) != 1001:
        raise SystemExit("ngspice gave %d rows, not 1001:\n%s%s" % (len(rows), spice.stdout, spice.stderr))
    # V at the driven port and at the other; with an EMF of 1 the driven
    # port's reflection is 2 V - 1 and the gain |V_other|^2 / R_other over 1 / (4 R_s).
    return [(complex(r[1], r[2]), complex(r[4], r[5]), rs, rl) for r in rows]


def worst(parts, figures, folder):
    reflection, loss = 0.0, -math.inf
    for (v1, v2, rs, rl), (w2, _, _, _) in zip(circuit(parts, figures, 1, folder), circuit(parts, figures, 2, folder)):
        gain = abs(v2) ** 2 / rl / (1 / (4 * rs))
        reflection = max(reflection, abs(2 * v1 - 1) ** 2, abs(2 * w2 - 1) ** 2)
        loss = max(loss, -10 * math.log10(gain))
    return -10 * math.log10(reflection), loss


def main():
    if shutil.which("ngspice") is None:
        print("skipped: no ngspice (Debian package ngspice)")
        return 77
    batch, table_file = sys.argv[1], sys.argv[2]
    figures = table(table_file)
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([batch, "--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", "4",
                              "--series-l", "E24", "--series-c", "E24", "--parts-case", "0402",
                              "--parts-table", table_file, "--recentre", "--json", "--dir", folder],
                             check=True, capture_output=True, text=True)
        build = json.loads(run.stdout)["build"]
        p = build["with_parasitics"]
        plain = [(e["kind"], e["connection"], e["standard"], "0402") for e in build["elements"]]
        recentred = [(e["kind"], e["connection"], e["value"], e["case"]) for e in p["recentred"]["elements"]]
        failed = False
        for name, parts, figures_db in (("standard values", plain, p),
                                        ("re-centred", recentred, p["recentred"])):
            rl, il = worst(parts, figures, folder)
            # ngspice solves the same linear circuit in its own way and prints
            # 16 digits: 1e-9 dB is far above their difference.
            for what, mine, spice in (("worst return loss", figures_db["worst_return_loss_db"], rl),
                                      ("largest insertion loss", figures_db["max_insertion_loss_db"], il)):
                ok = abs(mine - spice) <= 1e-9
                failed = failed or not ok
                print("%s, %s: zembro %.12f dB, ngspice %.12f dB %s" % (name, what, mine, spice, "" if ok else "FAILS"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
