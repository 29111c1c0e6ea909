#include "ui/response_text.h"

#include <cmath>

#include "core/units.h"
#include "report/design_report.h"

namespace zembro::ui {

namespace {

// A finite number with the given decimals; a huge one without them.
QString Number(double value, int decimals) {
    if (std::abs(value) >= 1e6) return QString::number(value, 'g', 6);
    return QString::number(value, 'f', decimals);
}

QString Trimmed(const std::string& text) { return QString::fromStdString(text).trimmed(); }

// A figure that is not a number: the analysis gave none.
QString NoFigure() { return "no figure"; }

// The bound or the design's largest reflection, and its VSWR.
QString ReflectionBoundText(const GainBandwidthBound& bound) {
    if (std::isnan(bound.Gamma) || std::isnan(bound.Vswr)) return NoFigure();
    if (!(bound.Gamma < 1) || !std::isfinite(bound.Vswr)) return "total reflection";
    // A bound far below what four decimals show, as a narrow band's, in three digits.
    const QString gamma = bound.Gamma > 0 && bound.Gamma < 1e-3 ? QString::number(bound.Gamma, 'g', 3)
                                                                : Number(bound.Gamma, 4);
    return QString("%1 (VSWR %2)").arg(gamma, VswrText(bound.Vswr));
}

}  // namespace

QString InsertionLossText(double db) {
    if (std::isnan(db)) return NoFigure();
    if (!std::isfinite(db)) return "no transmission";
    return Number(db, 4) + " dB";
}

QString ReturnLossText(double db) {
    if (std::isnan(db)) return NoFigure();
    if (!std::isfinite(db)) return "perfect match";
    return Number(db, 2) + " dB";
}

QString VswrText(double vswr) {
    if (std::isnan(vswr)) return NoFigure();
    if (!std::isfinite(vswr)) return "total reflection";
    return Number(vswr, 3) + ":1";
}

QString PhaseText(double degrees) { return Number(degrees, 2) + QString::fromUtf8("\u00B0"); }

QString GroupDelayText(double ns) { return Number(ns, 4) + " ns"; }

QString FrequencyText(double ghz) { return Number(ghz, 4) + " GHz"; }

QString ReflectionText(std::complex<double> gamma) {
    const double magnitude = std::abs(gamma);
    const double angle = magnitude > 0 ? std::arg(gamma) * 180 / Pi : 0;
    QString text = QString::fromUtf8("|\u0393| %1 \u2220 %2\u00B0, ").arg(Number(magnitude, 4), Number(angle, 1));
    const std::complex<double> denominator = 1.0 - gamma;
    if (std::abs(denominator) < 1e-12) return text + "an open circuit";
    const std::complex<double> z = (1.0 + gamma) / denominator;
    const QString sign = z.imag() < 0 ? QString::fromUtf8(" \u2212 j") : QString(" + j");
    return text + QString("z %1%2%3").arg(Number(z.real(), 3), sign, Number(std::abs(z.imag()), 3));
}

std::optional<QTooLargeAdvice> AdviceFor(const DesignSnapshot& d) {
    if (!d.Present || d.Result.Outcome != Outcome::DesiredQTooLarge) return std::nullopt;
    return AdviseOnQTooLarge(d.Request, d.Result.Inputs, d.State);
}

QString NoResponseText(const DesignSnapshot& d, const std::optional<QTooLargeAdvice>& advice) {
    if (d.SearchedOnly()) return SearchedOnlyText(d);
    if (!d.Present) return "Calculate a design to see its response.";
    QString status = Trimmed(OutcomeStatus(d.Result.Outcome, d.Result.Mode));
    if (status.isEmpty()) status = QString::fromUtf8(std::string(OutcomeName(d.Result.Outcome)).c_str());
    QString text = QString("The design stopped: %1. No ladder was listed, so there is no response.").arg(status);
    if (advice) text += " " + QString::fromStdString(QTooLargeAdviceText(*advice, d.Request, d.State));
    return text;
}

QString SearchedOnlyText(const DesignSnapshot& d) {
    const std::filesystem::path& file = d.Measured->LoadFile;
    const QString load = file.empty() ? QString("the typed load")
                                      : QString::fromStdString(file.filename().string());
    return QString("The last design matched %1 by the route search alone: no load model suits it, so no ladder was "
                   "calculated and there is no response here. Its network is in the Load window.")
        .arg(load);
}

QString LimitText(const DesignSnapshot& d) {
    if (!d.Present) return {};
    const std::optional<AbsorptionLimit> limit = ComputeAbsorptionLimit(d.Request, d.Result.Inputs, d.State, d.Result.Outcome);
    if (!limit) return {};
    QString text = "Gain-bandwidth limit for this load over the band: ";
    if (!(limit->Bound.Gamma < 1)) {
        text += "no lossless network matches it at all, every one reflects it totally";
    } else {
        text += "no lossless network keeps the largest in-band reflection below " + ReflectionBoundText(limit->Bound);
    }
    if (limit->Design) text += "; this design keeps it at " + ReflectionBoundText(*limit->Design);
    return text + ".";
}

}  // namespace zembro::ui
