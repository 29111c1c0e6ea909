#include "ui/build_charts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "ui/look.h"
#include "ui/response_chart.h"

namespace zembro::ui {

namespace {

const QColor MeetsColour(60, 160, 60);
const QColor BelowColour(210, 60, 50);
const QColor SensitivityColour(70, 110, 190);
const QColor TightestColour(210, 60, 50);
const QColor LimitColour(0, 0, 0);

// 1, 2 or 5 times a power of ten, the first at least span / count.
double ReadableWidth(double span, int count) {
    const double raw = span / std::max(count, 1);
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

// Clears what an earlier content left: plottables, items, the legend and a title.
void ClearChart(QCustomPlot& chart) {
    chart.clearPlottables();
    chart.clearItems();
    chart.legend->clearItems();
    chart.legend->setVisible(false);
}

void ShowMessage(QCustomPlot& chart, const QString& message) {
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) axis->setTickLabels(false);
    chart.xAxis->setRange(0, 1);
    chart.yAxis->setRange(0, 1);
    // A long message on two lines, broken at the blank nearest its middle,
    // so that the chart of a narrow window shows it whole.
    QString shown = message;
    constexpr qsizetype LongestLine = 30;
    if (message.size() > LongestLine && !message.contains('\n')) {
        const int middle = static_cast<int>(message.size()) / 2;
        const int before = static_cast<int>(message.lastIndexOf(' ', middle));
        const int after = static_cast<int>(message.indexOf(' ', middle));
        const int at = before < 0 ? after : after < 0 ? before : (middle - before <= after - middle ? before : after);
        if (at > 0) shown[at] = '\n';
    }
    AddChartMessage(chart, shown);
    chart.replot();
}

QCPTextElement* Title(QCustomPlot& chart) { return qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0)); }

}  // namespace

void PrepareBuildChart(QCustomPlot& chart) {
    // Two side by side fit the Build window in the room beside the layout's windows.
    chart.setMinimumSize(200, 200);
    // A title above the axes, the legend in a row of its own below them.
    chart.plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(&chart, "", chart.font());
    chart.plotLayout()->addElement(0, 0, title);
    chart.plotLayout()->addElement(2, 0, chart.legend);
    chart.plotLayout()->setRowStretchFactor(0, 0.001);
    chart.plotLayout()->setRowStretchFactor(2, 0.001);
    chart.legend->setBorderPen(Qt::NoPen);
    chart.legend->setMargins(QMargins(4, 0, 4, 2));
    chart.legend->setColumnSpacing(12);
    chart.legend->setIconSize(20, 10);
    chart.legend->setMaximumSize(100000, QWIDGETSIZE_MAX);
    chart.legend->setVisible(false);
    chart.axisRect()->setupFullAxesBox(true);
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
        axis->grid()->setPen(QPen(QColor(215, 215, 215), 0, Qt::SolidLine));
        axis->grid()->setSubGridVisible(false);
    }
    for (QCPAxis* axis : {chart.xAxis2, chart.yAxis2}) axis->setTicks(false);
}

QString ElementName(const BuiltElement& element) {
    return QString("%1%2").arg(QChar(element.Kind)).arg(element.Position);
}

std::optional<ElementSensitivity> TightestElement(const std::vector<ElementSensitivity>& sensitivities) {
    std::optional<ElementSensitivity> tightest;
    for (const ElementSensitivity& s : sensitivities) {
        if (s.DbPerPercent < 0 && (!tightest || s.DbPerPercent < tightest->DbPerPercent)) tightest = s;
    }
    return tightest;
}

ReturnLossBins BinReturnLoss(std::span<const double> samples, double limit, int bins) {
    double low = limit, high = limit;
    for (double s : samples) {
        if (!std::isfinite(s)) continue;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    ReturnLossBins result;
    result.Width = ReadableWidth(high - low, bins);
    const double w = result.Width;
    // The edges counted from the limit, so that it is one of them.
    result.BelowLimit = static_cast<std::size_t>(std::ceil((limit - low) / w - 1e-9));
    const std::size_t above = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor((high - limit) / w)) + 1);
    result.First = limit - static_cast<double>(result.BelowLimit) * w;
    result.Counts.assign(result.BelowLimit + above, 0);
    const auto last = static_cast<long long>(result.Counts.size()) - 1;
    for (double s : samples) {
        if (std::isnan(s)) continue;
        long long k = 0;
        if (s >= limit) {
            // At or above the limit: bin 0, 1, ... from it; infinity to the last.
            k = std::isfinite(s) ? static_cast<long long>(std::floor((s - limit) / w)) : last;
        } else {
            // Below it: never the bin that starts at the limit, however close.
            k = std::min(-1LL, static_cast<long long>(std::floor((s - limit) / w)));
        }
        k += static_cast<long long>(result.BelowLimit);
        result.Counts[static_cast<std::size_t>(std::clamp(k, 0LL, last))]++;
    }
    return result;
}

QString SamplesText(const MonteCarloResult& result) {
    if (!result.Cancelled) return QString("%1 samples").arg(result.Samples);
    return QString("the %1 samples done (cancelled, of %2)").arg(result.SamplesDone).arg(result.Samples);
}

QString YieldHeading(const MonteCarloResult& result) {
    return QString("Yield %1 % of %2").arg(100 * result.Yield, 0, 'f', 2).arg(SamplesText(result));
}

void MarkPreviousRun(QCustomPlot& chart) {
    QCPTextElement* title = Title(chart);
    if (title == nullptr) return;
    const QString text = title->text();
    if (!text.isEmpty() && !text.startsWith(PreviousRunMark)) title->setText(PreviousRunMark + text);
    title->setTextColor(MidGrey);
    for (int i = 0; i < chart.plottableCount(); ++i) {
        QCPAbstractPlottable* p = chart.plottable(i);
        QColor fill = p->brush().color();
        fill.setAlpha(90);
        p->setBrush(fill);
    }
    chart.replot();
}

