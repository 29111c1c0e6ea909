#!/usr/bin/python3
"""The electromagnetic check of a ladder in microstrip.

zembro-batch designs the ladder with --microstrip and writes its copper (the
DXF drawing) and its predicted response (the sections' |Gamma| over the band);
the copper is then simulated by openEMS's FDTD solver and its |S11| between
the design's terminations compared with the prediction.

The board: the substrate a lossy dielectric box (er, tan delta at the band's
centre) on a perfectly conducting ground, the copper each rectangle of the
drawing as a perfectly conducting sheet on the substrate (no thickness, no
conductor loss: run the design with --t-um 0 for the like-for-like line
model, see the README). The ports: a feed line of the end section's own
width continues each end of the path for --feed-mm, a microstrip port of
openEMS at its far end (a resistor of the line's impedance, and the source
of the driven port); its voltage and current, measured midway on the feed and
carried along it to the end of the copper by the feed's own propagation
constant and impedance, give the port's wave at the reference plane where
the drawing's copper starts. Two runs, one each port driven, give the
copper's two-port impedance matrix Z between the two reference planes; the
design's terminations then close it, port 2 in its resistance, and port 1's
reflection is referred to its own:

    Zin = Z11 - Z12 Z21 / (Z22 + R2),  Gamma = (Zin - R1) / (Zin + R1).

Usage (the design's options after "--"; Debian's python3-openems is for
/usr/bin/python3, call it so):

    /usr/bin/python3 scripts/em_check.py --batch build/cli/zembro-batch --out em_readme \\
        -- --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 4 --er 3.66 --h-mm 0.508 --t-um 0 --tand 0.0037

It prints the worst and mean difference in |Gamma| over the band, each side's
worst |Gamma|, how far Z12 is from Z21 (how well the runs settled), the mesh
and the time, and writes comparison.csv in --out. Port 1 is the ladder's
low-impedance termination (--zlow), port 2 the other, as zembro-batch lists
the sections.
"""

import argparse
import csv
import json
import math
import os
import subprocess
import sys
import time

import numpy as np

# Debian's openEMS 0.0.35 python ports still name numpy's removed aliases.
for alias, kind in (("float", float), ("int", int), ("complex", complex)):
    if not hasattr(np, alias):
        setattr(np, alias, kind)

from CSXCAD import ContinuousStructure  # noqa: E402
from openEMS import openEMS  # noqa: E402
from openEMS.physical_constants import C0, EPS0  # noqa: E402


def read_dxf_rectangles(path, layer="COPPER"):
    """The closed polylines of a layer of an R12 DXF, each as (x1, y1, x2, y2), mm."""
    with open(path) as f:
        lines = [line.strip() for line in f]
    pairs = list(zip(lines[0::2], lines[1::2]))
    rects, current, in_layer, x = [], None, False, None
    for code, value in pairs:
        if code == "0":
            if value == "POLYLINE":
                current, in_layer = [], False
            elif value == "SEQEND" and current is not None:
                if in_layer and current:
                    xs = [p[0] for p in current]
                    ys = [p[1] for p in current]
                    rects.append((min(xs), min(ys), max(xs), max(ys)))
                current = None
        elif current is not None:
            if code == "8" and value == layer:
                in_layer = True
            elif code == "10":
                x = float(value)
            elif code == "20":
                current.append((x, float(value)))
    return rects


def edge_lines(rects, axis):
    """The copper's edges along one axis."""
    out = []
    for r in rects:
        out += [r[0], r[2]] if axis == 0 else [r[1], r[3]]
    return out


def merge(lines, least):
    """Sorted lines, any closer than least to the one before dropped."""
    result = []
    for v in sorted(lines):
        if not result or v - result[-1] >= least:
            result.append(v)
    return result


def graded(fixed, fine, max_res, ratio):
    """The fixed lines and between each two cells of fine next to each,
    growing by ratio up to max_res towards the middle of the gap, the middle
    in even cells no larger than the last."""
    fixed = merge(fixed, fine)
    lines = [fixed[0]]
    for a, b in zip(fixed[:-1], fixed[1:]):
        left, right, cell = [a], [b], fine
        while right[-1] - left[-1] > 3 * cell:
            left.append(left[-1] + cell)
            right.append(right[-1] - cell)
            cell = min(cell * ratio, max_res)
        gap = right[-1] - left[-1]
        n = max(1, math.ceil(gap / cell - 1e-9))
        middle = [left[-1] + gap * k / n for k in range(1, n)]
        lines += left[1:] + middle + right[::-1]
    return lines


