#pragma once

// The Build window's two charts: how the Monte Carlo samples' worst in-band
// return loss spreads about the limit, and how much each element's value
// moves it.

#include <qcustomplot.h>

#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "analysis/build/build_analysis.h"

namespace zembro::ui {

// Samples counted in bins of one width, the limit on a bin edge, so that
// every bin lies wholly below the limit or wholly at or above it: bin k
// holds the samples from First + k Width up to the next edge. A sample
// exactly at the limit goes to the first bin at or above it, as it meets the
// limit; one with an infinite return loss (a perfect match) to the last bin.
struct ReturnLossBins {
    double First = 0;            // dB, the lower edge of bin 0
    double Width = 1;            // dB
    std::size_t BelowLimit = 0;  // the bins below the limit come first
    std::vector<std::size_t> Counts;
};
// About `bins` bins of a readable width (1, 2 or 5 times a power of ten dB)
// over the samples and the limit.
ReturnLossBins BinReturnLoss(std::span<const double> worstReturnLossDb, double limitDb, int bins = 30);

// Lays a chart out for the window: a title above the axes, the legend below.
void PrepareBuildChart(QCustomPlot& chart);

// The histogram of a Monte Carlo analysis with the limit as a vertical line
// and the yield above it, of the samples done where it was cancelled; with
// no result or none done, message across the chart.
void ShowReturnLossHistogram(QCustomPlot& chart, const MonteCarloResult* result, double limitDb,
                             const QString& message);

// The samples a yield is of: "20000 samples", or for a cancelled analysis
// "the 415680 samples done (cancelled, of 1000000)".
QString SamplesText(const MonteCarloResult& result);
// "Yield 93.20 % of " and the samples.
QString YieldHeading(const MonteCarloResult& result);

// A chart of the last run while a new one runs: its title marked as the
// previous run's and its bars faded, until the new run's results replace it.
inline const QString PreviousRunMark = "Previous run: ";
void MarkPreviousRun(QCustomPlot& chart);

// The sensitivities of the built ladder as a bar per element, the most
// negative (the part that must be the tight one) in its own colour; with no
// analysis, message across the chart.
void ShowSensitivities(QCustomPlot& chart, const BuildAnalysis* analysis, const QString& message);

// The element that must be the tightest part: the one whose sensitivity is
// the most negative, or nothing where no element loses return loss.
std::optional<ElementSensitivity> TightestElement(const std::vector<ElementSensitivity>& sensitivities);

// An element's short name: its kind and position, "L1", "C2", ...
QString ElementName(const BuiltElement& element);

}  // namespace zembro::ui
