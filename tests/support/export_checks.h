#pragma once

// What a user may rely on in every export file: each number in it finite
// and whole, and the file's shape complete (the Touchstone keywords, rows and columns,
// the CSV tables, the netlist's N elements). Shared by the tests and the fuzz
// targets.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"

namespace zembro::testing {

namespace export_checks {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The fields of a CSV line, empty ones included.
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// A whole text that reads as a finite number.
inline bool IsFiniteNumber(const std::string& text, double* value = nullptr) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(x)) return false;
    if (value != nullptr) *value = x;
    return true;
}

inline std::string SpiceProblem(const std::string& text, int order) {
    int elements = 0;
    bool inside = false;
    bool closed = false;
    bool sweep = false;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) return "an empty line";
        if (w[0] == "*+") {
            // The bench: resistors and the AC sweep carry numbers.
            if (w.size() == 5 && (w[1] == "RLOW" || w[1] == "RHIGH")) {
                double ohms = 0;
                if (!IsFiniteNumber(w[4], &ohms) || !(ohms > 0)) return "a termination of no value: " + line;
            }
            if (w.size() > 1 && w[1] == ".AC") {
                double from = 0, to = 0;
                if (w.size() != 6 || w[3] != "401" || !IsFiniteNumber(w[4], &from) || !IsFiniteNumber(w[5], &to) ||
                    !(from > 0) || !(to > from)) {
                    return "a sweep of no range: " + line;
                }
                sweep = true;
            }
            continue;
        }
        if (w[0][0] == '*') continue;
        if (w[0] == ".SUBCKT") {
            if (inside || closed || w.size() != 4 || w[2] != "LO" || w[3] != "HI") return "a bad .SUBCKT: " + line;
            inside = true;
        } else if (w[0] == ".ENDS") {
            if (!inside) return ".ENDS outside a subcircuit";
            inside = false;
            closed = true;
        } else {
            double value = 0;
            if (!inside || w.size() != 4 || (w[0][0] != 'L' && w[0][0] != 'C') || !IsFiniteNumber(w[3], &value) ||
                !std::isnormal(value) || value < 0) {
                return "a bad element line: " + line;
            }
            ++elements;
        }
    }
    if (!closed) return "no whole subcircuit";
    if (!sweep) return "no AC sweep in the bench";
    if (elements != order) return std::to_string(elements) + " elements for order " + std::to_string(order);
    return "";
}

// A data row: the frequency, rising from the last, and eight finite numbers.
inline std::string TouchstoneRowProblem(const std::string& line, int rows, double& previous) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 9) return "a bad data row: " + line;
    double f = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double x = 0;
        if (!IsFiniteNumber(w[i], &x)) return "not a finite number: " + w[i];
        if (i == 0) f = x;
    }
    if (!(f > 0) || (rows > 0 && !(f > previous))) return "frequencies that do not rise: " + line;
    previous = f;
    return "";
}

// The Touchstone 1.1 form: one option line of a 50 ohm reference before the rows.
inline std::string Touchstone50OhmProblem(const std::string& text, int points) {
    int options = 0;
    int rows = 0;
    double previous = 0;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) return "an empty line";
        if (line[0] == '!') continue;
        if (line[0] == '#') {
            if (line != "# GHZ S RI R 50" || ++options > 1 || rows > 0) return "a bad option line: " + line;
            continue;
        }
        if (line[0] == '[') return "a keyword in a Touchstone 1.1 file: " + line;
        if (options != 1) return "a data row before the option line: " + line;
        if (std::string problem = TouchstoneRowProblem(line, rows, previous); !problem.empty()) return problem;
        ++rows;
    }
    if (rows != points) return std::to_string(rows) + " rows for " + std::to_string(points) + " points";
    return "";
}

// The Touchstone 2.0 form: the keywords in the order the format requires,
// [Reference] with a positive resistance for each port, the rows between
// [Network Data] and [End], and nothing but comments after [End].
inline std::string TouchstoneProblem(const std::string& text, int points) {
    const std::vector<std::string> header = {"[Version] 2.0", "# GHz S RI", "[Number of Ports] 2",
                                             "[Two-Port Data Order] 21_12",
                                             "[Number of Frequencies] " + std::to_string(points)};
    std::size_t next = 0;  // the header line expected next
    bool reference = false, data = false, end = false;
    int rows = 0;
    double previous = 0;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) return "an empty line";
        if (line[0] == '!') continue;
        if (end) return "a line after [End]: " + line;
        if (next < header.size()) {
            if (line != header[next]) return "\"" + header[next] + "\" expected, not: " + line;
            ++next;
            continue;
        }
        if (!reference) {
            const std::vector<std::string> w = Words(line);
            double low = 0, high = 0;
            if (w.size() != 3 || w[0] != "[Reference]" || !IsFiniteNumber(w[1], &low) || !IsFiniteNumber(w[2], &high) ||
                !(low > 0) || !(high > 0)) {
                return "a bad [Reference]: " + line;
            }
            reference = true;
            continue;
        }
        if (!data) {
            if (line != "[Network Data]") return "[Network Data] expected, not: " + line;
            data = true;
            continue;
        }
        if (line == "[End]") {
            end = true;
            continue;
        }
        if (std::string problem = TouchstoneRowProblem(line, rows, previous); !problem.empty()) return problem;
        ++rows;
    }
    if (!end) return "no [End]";
    if (rows != points) return std::to_string(rows) + " rows for " + std::to_string(points) + " points";
    return "";
}

