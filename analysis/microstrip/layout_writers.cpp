#include "analysis/microstrip/layout_writers.h"

#include <algorithm>
#include <charconv>
#include <numbers>
#include <cmath>
#include <system_error>

#include "analysis/network/network_analysis.h"

namespace zembro {

namespace {

constexpr double LightSpeed = 299792458.0;  // m/s

std::string Shortest(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

// A coordinate in mm to the nanometre, "-0.000000" written as 0.
std::string Mm(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    std::string s = error == std::errc{} ? std::string(text, end) : std::string("nan");
    if (s == "-0.000000") s = "0.000000";
    return s;
}

// The line of the path at port 1 (first) or port 2 (last).
const MicrostripSection* PortLine(const MicrostripNetwork& n, bool last, std::size_t& index) {
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        const std::size_t j = last ? n.Sections.size() - 1 - k : k;
        if (n.Sections[j].Kind == SectionKind::Line) {
            index = j;
            return &n.Sections[j];
        }
    }
    return nullptr;
}

}  // namespace

CopperLayout LayoutCopper(const MicrostripNetwork& n) {
    CopperLayout layout;
    double x = 0;
    for (const MicrostripSection& s : n.Sections) {
        if (s.Kind == SectionKind::Line) {
            layout.Sections.push_back({x, -s.WidthMm / 2, x + s.LengthMm, s.WidthMm / 2});
            x += s.LengthMm;
        } else {
            layout.Sections.push_back({x - s.WidthMm / 2, -s.LengthMm, x + s.WidthMm / 2, 0});
        }
    }
    std::size_t first = 0, last = 0;
    if (const MicrostripSection* s = PortLine(n, false, first)) {
        const CopperRectangle& r = layout.Sections[first];
        layout.Pad1 = {r.X1, r.Y1, r.X1 + std::min(PortPadMm, s->LengthMm), r.Y2};
    }
    if (const MicrostripSection* s = PortLine(n, true, last)) {
        const CopperRectangle& r = layout.Sections[last];
        layout.Pad2 = {r.X2 - std::min(PortPadMm, s->LengthMm), r.Y1, r.X2, r.Y2};
    }
    return layout;
}

std::string MicrostripSectionsCsv(const MicrostripNetwork& n) {
    std::string text = "position,kind,connection,element,z0_ohm,eeff,width_mm,length_mm\n";
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        const MicrostripSection& s = n.Sections[k];
        text += std::to_string(k + 1) + "," + SectionKindName(s.Kind) + "," + SectionConnectionName(s.Connection) + "," +
                std::string(1, s.Element) + "," + Shortest(s.Z0Ohm) + "," + Shortest(s.EpsEff) + "," +
                Shortest(s.WidthMm) + "," + Shortest(s.LengthMm) + "\n";
    }
    return text;
}

std::string MicrostripResponseCsv(const MicrostripNetwork& n, const Network& lumped, double f1GHz, double f2GHz) {
    std::string text = "frequency_ghz,gamma_microstrip,gamma_lumped\n";
    for (double f : MicrostripBandFrequencies(f1GHz, f2GHz)) {
        text += Shortest(f / 1e9) + "," + Shortest(MicrostripReflection(n, f)) + "," +
                Shortest(AnalyseNetwork(lumped, f / 1e9).ReflectionLow) + "\n";
    }
    return text;
}

