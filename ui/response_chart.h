#pragma once

#include <qcustomplot.h>

#include <QPen>
#include <QSet>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

namespace zembro::ui {

// Ticks at steps of 1, 2 or 5 times a power of ten, at 0 where the axis
// crosses it, and at both ends of the axis, so that a reader sees where the
// scale starts and stops.
class EndTicker : public QCPAxisTicker {
public:
    // A step the ticks keep while it gives at most a dozen of them (45 degrees
    // of phase); 0 for a readable step of the range.
    void SetPreferredStep(double step) { preferredStep_ = step; }
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

protected:
    double getTickStep(const QCPRange& range) override;

private:
    double preferredStep_ = 0;
};

// A logarithmic axis: a tick at each decade (or at 1, 2 and 5 of each decade
// over a short range) and at both ends.
class EndLogTicker : public QCPAxisTickerLog {
public:
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    EndTicker withinDecade_;  // less than a decade is read as on a linear axis
};

// Lays the legend's entries out in as many columns as the chart's width holds.
// (for a picture, of that width). Laid out for the chart itself, a change in
// the legend's rows tells the chart's layout that its least height changed.
void FitLegendColumns(QCustomPlot& chart, int width = -1);
// The height the legend takes in its row below the plot, as it stands; 0
// while it is hidden.
int LegendRowHeight(const QCustomPlot& chart);

// A tick's label: the shortest of six significant digits, "0" for a tick at
// rounding distance from 0.
QString TickLabel(double tick, double step);
// An axis end's label: to the decimals of a tenth of the tick step.
QString EndLabel(double end, double step);

// A legend entry with a line sample (and a symbol) for what is not one of the
// chart's plottables: a reference line, the band edges, the marks of curves
// beyond the scale.
class LineLegendItem : public QCPAbstractLegendItem {
public:
    LineLegendItem(QCPLegend* legend, const QString& name, const QPen& pen,
                   const QCPScatterStyle& symbol = QCPScatterStyle());
    QString Name() const { return name_; }

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QString name_;
    QPen pen_;
    QCPScatterStyle symbol_;
};

// The legend entry of a chart's curve: its line sample drawn within the
// icon (the library's own entries draw theirs past it and count on clipping,
// which an SVG picture does not do, so that the sample ran into the text).
class CurveLegendItem : public QCPPlottableLegendItem {
public:
    CurveLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable) : QCPPlottableLegendItem(legend, plottable) {}

protected:
    void draw(QCPPainter* painter) override;
};

// One curve over the sweep. A value that is not finite has no point: +inf
// counts as beyond the top of any scale (a ladder that passes nothing), NaN
// as a gap.
struct ChartCurve {
    QString Name;
    QPen Pen;
    std::vector<double> Values;
    // The curve's own frequencies (GHz), one per value, where it is not taken
    // over the chart's sweep: a measured load's file frequencies. Empty: the sweep's.
    std::vector<double> FrequenciesGHz{};
};

// A horizontal reference line, such as the designed ripple.
struct ChartLine {
    QString Name;
    QPen Pen;
    double Value = 0;
};

// What the chart shows against frequency.
struct ChartContent {
    std::vector<double> FrequenciesGHz;
    std::vector<ChartCurve> Curves;
    std::vector<ChartLine> References;
    double LowerEdgeGHz = 0;
    double UpperEdgeGHz = 0;
    QString ValueLabel;              // the value axis, with its unit
    std::optional<double> Anchor;    // a value the whole view's scale always holds: 0 dB, VSWR 1
    double Ceiling = std::numeric_limits<double>::infinity();  // the whole view's scale stops here at most
    std::optional<QCPRange> WholeScale;  // the whole view's scale when fixed: +-180 degrees of phase
    double ValueStep = 0;            // the value ticks' step where it suits: 45 degrees of phase
    double WrapSpan = 0;             // a value that wraps, as phase over 360 degrees: no line across a wrap
    bool LogFrequency = false;
    QString Message;                 // across the chart when it has no curves
};

// A chart of curves against frequency in GHz: the band highlighted between
// its edges, reference lines, a legend with line samples below the axes,
// marks where a curve leaves the scale, markers the user places. The wheel
// zooms, dragging a box zooms into it, dragging with Shift pans, a double
// click shows the whole sweep; a click reports its frequency.
class ResponseChart : public QCustomPlot {
    Q_OBJECT

public:
    explicit ResponseChart(QWidget* parent = nullptr);

    // As tall as the axes, a plot to read and the legend's rows below them need.
    QSize minimumSizeHint() const override;

    // Draws the content; keepFrequencies keeps the frequency range the user
    // zoomed to (the value scale is fitted to what it shows).
    void SetContent(ChartContent content, bool keepFrequencies = false);
    const ChartContent& Content() const { return content_; }
    // The whole sweep, and the value scale over it (at most its ceiling).
    void ShowWhole();
    // The band and a little either side, the value scale fitted to the
    // curves and references inside it, so that the ripple fills the chart.
    void ShowBand();
    // Vertical lines and labels M1, M2, ... (or the numbers given, one per
    // frequency) at the frequencies, and a point on each curve.
    void SetMarkers(const std::vector<double>& frequenciesGHz, const std::vector<int>& numbers = {});
    // The marker labels as placed: each with its frequency.
    const std::vector<std::pair<QCPItemText*, double>>& MarkerLabels() const { return markerLabels_; }

    // The graph of curve i, as drawn.
    QCPGraph* CurveGraph(std::size_t i) const { return curves_.at(i); }
    // Whether curve i shows; a click on its legend entry hides it or shows it
    // again, the entry greyed while it is hidden. A curve hidden stays so
    // over new content with a curve of its name.
    bool CurveShown(std::size_t i) const;
    void SetCurveShown(std::size_t i, bool shown);
    // The marks of the curves beyond the scale as it stands: frequency and
    // whether above (true) or below.
    std::vector<std::pair<double, bool>> BeyondScaleMarks() const;
    // The legend's entries, in order.
    QStringList LegendNames() const;

signals:
    void PointerAt(double frequencyGHz);
    void Clicked(double frequencyGHz);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCPRange FittedValues(double fromGHz, double toGHz, bool whole) const;
    // The frequencies of a curve's values: its own, or the sweep's.
    const std::vector<double>& KeysOf(const ChartCurve& curve) const;
    void MarkBeyondScale();
    void StackMarkerLabels();
    void ShowCurve(std::size_t i, bool shown);

    ChartContent content_;
    std::vector<QCPGraph*> curves_;
    std::vector<QCPGraph*> beyond_;
    QCPItemText* message_ = nullptr;
    LineLegendItem* beyondEntry_ = nullptr;  // in the legend while a curve leaves the scale
    QList<QCPAbstractItem*> markerItems_;
    std::vector<std::pair<QCPItemText*, double>> markerLabels_;
    QPoint pressedAt_;
    QSet<QString> hidden_;  // the names of the curves the user hid
};

// A grey note in the middle of an empty chart, owned by the chart.
QCPItemText* AddChartMessage(QCustomPlot& chart, const QString& text);

// The chart as a picture of the format "png", "svg" or "pdf", at the chart's
// size on screen (width by height when given), to be written whole; empty
// when it could not be drawn or the format is none of them.
// A title, when given, heads the picture.
QByteArray ChartPicture(QCustomPlot& chart, const QString& format, QSize size = {}, const QString& title = {});

}  // namespace zembro::ui
