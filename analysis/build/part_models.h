#pragma once

// Chip parts as they behave at the frequencies of a match, beyond their
// value: an inductor L whose winding has a series resistance growing with the
// square root of the frequency (the skin effect), with a capacitance across
// it between its turns and terminals that makes it resonate; a capacitor C
// with the inductance and resistance of its electrodes and terminals in
// series (ESL, ESR). Typical figures per case size come from a table the
// user may edit; a part measured by its maker comes from a two-port
// Touchstone file of the part in series between the fixture's two ports.

#include <array>
#include <complex>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enum_names.h"

namespace zembro {

enum class CaseSize { C0201, C0402, C0603 };

inline constexpr CaseSize AllCaseSizes[] = {CaseSize::C0201, CaseSize::C0402, CaseSize::C0603};

// The case as the EIA inch code writes it.
inline constexpr EnumNames<CaseSize, 3> CaseSizeNames = {{
    {CaseSize::C0201, {"0201"}},
    {CaseSize::C0402, {"0402"}},
    {CaseSize::C0603, {"0603"}},
}};

// A chip inductor of L henry: the winding L in series with R(f) = w1 L / Q1
// sqrt(f / 1 GHz) (w1 = 2 pi 1 GHz; the winding alone has the quality factor
// Q1 at 1 GHz, rising with sqrt(f)), the two shunted by ParallelPf. Its
// self-resonance is near 1 / (2 pi sqrt(L Cp)).
struct InductorParasitics {
    double QAt1GHz = 0;     // the winding's w L / R at 1 GHz
    double ParallelPf = 0;  // pF across the part
};

// A chip capacitor of C farad: C in series with EslNh and EsrOhms; its series
// resonance is at 1 / (2 pi sqrt(ESL C)), above which it is an inductor.
struct CapacitorParasitics {
    double EslNh = 0;
    double EsrOhms = 0;
};

struct CaseParasitics {
    InductorParasitics Inductor;
    CapacitorParasitics Capacitor;
};

// Typical figures of every case size.
struct PartsTable {
    std::array<CaseParasitics, std::size(AllCaseSizes)> Cases{};

    const CaseParasitics& For(CaseSize size) const { return Cases[static_cast<std::size_t>(size)]; }
    CaseParasitics& For(CaseSize size) { return Cases[static_cast<std::size_t>(size)]; }
};

// The table's file as the program ships it, in the data folder share/zembro.
inline constexpr std::string_view PartsTableFileName = "part_parasitics.txt";

// The largest table file read; the shipped one is a few kilobytes.
inline constexpr std::size_t MaximumPartsTableBytes = std::size_t{1} << 20;

// Why a table cannot be used, and where: Line counts from 1, and is 0 for the
// file as a whole (it cannot be read, a case is missing).
struct PartsTableError {
    int Line = 0;
    std::string Message;

    // "line 12: " and the message, or the message alone.
    std::string Text() const;
};

struct PartsTableReading {
    PartsTable Table;
    std::optional<PartsTableError> Error;
    bool Ok() const { return !Error; }
};

// The table's text. A line is blank, a comment from "#" to its end, or words
// before such a comment: "case 0402" opens a case, and each of its figures is
// a name and one decimal number (as an option reads it):
//   inductor_q_at_1ghz, inductor_parallel_pf, capacitor_esl_nh, capacitor_esr_ohm.
// Every case is given once with all four figures once each, every figure
// finite and above 0; anything else is refused with its line.
PartsTableReading ParsePartsTable(std::string_view text);

// The same from a file (ReadWholeFile, at most MaximumPartsTableBytes).
PartsTableReading ReadPartsTableFile(const std::filesystem::path& file);

// The table the program ships: share/zembro beside the folder of the running
// program (bin/, or a folder of the build folder).
std::filesystem::path InstalledPartsTable();

// The impedances, ohm, of the parts at frequencyGHz (above 0).
std::complex<double> InductorImpedance(double nanohenry, const InductorParasitics& p, double frequencyGHz);
std::complex<double> CapacitorImpedance(double picofarad, const CapacitorParasitics& p, double frequencyGHz);

// A measured part: its series impedance at the file's frequencies, rising.
// The file is the part in series between port 1 and port 2 of a fixture; with
// port 2 terminated in its reference resistance R2, port 1 sees the part's
// impedance plus R2, so the part's is Zin1 - R2 (for a series element this is
// the impedance that S21 gives, 2 R (1 - S21) / S21 at equal references).
struct MeasuredPart {
    char Kind = 'L';  // 'L' (Value in nH) or 'C' (pF)
    double Value = 0;
    std::filesystem::path File;
    std::vector<double> FrequenciesGHz;
    std::vector<std::complex<double>> Ohms;

    double LowestGHz() const { return FrequenciesGHz.front(); }
    double HighestGHz() const { return FrequenciesGHz.back(); }
    // The impedance at frequencyGHz, linear in its real and imaginary parts
    // between the two neighbouring frequencies of the file; nothing outside
    // the file's frequencies, where no measurement says what the part does.
    std::optional<std::complex<double>> ImpedanceAt(double frequencyGHz) const;
};

// The parts measured, from one folder. A file's name gives its part:
// "L_" or "C_", the value as a decimal number, its unit "nH" or "pF", and the
// extension ".s2p" (any case), e.g. L_3.3nH.s2p, C_10pF.s2p, C_0.5pF.s2p.
// Other files of the folder are not parts and are left alone.
struct MeasuredParts {
    std::filesystem::path Folder;
    std::vector<MeasuredPart> Parts;  // by kind, then value

    // The kinds the folder measures: a kind with at least one file.
    bool Measures(char kind) const;
    // The part of that kind and value (within 1e-9 of it, what a decimal's
    // reading rounds), or nothing.
    const MeasuredPart* Find(char kind, double value) const;
    // The file name the rule gives a part, e.g. "L_3.3nH.s2p".
    static std::string FileNameOf(char kind, double value);
};

struct MeasuredPartsReading {
    MeasuredParts Parts;
    std::optional<std::string> Error;  // the file and its fault, a sentence
    bool Ok() const { return !Error; }
};

// Every part file of the folder, read and checked: two ports, a finite
// impedance at every frequency; no two files of one part; at least one part.
MeasuredPartsReading ReadMeasuredPartsFolder(const std::filesystem::path& folder);

// How the parts of a build are modelled beyond a constant Q: a kind that the
// folder measures by its files; otherwise, with a case, by the table's
// figures of that case; a kind neither models keeps its Q.
struct PartModels {
    std::optional<CaseSize> Case;
    PartsTable Table;
    std::optional<MeasuredParts> Measured;
    // Choose the standard values (and the inductors' case) that match best with the parasitics.
    bool Recentre = false;

    bool Any() const { return Case.has_value() || Measured.has_value(); }
};

}  // namespace zembro
