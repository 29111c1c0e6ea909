#pragma once

// The Response window's words and numbers. A quantity with no finite value is
// said in words: a ladder that passes nothing, a perfect match, total
// reflection, a load that no lossless network can match.

#include <QString>
#include <complex>
#include <optional>

#include "analysis/network/absorption_limit.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

QString InsertionLossText(double db);    // "0.1161 dB", "no transmission", or "no figure" (not a number)
QString ReturnLossText(double db);       // "19.08 dB", "perfect match", or "no figure" (not a number)
QString VswrText(double vswr);           // "1.250:1", "total reflection", or "no figure"
QString PhaseText(double degrees);       // "-123.45°"
QString GroupDelayText(double ns);       // "0.2512 ns"
QString FrequencyText(double ghz);       // "2.9500 GHz"
// A reflection and the impedance it presents, normalised to its termination:
// "|Γ| 0.054 ∠ 35.2°, z 1.02 + j0.11"; an open circuit for total reflection at 0°.
QString ReflectionText(std::complex<double> gamma);

// The advice that a stopped automatic design carries: what its order absorbs
// and which order would absorb its load. Nothing for any other design.
std::optional<QTooLargeAdvice> AdviceFor(const DesignSnapshot& design);

// Why a design has no response to show: "Calculate a design to see its
// response" before the first Calculate; after one that stopped, its status
// text and, after "DESIRED Q IS TOO LARGE", the advice; after a measured
// load matched by the route search alone, SearchedOnlyText.
QString NoResponseText(const DesignSnapshot& design, const std::optional<QTooLargeAdvice>& advice);

// The last design a measured load's route search alone made (SearchedOnly):
// which load, why no ladder, and where its network is.
QString SearchedOnlyText(const DesignSnapshot& design);

// The gain-bandwidth limit beside an automatic design: the smallest in-band
// reflection any lossless network reaches with this load, and what the design
// reaches; empty for the other modes.
QString LimitText(const DesignSnapshot& design);

}  // namespace zembro::ui