def run_zembro(args):
    os.makedirs(args.out, exist_ok=True)
    dxf = os.path.join(args.out, "copper.dxf")
    response = os.path.join(args.out, "response.csv")
    cmd = [args.batch] + args.design + ["--microstrip", "--json", "--dir", args.out, "--dxf", dxf,
                                        "--sections-response", response]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("zembro-batch failed (%d): %s" % (done.returncode, done.stderr.strip()))
    doc = json.loads(done.stdout)
    with open(response) as f:
        rows = list(csv.DictReader(f))
    return doc, dxf, rows


def simulate(doc, dxf, freqs, args):
    sub = doc["microstrip"]["substrate"]
    sections = doc["microstrip"]["sections"]
    er, h = sub["er"], sub["h_mm"]
    f1, f2 = freqs[0], freqs[-1]
    f0 = (f1 + f2) / 2
    rects = read_dxf_rectangles(dxf)
    # The path's ends: the least and largest x of the lines across its centre
    # line y = 0 (a stub only reaches it).
    path_rects = [r for r in rects if r[1] < 0 < r[3]]
    xmin = min(r[0] for r in path_rects)
    xmax = max(r[2] for r in path_rects)
    path_lines = [s for s in sections if s["kind"] == "line"]
    w1, w2 = path_lines[0]["width_mm"], path_lines[-1]["width_mm"]
    z1, z2 = path_lines[0]["z0_ohm"], path_lines[-1]["z0_ohm"]
    feed = args.feed_mm
    feeds = [(xmin - feed, -w1 / 2, xmin, w1 / 2), (xmax, -w2 / 2, xmax + feed, w2 / 2)]
    allrects = rects + feeds

    # The mesh: the least width resolved by --cells-per-width cells, at most
    # a twentieth of the shortest wavelength in the substrate elsewhere.
    wmin = min(min(r[2] - r[0], r[3] - r[1]) for r in rects)
    fine = wmin / args.cells_per_width
    fmax = f2 + (f2 - f1)
    coarse = min(C0 / (fmax * 1e9) / math.sqrt(er) * 1e3 / 20, args.max_cell_mm)
    ymin = min(r[1] for r in allrects)
    ymax = max(r[3] for r in allrects)
    margin = args.margin_mm
    # Along the path the copper's ends need less: twice the cells.
    x_lines = [x for x in edge_lines(allrects, 0) if xmin - feed <= x <= xmax + feed]
    x_lines += [xmin - feed - margin / 4, xmax + feed + margin / 4]
    x_lines = graded(x_lines, 2 * fine, coarse, 1.3)
    y_lines = edge_lines(allrects, 1) + [ymin - margin, ymax + margin, 0.0]
    y_lines = graded(y_lines, fine, coarse, 1.3)
    z_lines = list(np.linspace(0, h, args.substrate_cells + 1)) + [h + margin]
    z_lines = graded(z_lines, h / args.substrate_cells, coarse, 1.3)
    cells = (len(x_lines) - 1) * (len(y_lines) - 1) * (len(z_lines) - 1)

    def one_run(driven):
        csx = ContinuousStructure()
        grid = csx.GetGrid()
        grid.SetDeltaUnit(1e-3)
        grid.SetLines("x", x_lines)
        grid.SetLines("y", y_lines)
        grid.SetLines("z", z_lines)
        fdtd = openEMS(NrTS=args.max_steps, EndCriteria=args.end_criteria)
        fdtd.SetCSX(csx)
        fdtd.SetGaussExcite(f0 * 1e9, (fmax - f0) * 1e9)
        fdtd.SetBoundaryCond(["MUR", "MUR", "MUR", "MUR", "PEC", "MUR"])
        kappa = sub["tand"] * 2 * math.pi * f0 * 1e9 * EPS0 * er
        substrate = csx.AddMaterial("substrate", epsilon=er, kappa=kappa)
        substrate.AddBox([x_lines[0], y_lines[0], 0], [x_lines[-1], y_lines[-1], h], priority=0)
        copper = csx.AddMetal("copper")
        for r in rects:
            copper.AddBox([r[0], r[1], h], [r[2], r[3], h], priority=10)
        # Each feed ends in its line's impedance (a resistor from strip to
        # ground), where the driven port's source sits too; the voltage and
        # current probes stand midway along the feed.
        ports = [
            fdtd.AddMSLPort(1, copper, [xmin - feed, -w1 / 2, h], [xmin, w1 / 2, 0], "x", "z",
                            excite=1 if driven == 1 else 0, MeasPlaneShift=feed / 2, Feed_R=z1, priority=10),
            fdtd.AddMSLPort(2, copper, [xmax + feed, -w2 / 2, h], [xmax, w2 / 2, 0], "x", "z",
                            excite=1 if driven == 2 else 0, MeasPlaneShift=feed / 2, Feed_R=z2, priority=10),
        ]
        path = os.path.join(args.out, "openems_port%d" % driven)
        fdtd.Run(path, cleanup=True, verbose=0, numThreads=args.threads)
        hz = np.array(freqs) * 1e9
        v, i = [], []
        for p in ports:
            p.CalcPort(path, hz, ref_plane_shift=feed)
            v.append(p.uf_tot)
            i.append(p.if_tot)
        return np.array(v), np.array(i)

    start = time.time()
    va, ia = one_run(1)
    vb, ib = one_run(2)
    seconds = time.time() - start
    r1 = min(float(doc["inputs"]["zlow"]), float(doc["inputs"]["zhigh"]))
    r2 = max(float(doc["inputs"]["zlow"]), float(doc["inputs"]["zhigh"]))
    gamma, reciprocity = [], 0.0
    for k in range(len(freqs)):
        V = np.array([[va[0][k], vb[0][k]], [va[1][k], vb[1][k]]])
        I = np.array([[ia[0][k], ib[0][k]], [ia[1][k], ib[1][k]]])
        Z = V @ np.linalg.inv(I)
        # A passive copper is reciprocal: how far Z12 is from Z21 says how
        # well the runs settled.
        reciprocity = max(reciprocity, abs(Z[0, 1] - Z[1, 0]) / abs(Z[0, 1] + Z[1, 0]) * 2)
        zin = Z[0, 0] - Z[0, 1] * Z[1, 0] / (Z[1, 1] + r2)
        gamma.append(abs((zin - r1) / (zin + r1)))
    mesh = (len(x_lines), len(y_lines), len(z_lines))
    return np.array(gamma), seconds, mesh, cells, fine, reciprocity


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--batch", default="build/cli/zembro-batch", help="the zembro-batch to run")
    parser.add_argument("--out", default="em_check", help="the folder for the files and openEMS's runs")
    parser.add_argument("--feed-mm", type=float, default=10.0, help="each port's feed line, mm")
    parser.add_argument("--cells-per-width", type=float, default=4, help="cells across the narrowest copper")
    parser.add_argument("--max-cell-mm", type=float, default=0.5, help="the largest cell, mm")
    parser.add_argument("--substrate-cells", type=int, default=4, help="cells through the substrate's height")
    parser.add_argument("--margin-mm", type=float, default=4.0, help="air and substrate around the copper, mm")
    parser.add_argument("--points", type=int, default=101, help="frequencies compared over the band")
    parser.add_argument("--end-criteria", type=float, default=1e-3, help="openEMS's energy decay to stop at")
    parser.add_argument("--max-steps", type=int, default=60000, help="openEMS's most time steps")
    parser.add_argument("--threads", type=int, default=4, help="openEMS's threads")
    parser.add_argument("design", nargs=argparse.REMAINDER, help="-- then zembro-batch's design options")
    args = parser.parse_args()
    if args.design and args.design[0] == "--":
        args.design = args.design[1:]
    doc, dxf, rows = run_zembro(args)
    band = [float(r["frequency_ghz"]) for r in rows]
    predicted = np.array([float(r["gamma_microstrip"]) for r in rows])
    lumped = np.array([float(r["gamma_lumped"]) for r in rows])
    # Every k-th of the prediction's frequencies, both band edges among them.
    step = max(1, (len(band) - 1) // max(1, args.points - 1))
    picks = list(range(0, len(band), step))
    if picks[-1] != len(band) - 1:
        picks.append(len(band) - 1)
    freqs = [band[k] for k in picks]
    em, seconds, mesh, cells, fine, reciprocity = simulate(doc, dxf, freqs, args)
    pred = predicted[picks]
    diff = np.abs(em - pred)
    worst = int(np.argmax(diff))
    with open(os.path.join(args.out, "comparison.csv"), "w") as f:
        f.write("frequency_ghz,gamma_openems,gamma_microstrip,gamma_lumped\n")
        for k, fk in enumerate(freqs):
            f.write("%r,%r,%r,%r\n" % (fk, float(em[k]), float(pred[k]), float(lumped[picks[k]])))
    print("sections: %d, worst |Gamma| zembro %.4f (lumped %.4f)" % (
        len(doc["microstrip"]["sections"]), doc["microstrip"]["gamma_max"], doc["microstrip"]["lumped_gamma_max"]))
    print("openEMS worst |Gamma| over the band: %.4f" % em.max())
    print("worst difference |Gamma_openEMS - Gamma_zembro|: %.4f at %.4g GHz (%.4f against %.4f)" % (
        diff[worst], freqs[worst], em[worst], pred[worst]))
    print("mean difference: %.4f; largest |Z12 - Z21| / |Z12|: %.2g" % (diff.mean(), reciprocity))
    print("mesh %d x %d x %d lines, %d cells, finest %.4g mm; two runs %.0f s" % (
        mesh[0], mesh[1], mesh[2], cells, fine, seconds))


if __name__ == "__main__":
    main()