std::string MicrostripSpiceNetlist(const MicrostripNetwork& n, double f1GHz, double f2GHz) {
    const double centreHz = (f1GHz + f2GHz) / 2 * 1e9;
    const double bandwidth = f2GHz - f1GHz;
    const double sweepStart = std::max(f1GHz - bandwidth, bandwidth / 100) * 1e9;
    const double sweepStop = (f2GHz + bandwidth) * 1e9;
    const Substrate& sub = n.Substrate;
    std::string text;
    text += "* Zembro matching ladder in microstrip, " + std::to_string(n.Sections.size()) + " sections, er " +
            Shortest(sub.RelativePermittivity) + ", h " + Shortest(sub.HeightMm) + " mm, t " + Shortest(sub.CopperUm) +
            " um, tan delta " + Shortest(sub.LossTangent) + "\n";
    text += "* P1: port 1 (" + Shortest(n.SourceOhms) + " ohm), P2: port 2 (" + Shortest(n.LoadOhms) +
            " ohm), 0: ground\n";
    text += "* Each section a lossy line (LTRA) with its R, L, G, C per metre at " + Shortest(centreHz / 1e9) +
            " GHz and the length it acts with\n";
    text += "*\n* Test bench: a 1 V AC source behind port 1's termination drives the sections loaded by\n";
    text += "* port 2's. Remove \"*+ \" from each of its lines to use it.\n";
    text += "*+ VSRC SRC 0 DC 0 AC 1\n*+ RSRC SRC P1 " + Shortest(n.SourceOhms) + "\n";
    text += "*+ XSECTIONS P1 P2 ZEMBRO_MICROSTRIP\n*+ RLOAD P2 0 " + Shortest(n.LoadOhms) + "\n";
    text += "*+ .AC LIN 401 " + Shortest(sweepStart) + " " + Shortest(sweepStop) + "\n*\n";
    text += ".SUBCKT ZEMBRO_MICROSTRIP P1 P2\n";
    std::string node = "P1";
    std::size_t lastLine = 0;
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        if (n.Sections[k].Kind == SectionKind::Line) lastLine = k;
    }
    std::string models;
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        const MicrostripSection& s = n.Sections[k];
        const std::string number = std::to_string(k + 1);
        const LineProperties line = MicrostripLine(sub, s.WidthMm, centreHz);
        const double extension = SectionExtensionMm(n, static_cast<int>(k), centreHz);
        const double root = std::sqrt(line.EpsEff);
        const double inductance = line.Z0 * root / LightSpeed;   // H/m
        const double capacitance = root / (line.Z0 * LightSpeed);  // F/m
        // ngspice's lossy line takes no conductance beside a resistance: the
        // dielectric's loss rides in R as G Z0^2, which gives the line the
        // same attenuation, alpha = R / (2 Z0) + G Z0 / 2.
        const double resistance = 2 * line.ConductorLoss * line.Z0 + 2 * line.DielectricLoss * line.Z0;  // ohm/m
        const double metres = (s.LengthMm + extension) / 1000;
        models += ".MODEL TL" + number + " LTRA R=" + Shortest(resistance) + " L=" + Shortest(inductance) +
                  " G=0 C=" + Shortest(capacitance) + " LEN=" + Shortest(metres) + "\n";
        if (s.Kind == SectionKind::Line) {
            const std::string next = k == lastLine ? "P2" : "N" + number;
            text += "O" + number + " " + node + " 0 " + next + " 0 TL" + number + "\n";
            node = next;
        } else {
            // The open end: a node that only the stub reaches.
            text += "O" + number + " " + node + " 0 S" + number + " 0 TL" + number + "\n";
            // The junction's susceptance at the band's centre as a capacitance
            // at the node; its transformers, within a few per cent of 1:1 below
            // the line's first higher mode, are left out.
            if (const std::optional<TeeJunction> t = SectionJunction(n, static_cast<int>(k), centreHz)) {
                text += "CJ" + number + " " + node + " 0 " + Shortest(t->SusceptanceS / (2 * Pi * centreHz)) + "\n";
            }
        }
    }
    text += models;
    text += ".ENDS ZEMBRO_MICROSTRIP\n";
    return text;
}

std::string MicrostripFootprint(const MicrostripNetwork& n, const std::string& name) {
    const CopperLayout layout = LayoutCopper(n);
    const Substrate& sub = n.Substrate;
    std::string text = "(footprint \"" + name + "\" (version 20211014) (generator zembro)\n";
    text += "  (layer \"F.Cu\")\n";
    text += "  (descr \"Zembro matching ladder in microstrip: " + std::to_string(n.Sections.size()) +
            " sections on er " + Shortest(sub.RelativePermittivity) + ", h " + Shortest(sub.HeightMm) +
            " mm; port 1 (pad 1) " + Shortest(n.SourceOhms) + " ohm, port 2 (pad 2) " + Shortest(n.LoadOhms) +
            " ohm\")\n";
    text += "  (attr smd)\n";
    text += "  (fp_text reference \"REF**\" (at 0 2) (layer \"F.SilkS\")\n"
            "    (effects (font (size 1 1) (thickness 0.15))))\n";
    text += "  (fp_text value \"" + name + "\" (at 0 3.5) (layer \"F.Fab\")\n"
            "    (effects (font (size 1 1) (thickness 0.15))))\n";
    for (const CopperRectangle& r : layout.Sections) {
        text += "  (fp_rect (start " + Mm(r.X1) + " " + Mm(r.Y1) + ") (end " + Mm(r.X2) + " " + Mm(r.Y2) +
                ") (layer \"F.Cu\") (width 0) (fill solid))\n";
    }
    const auto pad = [&](const char* number, const CopperRectangle& r) {
        text += "  (pad \"" + std::string(number) + "\" smd rect (at " + Mm((r.X1 + r.X2) / 2) + " " +
                Mm((r.Y1 + r.Y2) / 2) + ") (size " + Mm(r.X2 - r.X1) + " " + Mm(r.Y2 - r.Y1) +
                ") (layers \"F.Cu\" \"F.Paste\" \"F.Mask\"))\n";
    };
    pad("1", layout.Pad1);
    pad("2", layout.Pad2);
    text += ")\n";
    return text;
}

std::string MicrostripDxf(const MicrostripNetwork& n) {
    const CopperLayout layout = LayoutCopper(n);
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
    text += "0\nSECTION\n2\nENTITIES\n";
    const auto rectangle = [&](const CopperRectangle& r, const char* layer) {
        text += "0\nPOLYLINE\n8\n" + std::string(layer) + "\n66\n1\n70\n1\n";
        const double corners[4][2] = {{r.X1, r.Y1}, {r.X2, r.Y1}, {r.X2, r.Y2}, {r.X1, r.Y2}};
        for (const auto& c : corners) {
            // DXF's y points up: the drawing is the footprint seen from above.
            text += "0\nVERTEX\n8\n" + std::string(layer) + "\n10\n" + Mm(c[0]) + "\n20\n" + Mm(-c[1]) + "\n";
        }
        text += "0\nSEQEND\n8\n" + std::string(layer) + "\n";
    };
    for (const CopperRectangle& r : layout.Sections) rectangle(r, "COPPER");
    rectangle(layout.Pad1, "PADS");
    rectangle(layout.Pad2, "PADS");
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

}  // namespace zembro