void ShowReturnLossHistogram(QCustomPlot& chart, const MonteCarloResult* result, double limit, const QString& message) {
    ClearChart(chart);
    QCPTextElement* title = Title(chart);
    title->setTextColor(Qt::black);
    chart.xAxis->setLabel("Worst in-band return loss (dB)");
    chart.yAxis->setLabel("Samples");
    if (result == nullptr || result->WorstReturnLossDb.empty()) {
        title->setText("");
        ShowMessage(chart, message);
        return;
    }
    // The samples with finite figures: the others have no place on the axis.
    std::vector<double> finite;
    for (std::size_t k = 0; k < result->WorstReturnLossDb.size(); ++k) {
        if (FiniteSample(result->WorstReturnLossDb[k], result->MaxInsertionLossDb[k])) {
            finite.push_back(result->WorstReturnLossDb[k]);
        }
    }
    if (finite.empty()) {
        title->setText(YieldHeading(*result));
        ShowMessage(chart, "No sample has a finite figure");
        return;
    }
    const ReturnLossBins bins = BinReturnLoss(finite, limit);
    QVector<double> meetsKeys, meetsCounts, belowKeys, belowCounts;
    double most = 0;
    for (std::size_t k = 0; k < bins.Counts.size(); ++k) {
        const double centre = bins.First + (static_cast<double>(k) + 0.5) * bins.Width;
        const double count = static_cast<double>(bins.Counts[k]);
        most = std::max(most, count);
        if (k < bins.BelowLimit) {
            belowKeys << centre;
            belowCounts << count;
        } else {
            meetsKeys << centre;
            meetsCounts << count;
        }
    }
    struct Set {
        const char* Name;
        QColor Colour;
        const QVector<double>* Keys;
        const QVector<double>* Counts;
    };
    for (const Set& set : {Set{"below limit", BelowColour, &belowKeys, &belowCounts},
                           Set{"meets limit", MeetsColour, &meetsKeys, &meetsCounts}}) {
        auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
        bars->setName(set.Name);
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(bins.Width);
        bars->setPen(QPen(set.Colour.darker(130), 0.8));
        bars->setBrush(set.Colour);
        bars->setData(*set.Keys, *set.Counts, true);
        if (set.Keys->isEmpty()) bars->removeFromLegend();
    }
    const QPen limitPen(LimitColour, 1.6, Qt::DashLine);
    auto* line = new QCPItemStraightLine(&chart);
    line->setObjectName("LimitLine");
    line->setPen(limitPen);
    line->point1->setCoords(limit, 0);
    line->point2->setCoords(limit, 1);
    chart.legend->addItem(new LineLegendItem(chart.legend, QString("limit %1 dB").arg(limit, 0, 'g', 6), limitPen));
    chart.legend->setVisible(true);
    FitLegendColumns(chart);

    QString heading = YieldHeading(*result);
    if (result->NonFiniteSamples > 0) {
        heading += QString(", %1 with no finite figure not shown").arg(result->NonFiniteSamples);
    }
    title->setText(heading);
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) axis->setTickLabels(true);
    const double end = bins.First + static_cast<double>(bins.Counts.size()) * bins.Width;
    chart.xAxis->setRange(bins.First - bins.Width / 2, end + bins.Width / 2);
    chart.yAxis->setRange(0, std::max(1.0, most * 1.08));
    chart.replot();
}

void ShowSensitivities(QCustomPlot& chart, const BuildAnalysis* analysis, const QString& message) {
    ClearChart(chart);
    QCPTextElement* title = Title(chart);
    title->setTextColor(Qt::black);
    chart.yAxis->setLabel("dB per %");
    chart.xAxis->setLabel("Element");
    if (analysis == nullptr || analysis->Sensitivity.empty()) {
        title->setText("");
        chart.xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        ShowMessage(chart, message);
        return;
    }
    title->setText("Worst return loss per % of each value");
    const std::optional<ElementSensitivity> tightest = TightestElement(analysis->Sensitivity);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    QVector<double> keys, values, tightKeys, tightValues;
    double low = 0, high = 0;
    for (const ElementSensitivity& s : analysis->Sensitivity) {
        const double key = static_cast<double>(s.Position);
        const BuiltElement* e =
            s.Position >= 1 && s.Position <= analysis->Elements.size() ? &analysis->Elements[s.Position - 1] : nullptr;
        ticker->addTick(key, e ? ElementName(*e) : QString::number(s.Position));
        const double v = std::isfinite(s.DbPerPercent) ? s.DbPerPercent : 0;
        low = std::min(low, v);
        high = std::max(high, v);
        if (tightest && s.Position == tightest->Position) {
            tightKeys << key;
            tightValues << v;
        } else {
            keys << key;
            values << v;
        }
    }
    chart.xAxis->setTicker(ticker);
    for (const auto& [name, colour, k, v] : {std::tuple{"", SensitivityColour, &keys, &values},
                                             std::tuple{"tightest", TightestColour, &tightKeys, &tightValues}}) {
        auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
        bars->setName(name);
        bars->setWidth(0.6);
        bars->setPen(QPen(colour.darker(130), 0.8));
        bars->setBrush(colour);
        bars->setData(*k, *v, true);
    }
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) axis->setTickLabels(true);
    chart.xAxis->setRange(0.4, static_cast<double>(analysis->Sensitivity.size()) + 0.6);
    const double pad = std::max(high - low, 1e-3) * 0.08;
    chart.yAxis->setRange(low < 0 ? low - pad : 0, high > 0 ? high + pad : pad);
    chart.replot();
}

}  // namespace zembro::ui
