#pragma once

// What every export of the analysis shares in writing its numbers: each
// number checked as it is written (an export that would hold one that is not
// finite is refused), element values scaled to SI units without a rounding,
// and the ranges of double precision an analysis over a sweep needs. For the
// export modules only; their callers use analysis/exports.h.

#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <system_error>

#include "analysis/network/exports.h"
#include "analysis/network/network_analysis.h"

namespace zembro::export_detail {

// Appends the shortest decimal text that reads back as value, ExactNumber's
// digits, to text: straight from the conversion, with no string of its own.
inline void AppendExactNumber(std::string& text, double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) {
        text += '0';
        return;
    }
    text.append(buffer, end);
}

// The numbers of one export as text, each checked on its way.
class ExportNumbers {
public:
    // Appends value's digits to text, checked as operator() checks them.
    void Append(std::string& text, double value) {
        finite_ = finite_ && std::isfinite(value);
        AppendExactNumber(text, value);
    }

    std::string operator()(double value) {
        finite_ = finite_ && std::isfinite(value);
        return ExactNumber(value);
    }

    // value x 10^decimalExponent as text, scaled in the decimal exponent so
    // that no rounding is added: the shortest digits of value with their
    // exponent moved.
    std::string Scaled(double value, int decimalExponent) {
        const std::string text = (*this)(value);
        if (!std::isfinite(value)) return text;
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        if (ec != std::errc{}) return text;
        const std::string digits(buffer, end);
        const std::size_t e = digits.find('e');
        const int exponent = std::stoi(digits.substr(e + 1)) + decimalExponent;
        return digits.substr(0, e) + "e" + std::to_string(exponent);
    }

    bool AllFinite() const { return finite_; }

private:
    bool finite_ = true;
};

// The text, or the refusal of an export that met a number that is not finite.
inline ExportText Finish(std::string text, const ExportNumbers& numbers) {
    if (!numbers.AllFinite()) return {"", ExportRefusal::ResponseBeyondRange};
    return {std::move(text), ExportRefusal::None};
}

// What the analysis of a ladder over a sweep needs of double precision, in
// the order a message names it: frequencies above 0 whose radians per second
// are finite, and each element in henry or farad a normal double (neither 0
// nor so small that it lost its digits). The chain matrices hold no more than
// products of these; a figure that still overflows refuses the export later.
inline ExportRefusal AnalysisRange(const Network& network, std::span<const double> sweepGHz) {
    for (double f : sweepGHz) {
        if (!std::isfinite(AngularFrequency(f)) || !(f > 0)) return ExportRefusal::FrequenciesBeyondRange;
    }
    for (const Branch& b : network.Branches) {
        const double si = SiValue(b);
        if (!std::isnormal(si) || si < 0) return ExportRefusal::ElementsBeyondRange;
    }
    return ExportRefusal::None;
}

// The decimal exponent that takes an element value in nH or pF to henry or farad.
inline int SiExponent(char kind) { return kind == 'L' ? -9 : -12; }

// The terminated ladder's figures divide by the product of the terminations.
inline ExportRefusal TerminationRange(const Network& network) {
    const double product = network.SourceOhms * network.LoadOhms;
    if (!std::isnormal(product) || !std::isfinite(4 * product)) return ExportRefusal::TerminationsBeyondRange;
    return ExportRefusal::None;
}

}  // namespace zembro::export_detail
