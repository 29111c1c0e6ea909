"""The microstrip footprint loaded by KiCad's own Python module (pcbnew, from
Debian's kicad package): its copper rectangles on F.Cu and its two pads
against the sections zembro-batch lists in its JSON, to 0.001 mm.

Usage: footprint_kicad.py ZEMBRO_BATCH. Exits 77 (skipped) with the reason
where pcbnew cannot be imported; the engine's own footprint test reads the
same copper with a parser of its own either way."""

import json
import os
import subprocess
import sys
import tempfile

try:
    import pcbnew
except ImportError as error:
    print(f"skipped: KiCad's pcbnew module cannot be imported ({error}); install Debian's kicad")
    sys.exit(77)

TOLERANCE_MM = 0.001
NM_PER_MM = 1e6


def check(order, failures):
    with tempfile.TemporaryDirectory() as folder:
        library = os.path.join(folder, "zembro.pretty")
        os.mkdir(library)
        footprint = os.path.join(library, "ladder.kicad_mod")
        run = subprocess.run(
            [sys.argv[1], "--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--order", str(order),
             "--microstrip", "--laminate", "RO4350B-0.508", "--json", "--dir", folder, "--footprint", footprint],
            capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"order {order}: zembro-batch exit {run.returncode}: {run.stderr}")
            return
        sections = json.loads(run.stdout)["microstrip"]["sections"]
        loaded = pcbnew.FootprintLoad(library, "ladder")
        if loaded is None:
            failures.append(f"order {order}: KiCad loads no footprint from {footprint}")
            return
        rects = []
        for item in loaded.GraphicalItems():
            if item.GetLayer() == pcbnew.F_Cu and item.GetShape() == pcbnew.SHAPE_T_RECT:
                start, end = item.GetStart(), item.GetEnd()
                rects.append((min(start.x, end.x) / NM_PER_MM, min(start.y, end.y) / NM_PER_MM,
                              max(start.x, end.x) / NM_PER_MM, max(start.y, end.y) / NM_PER_MM))
        if len(rects) != len(sections):
            failures.append(f"order {order}: {len(rects)} copper rectangles for {len(sections)} sections")
            return
        x = 0.0
        for position, (section, (x1, y1, x2, y2)) in enumerate(zip(sections, rects), start=1):
            line = section["kind"] == "line"
            length = x2 - x1 if line else y2 - y1
            width = y2 - y1 if line else x2 - x1
            start = x1 if line else (x1 + x2) / 2
            for name, got, want in (("length", length, section["length_mm"]), ("width", width, section["width_mm"]),
                                    ("place", start, x)):
                if abs(got - want) > TOLERANCE_MM:
                    failures.append(f"order {order}, section {position}: {name} {got} mm, listed {want} mm")
            if line:
                x += section["length_mm"]
        pads = {pad.GetNumber(): pad for pad in loaded.Pads()}
        if sorted(pads) != ["1", "2"]:
            failures.append(f"order {order}: pads {sorted(pads)}, not 1 and 2")
            return
        ends = {"1": (pads["1"].GetPosition().x - pads["1"].GetSize().x / 2) / NM_PER_MM,
                "2": (pads["2"].GetPosition().x + pads["2"].GetSize().x / 2) / NM_PER_MM}
        if abs(ends["1"]) > TOLERANCE_MM or abs(ends["2"] - x) > TOLERANCE_MM:
            failures.append(f"order {order}: the pads end at {ends}, the ports at 0 and {x} mm")


def main():
    failures = []
    for order in (4, 6):
        check(order, failures)
    for failure in failures:
        print(failure)
    print("footprints checked in KiCad", pcbnew.Version(), "" if not failures else f": {len(failures)} faults")
    sys.exit(1 if failures else 0)


main()