inline std::string ElementTableProblem(const std::string& text, int order) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != "position,placement,kind,value,unit,normalized") return "no header";
    if (lines.size() != static_cast<std::size_t>(order) + 3) return std::to_string(lines.size()) + " lines";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        const bool termination = i == 1 || i + 1 == lines.size();
        double value = 0, normalized = 0;
        if (f.size() != 6 || f[0] != std::to_string(i - 1) || !IsFiniteNumber(f[3], &value) || !(value > 0) ||
            !IsFiniteNumber(f[5], &normalized) || !(normalized > 0) ||
            (termination ? (f[1] != "termination" || f[2] != "R" || f[4] != "ohm")
                         : ((f[1] != "series" && f[1] != "shunt") || (f[2] == "L" ? f[4] != "nH" : f[4] != "pF")))) {
            return "a bad row: " + lines[i];
        }
    }
    return "";
}

// The response: 16 columns; in each of the two sets of seven, a ladder that
// passes nothing leaves loss, VSWRs, phase and delay empty and gives return
// losses of 0; otherwise every field is a finite number.
inline std::string ResponseProblem(const std::string& text, int points) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || Fields(lines[0]).size() != 16 || lines[0].rfind("frequency_ghz,", 0) != 0) return "no header";
    if (lines.size() != static_cast<std::size_t>(points) + 1) return std::to_string(lines.size()) + " lines";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        if (f.size() != 16 || !IsFiniteNumber(f[0]) || !IsFiniteNumber(f[1])) return "a bad row: " + lines[i];
        for (std::size_t set = 2; set < 16; set += 7) {
            const bool blocked = f[set].empty();
            for (std::size_t k = 0; k < 7; ++k) {
                const std::string& x = f[set + k];
                const bool returnLoss = k == 1 || k == 3;
                const bool fine = blocked ? (returnLoss ? x == "0" : x.empty()) : IsFiniteNumber(x);
                if (!fine) return "a bad field " + std::to_string(set + k) + ": " + lines[i];
            }
        }
    }
    return "";
}


// A measured load's network: the subcircuit from SRC to LOAD with its
// elements (and VLINK where no branch is in series), every value a finite
// number above 0.
inline std::string NetworkSpiceProblem(const std::string& text) {
    bool inside = false, closed = false;
    int elements = 0;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) return "an empty line";
        if (w[0][0] == '*') continue;
        if (w[0] == ".SUBCKT") {
            if (inside || closed || w.size() != 4 || w[2] != "SRC" || w[3] != "LOAD") return "a bad .SUBCKT: " + line;
            inside = true;
        } else if (w[0] == ".ENDS") {
            if (!inside) return ".ENDS outside a subcircuit";
            inside = false;
            closed = true;
        } else if (w.size() == 4 && w[0] == "VLINK" && inside) {
            if (line != "VLINK SRC LOAD 0") return "a bad link: " + line;
        } else {
            double value = 0;
            if (!inside || w.size() != 4 || (w[0][0] != 'L' && w[0][0] != 'C') || !IsFiniteNumber(w[3], &value) ||
                !(value > 0)) {
                return "a bad element line: " + line;
            }
            ++elements;
        }
    }
    if (!closed || elements == 0) return "no whole subcircuit";
    return "";
}

