#include "analysis/microstrip/substrate.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/option_numbers.h"

namespace zembro {

namespace {

bool NameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '+';
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) fields.push_back(line.substr(i, j - i));
        i = j;
    }
    return fields;
}

}  // namespace

std::optional<std::string> SubstrateProblem(const Substrate& s) {
    const auto finite = [](double x) { return std::isfinite(x); };
    if (!finite(s.RelativePermittivity) || !(s.RelativePermittivity >= 1)) {
        return "the relative permittivity must be a finite number of 1 or more";
    }
    if (!finite(s.HeightMm) || !(s.HeightMm > 0)) return "the height must be a finite number of mm above 0";
    if (!finite(s.CopperUm) || !(s.CopperUm >= 0) || !(s.CopperUm / 1000 < s.HeightMm)) {
        return "the copper thickness must be a finite number of um, 0 or more and below the height";
    }
    if (!finite(s.LossTangent) || !(s.LossTangent >= 0) || !(s.LossTangent < 1)) {
        return "the loss tangent must be at least 0 and below 1";
    }
    if (!finite(s.Conductivity) || !(s.Conductivity > 0)) {
        return "the conductivity must be a finite number of S/m above 0";
    }
    return std::nullopt;
}

LaminateReading ReadLaminates(std::string_view text) {
    LaminateReading reading;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        const std::string at = "line " + std::to_string(lineNumber) + ": ";
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        for (char c : line) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                reading.Problem = at + "a control character";
                reading.Laminates.clear();
                return reading;
            }
        }
        const std::vector<std::string_view> fields = Fields(line);
        if (!fields.empty()) {
            if (fields.size() != 6) {
                reading.Problem = at + "a laminate is a name and five numbers (er, h mm, t um, tan delta, "
                                       "sigma S/m), not " + std::to_string(fields.size()) + " fields";
                reading.Laminates.clear();
                return reading;
            }
            Laminate laminate{std::string(fields[0]), {}};
            if (!std::all_of(laminate.Name.begin(), laminate.Name.end(), NameCharacter)) {
                reading.Problem = at + "the name \"" + laminate.Name +
                                  "\" holds a character other than letters, digits, '-', '_', '.', '+'";
                reading.Laminates.clear();
                return reading;
            }
            double* targets[] = {&laminate.Substrate.RelativePermittivity, &laminate.Substrate.HeightMm,
                                 &laminate.Substrate.CopperUm, &laminate.Substrate.LossTangent,
                                 &laminate.Substrate.Conductivity};
            const char* names[] = {"relative permittivity", "height", "copper thickness", "loss tangent",
                                   "conductivity"};
            for (std::size_t k = 0; k < 5; ++k) {
                const std::optional<double> value = ReadOptionNumber(fields[k + 1]);
                if (!value) {
                    reading.Problem = at + "the " + names[k] + " \"" + std::string(fields[k + 1]) +
                                      "\" is not a decimal number";
                    reading.Laminates.clear();
                    return reading;
                }
                *targets[k] = *value + 0.0;
            }
            if (const std::optional<std::string> problem = SubstrateProblem(laminate.Substrate)) {
                reading.Problem = at + *problem;
                reading.Laminates.clear();
                return reading;
            }
            for (const Laminate& other : reading.Laminates) {
                if (other.Name == laminate.Name) {
                    reading.Problem = at + "the laminate " + laminate.Name + " is named twice";
                    reading.Laminates.clear();
                    return reading;
                }
            }
            reading.Laminates.push_back(std::move(laminate));
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return reading;
}

std::vector<Laminate> ShippedLaminates() {
    // A fault in the shipped file is a fault of the build, which its test
    // catches; it leaves no laminate.
    return ReadLaminates(ShippedLaminatesText()).Laminates;
}

std::optional<Substrate> ShippedLaminate(std::string_view name) {
    for (const Laminate& l : ShippedLaminates()) {
        if (l.Name == name) return l.Substrate;
    }
    return std::nullopt;
}

}  // namespace zembro
