#include "analysis/build/part_models.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/option_numbers.h"
#include "core/units.h"
#include "io/touchstone_reader.h"
#include "io/whole_file.h"

namespace zembro {

namespace {

using Complex = std::complex<double>;

// The figures of a case by their names in the file, and where each goes.
double* FigureIn(CaseParasitics& c, std::size_t figure) {
    switch (figure) {
        case 0: return &c.Inductor.QAt1GHz;
        case 1: return &c.Inductor.ParallelPf;
        case 2: return &c.Capacitor.EslNh;
        default: return &c.Capacitor.EsrOhms;
    }
}
constexpr const char* FigureNames[] = {"inductor_q_at_1ghz", "inductor_parallel_pf", "capacitor_esl_nh",
                                       "capacitor_esr_ohm"};
constexpr std::size_t FigureCount = std::size(FigureNames);

// The words of a line before its comment, split at blanks.
std::vector<std::string_view> WordsOf(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view word) {
    std::string text = "\"";
    for (char c : word) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return text + "\"";
}

// One case being read: where it opened and which figures it has.
struct OpenCase {
    CaseSize Size{};
    int Line = 0;
    std::array<bool, FigureCount> Given{};
};

std::optional<PartsTableError> MissingFigure(const OpenCase& c) {
    for (std::size_t f = 0; f < FigureCount; ++f) {
        if (!c.Given[f]) {
            return PartsTableError{c.Line, "case " + std::string(ToText(CaseSizeNames, c.Size)) + " has no " +
                                               FigureNames[f]};
        }
    }
    return std::nullopt;
}

PartsTableReading Refused(int line, std::string message) {
    PartsTableReading reading;
    reading.Error = PartsTableError{line, std::move(message)};
    return reading;
}

}  // namespace

std::string PartsTableError::Text() const {
    return Line > 0 ? "line " + std::to_string(Line) + ": " + Message : Message;
}

PartsTableReading ParsePartsTable(std::string_view text) {
    PartsTableReading reading;
    std::array<bool, std::size(AllCaseSizes)> seen{};
    std::optional<OpenCase> open;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = WordsOf(line);
        if (words.empty()) continue;
        if (words[0] == "case") {
            if (words.size() != 2) return Refused(lineNumber, "\"case\" takes one case size: 0201, 0402 or 0603");
            const std::optional<CaseSize> size = FromText(CaseSizeNames, words[1]);
            if (!size) return Refused(lineNumber, Quoted(words[1]) + " is not a case size: 0201, 0402 or 0603");
            if (seen[static_cast<std::size_t>(*size)]) {
                return Refused(lineNumber, "case " + std::string(words[1]) + " is given twice");
            }
            if (open) {
                if (auto missing = MissingFigure(*open)) return Refused(missing->Line, missing->Message);
            }
            seen[static_cast<std::size_t>(*size)] = true;
            open = OpenCase{*size, lineNumber, {}};
            continue;
        }
        const auto name = std::find_if(std::begin(FigureNames), std::end(FigureNames),
                                       [&](const char* n) { return words[0] == n; });
        if (name == std::end(FigureNames)) return Refused(lineNumber, Quoted(words[0]) + " is no figure of a part");
        if (!open) return Refused(lineNumber, std::string(*name) + " comes before any \"case\"");
        if (words.size() != 2) return Refused(lineNumber, std::string(*name) + " takes one number");
        const std::size_t figure = static_cast<std::size_t>(name - std::begin(FigureNames));
        if (open->Given[figure]) {
            return Refused(lineNumber, std::string(*name) + " is given twice in case " +
                                           std::string(ToText(CaseSizeNames, open->Size)));
        }
        const std::optional<double> value = ReadOptionNumber(words[1]);
        if (!value) return Refused(lineNumber, Quoted(words[1]) + " is not a decimal number");
        if (!(*value > 0) || !std::isfinite(*value)) {
            return Refused(lineNumber, std::string(*name) + " must be a finite number above 0");
        }
        *FigureIn(reading.Table.For(open->Size), figure) = *value;
        open->Given[figure] = true;
    }
    if (open) {
        if (auto missing = MissingFigure(*open)) return Refused(missing->Line, missing->Message);
    }
    for (CaseSize size : AllCaseSizes) {
        if (!seen[static_cast<std::size_t>(size)]) {
            return Refused(0, "the table has no case " + std::string(ToText(CaseSizeNames, size)));
        }
    }
    return reading;
}

std::filesystem::path InstalledPartsTable() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "share" / "zembro" / PartsTableFileName;
}

PartsTableReading ReadPartsTableFile(const std::filesystem::path& file) {
    const WholeFileReading whole = ReadWholeFile(file, MaximumPartsTableBytes);
    if (!whole.Read()) {
        switch (whole.Fault) {
            case ReadFault::NotARegularFile:
                return Refused(0, "it is " + FileKindText(whole.Kind) + ", not a table of parts");
            case ReadFault::TooLarge:
                return Refused(0, "the file is larger than a table of parts may be (1 MiB)");
            default:
                return Refused(0, std::string("the file cannot be read (") + std::strerror(whole.Error) + ")");
        }
    }
    return ParsePartsTable(whole.Text);
}

Complex InductorImpedance(double nanohenry, const InductorParasitics& p, double frequencyGHz) {
    const double omega = 2 * Pi * frequencyGHz * units::HzPerGhz;
    const double omega1 = 2 * Pi * units::HzPerGhz;
    const double l = nanohenry * units::HenryPerNanohenry;
    const double r = omega1 * l / p.QAt1GHz * std::sqrt(frequencyGHz);
    const Complex winding{r, omega * l};
    const Complex across{0, omega * p.ParallelPf * units::FaradPerPicofarad};
    return winding / (1.0 + winding * across);
}