// The network's Touchstone 2.0 file: the keywords in order, [Reference] of
// the source and 50 ohm, rows of nine finite numbers at rising frequencies.
inline std::string NetworkTouchstoneProblem(const std::string& text) {
    const std::vector<std::string> header = {"[Version] 2.0", "# GHz S RI", "[Number of Ports] 2",
                                             "[Two-Port Data Order] 21_12"};
    std::size_t next = 0;
    int rows = 0, declared = -1;
    bool reference = false, data = false, end = false;
    double previous = 0;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) return "an empty line";
        if (line[0] == '!') continue;
        if (end) return "a line after [End]: " + line;
        const std::vector<std::string> w = Words(line);
        if (next < header.size()) {
            if (line != header[next]) return "\"" + header[next] + "\" expected, not: " + line;
            ++next;
        } else if (declared < 0) {
            double count = 0;
            if (w.size() != 4 || line.rfind("[Number of Frequencies] ", 0) != 0 || !IsFiniteNumber(w[3], &count)) {
                return "a bad [Number of Frequencies]: " + line;
            }
            declared = static_cast<int>(count);
        } else if (!reference) {
            double rs = 0;
            if (w.size() != 3 || w[0] != "[Reference]" || !IsFiniteNumber(w[1], &rs) || !(rs > 0) || w[2] != "50") {
                return "a bad [Reference]: " + line;
            }
            reference = true;
        } else if (!data) {
            if (line != "[Network Data]") return "[Network Data] expected, not: " + line;
            data = true;
        } else if (line == "[End]") {
            end = true;
        } else {
            if (std::string problem = TouchstoneRowProblem(line, rows, previous); !problem.empty()) return problem;
            ++rows;
        }
    }
    if (!end) return "no [End]";
    if (rows != declared || rows == 0) return std::to_string(rows) + " rows for " + std::to_string(declared);
    return "";
}

// The network's element table: the header, a row per branch from the load,
// the source last.
inline std::string NetworkElementTableProblem(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != "position,connection,kind,value,unit") return "no header";
    if (lines.size() < 3) return std::to_string(lines.size()) + " lines";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        const bool source = i + 1 == lines.size();
        double value = 0;
        if (f.size() != 5 || f[0] != std::to_string(i) || !IsFiniteNumber(f[3], &value) || !(value > 0) ||
            (source ? (f[1] != "source" || f[2] != "R" || f[4] != "ohm")
                    : ((f[1] != "series" && f[1] != "shunt") || (f[2] == "L" ? f[4] != "nH" : f[4] != "pF")))) {
            return "a bad row: " + lines[i];
        }
    }
    return "";
}

// The bill of materials: eleven fields a row, the values finite (the standard
// value and the Q may be empty: no series, a lossless part).
inline std::string BillOfMaterialsProblem(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != "position,kind,connection,computed_value,standard_value,chosen_value,unit,"
                                     "series,tolerance_percent,q,counted_from") {
        return "no header";
    }
    if (lines.size() < 2) return "no element";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        const bool standard = f.size() == 11 && (f[4].empty() || IsFiniteNumber(f[4]));
        const bool chosen = f.size() == 11 && (f[5].empty() || IsFiniteNumber(f[5]));
        const bool q = f.size() == 11 && (f[9].empty() || IsFiniteNumber(f[9]));
        const bool end = f.size() == 11 && (f[10] == "low_impedance_end" || f[10] == "load");
        if (!standard || !chosen || !q || !end || f[0] != std::to_string(i) || !IsFiniteNumber(f[3]) ||
            !IsFiniteNumber(f[8])) {
            return "a bad row: " + lines[i];
        }
    }
    return "";
}

}  // namespace export_checks

// What is wrong with the text of an export of a design of this order, or
// empty when nothing is.
inline std::string ExportProblem(ExportFormat format, const std::string& text, int order, int points = 401) {
    if (text.empty() || text.back() != '\n') return "the text does not end in a line end";
    switch (format) {
    case ExportFormat::SpiceNetlist: return export_checks::SpiceProblem(text, order);
    case ExportFormat::Touchstone: return export_checks::TouchstoneProblem(text, points);
    case ExportFormat::Touchstone50Ohm: return export_checks::Touchstone50OhmProblem(text, points);
    case ExportFormat::ElementTable: return export_checks::ElementTableProblem(text, order);
    case ExportFormat::Response: return export_checks::ResponseProblem(text, points);
    }
    return "an unknown format";
}


// What is wrong with the text of an export of a measured load's network, or
// empty when nothing is.
inline std::string NetworkExportProblem(NetworkExportFormat format, const std::string& text) {
    if (text.empty() || text.back() != '\n') return "the text does not end in a line end";
    switch (format) {
    case NetworkExportFormat::SpiceNetlist: return export_checks::NetworkSpiceProblem(text);
    case NetworkExportFormat::Touchstone: return export_checks::NetworkTouchstoneProblem(text);
    case NetworkExportFormat::ElementTable: return export_checks::NetworkElementTableProblem(text);
    }
    return "an unknown format";
}

// What is wrong with a bill of materials, or empty.
inline std::string BillOfMaterialsFileProblem(const std::string& text) {
    if (text.empty() || text.back() != '\n') return "the text does not end in a line end";
    return export_checks::BillOfMaterialsProblem(text);
}

}  // namespace zembro::testing