Complex CapacitorImpedance(double picofarad, const CapacitorParasitics& p, double frequencyGHz) {
    const double omega = 2 * Pi * frequencyGHz * units::HzPerGhz;
    const double c = picofarad * units::FaradPerPicofarad;
    return {p.EsrOhms, omega * p.EslNh * units::HenryPerNanohenry - 1 / (omega * c)};
}

std::optional<Complex> MeasuredPart::ImpedanceAt(double f) const {
    if (FrequenciesGHz.empty() || !(f >= FrequenciesGHz.front() && f <= FrequenciesGHz.back())) return std::nullopt;
    const auto upper = std::lower_bound(FrequenciesGHz.begin(), FrequenciesGHz.end(), f);
    const std::size_t k = static_cast<std::size_t>(upper - FrequenciesGHz.begin());
    if (FrequenciesGHz[k] == f) return Ohms[k];
    const double f0 = FrequenciesGHz[k - 1];
    const double f1 = FrequenciesGHz[k];
    const double t = (f - f0) / (f1 - f0);
    const Complex z0 = Ohms[k - 1];
    const Complex z1 = Ohms[k];
    return Complex{z0.real() + t * (z1.real() - z0.real()), z0.imag() + t * (z1.imag() - z0.imag())};
}

bool MeasuredParts::Measures(char kind) const {
    return std::any_of(Parts.begin(), Parts.end(), [kind](const MeasuredPart& p) { return p.Kind == kind; });
}

const MeasuredPart* MeasuredParts::Find(char kind, double value) const {
    for (const MeasuredPart& p : Parts) {
        if (p.Kind == kind && std::abs(p.Value - value) <= 1e-9 * value) return &p;
    }
    return nullptr;
}

std::string MeasuredParts::FileNameOf(char kind, double value) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    const std::string number = error == std::errc{} ? std::string(digits, end) : std::string("?");
    return std::string(1, kind) + "_" + number + (kind == 'L' ? "nH" : "pF") + ".s2p";
}

namespace {

// The part that a file name names, or nothing for a file that is no part.
std::optional<MeasuredPart> PartNamed(const std::string& name) {
    if (name.size() < 2 + 1 + 2 + 4 || (name[0] != 'L' && name[0] != 'C') || name[1] != '_') return std::nullopt;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    if (extension != ".s2p") return std::nullopt;
    const char kind = name[0];
    const std::string unit = kind == 'L' ? "nH" : "pF";
    const std::string stem = name.substr(2, name.size() - 2 - 4);
    if (stem.size() <= unit.size() || stem.compare(stem.size() - unit.size(), unit.size(), unit) != 0) {
        return std::nullopt;
    }
    const std::string number = stem.substr(0, stem.size() - unit.size());
    if (number.find_first_of(" \t") != std::string::npos) return std::nullopt;
    const std::optional<double> value = ReadOptionNumber(number);
    if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
    MeasuredPart part;
    part.Kind = kind;
    part.Value = *value;
    return part;
}

}  // namespace

MeasuredPartsReading ReadMeasuredPartsFolder(const std::filesystem::path& folder) {
    MeasuredPartsReading reading;
    reading.Parts.Folder = folder;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        reading.Error = folder.string() + ": no folder of measured parts";
        return reading;
    }
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        files.push_back(it->path());
    }
    if (error) {
        reading.Error = folder.string() + ": the folder cannot be read (" + error.message() + ")";
        return reading;
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::optional<MeasuredPart> part = PartNamed(file.filename().string());
        if (!part) continue;
        const LoadReading load = ReadTouchstoneFile(file, 1);
        const std::string where = file.string() + ": ";
        if (!load.Ok()) {
            reading.Error = where + load.Error->Text();
            return reading;
        }
        if (load.Load.Options.Ports != 2) {
            reading.Error = where + "a part is measured in series between two ports, not " +
                            std::to_string(load.Load.Options.Ports);
            return reading;
        }
        const double r2 = load.Load.Options.ReferenceOhms[1];
        for (const LoadSample& s : load.Load.Samples) {
            if (!std::isfinite(s.ImpedanceOhms.real()) || !std::isfinite(s.ImpedanceOhms.imag())) {
                reading.Error = where + "line " + std::to_string(s.Line) + ": the part has no finite impedance there";
                return reading;
            }
            part->FrequenciesGHz.push_back(s.FrequencyGHz);
            part->Ohms.push_back(s.ImpedanceOhms - r2);
        }
        if (part->FrequenciesGHz.empty()) {
            reading.Error = where + "the file holds no frequency";
            return reading;
        }
        if (const MeasuredPart* same = reading.Parts.Find(part->Kind, part->Value)) {
            reading.Error = where + "the same part as " + same->File.filename().string();
            return reading;
        }
        part->File = file;
        reading.Parts.Parts.push_back(std::move(*part));
    }
    if (reading.Parts.Parts.empty()) {
        reading.Error = folder.string() + ": no measured part (files named as L_3.3nH.s2p or C_10pF.s2p)";
        return reading;
    }
    std::stable_sort(reading.Parts.Parts.begin(), reading.Parts.Parts.end(),
                     [](const MeasuredPart& a, const MeasuredPart& b) {
                         return a.Kind != b.Kind ? a.Kind < b.Kind : a.Value < b.Value;
                     });
    return reading;
}

}  // namespace zembro
