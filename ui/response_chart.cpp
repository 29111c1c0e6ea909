#include "ui/response_chart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace zembro::ui {

namespace {

// 1, 2 or 5 times a power of ten, the first at least span / count.
double ReadableStep(double span, int count) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

// The ticks of a linear axis: the given ones moved onto 0 or an end where
// rounding left them just beside it, those crowding an end dropped (0 never),
// and a tick at each end.
QVector<double> WithEnds(const QVector<double>& ticks, const QCPRange& range, double step) {
    const double near = step * 1e-6;
    QVector<double> result{range.lower};
    for (double t : ticks) {
        if (std::abs(t) < near) t = 0;
        if (t <= range.lower + near || t >= range.upper - near) continue;
        const bool crowding = t - range.lower < step / 2 || range.upper - t < step / 2;
        if (crowding && t != 0) continue;
        result << t;
    }
    result << range.upper;
    return result;
}

QVector<QString> Labels(const QVector<double>& ticks, double step) {
    QVector<QString> labels;
    for (int i = 0; i < ticks.size(); ++i) {
        const bool end = i == 0 || i == ticks.size() - 1;
        labels << (end ? EndLabel(ticks[i], step) : TickLabel(ticks[i], step));
    }
    return labels;
}

const QColor BandShade(232, 240, 255);
const QColor EdgeColour(70, 70, 160);
const QColor MarkerColour(128, 0, 128);
const QColor BeyondColour(90, 90, 90);
const QColor HiddenColour(170, 170, 170);  // the legend entry of a curve hidden


// The chart drawn into a picture of the format, at the size.
QByteArray DrawPicture(QCustomPlot& chart, const QString& kind, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (kind == "png") {
        if (!chart.toPixmap(size.width(), size.height()).save(&buffer, "PNG")) return {};
        return bytes;
    }
    QCPPainter painter;
    if (kind == "pdf") {
        // One page of the chart's size at the screen's resolution, drawn as
        // vectors: its fonts keep the sizes they have on the screen.
        QPdfWriter pdf(&buffer);
        pdf.setCreator("Zembro");
        pdf.setTitle("Zembro response");
        const int dpi = chart.logicalDpiX();
        pdf.setResolution(dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(size) * (72.0 / dpi), QPageSize::Point));
        if (!painter.begin(&pdf)) return {};
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        chart.toPainter(&painter, size.width(), size.height());
        painter.end();
        return bytes;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle("Zembro response");
    if (!painter.begin(&svg)) return {};
    chart.toPainter(&painter, size.width(), size.height());
    painter.end();
    return bytes;
}

}  // namespace

QString TickLabel(double tick, double step) {
    if (std::abs(tick) < std::abs(step) * 1e-6) return "0";
    return QString::number(tick, 'g', 6);
}

QString EndLabel(double end, double step) {
    if (!(step > 0) || !std::isfinite(step)) return TickLabel(end, step);
    // The decimals of a tenth of the step: an end where a zoom left it reads
    // "16.49" on a scale of steps of 0.5, not "16.4863".
    const int decimals = std::clamp(int(std::ceil(-std::log10(step / 10) - 1e-9)), 0, 12);
    const QString text = QString::number(end, 'f', decimals);
    const double rounded = text.toDouble();
    if (std::abs(rounded) < step * 1e-6) return "0";
    return QString::number(rounded, 'g', 12);
}

double EndTicker::getTickStep(const QCPRange& range) {
    if (preferredStep_ > 0 && range.size() / preferredStep_ <= 12 && range.size() / preferredStep_ >= 3) {
        return preferredStep_;
    }
    return ReadableStep(range.size(), std::max(mTickCount, 1));
}

void EndTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                         QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) {
    QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, nullptr);
    const double step = getTickStep(range);
    ticks = WithEnds(ticks, range, step);
    if (tickLabels) *tickLabels = Labels(ticks, step);
}

void EndLogTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                            QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) {
    if (!(range.lower > 0)) {
        withinDecade_.generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        return;
    }
    if (range.upper / range.lower < 10) {
        // Ticks of a linear step crowd towards the top of a logarithmic axis:
        // each kept a tenth of the axis's length clear of the last and of the top.
        withinDecade_.generate(range, locale, formatChar, precision, ticks, subTicks, nullptr);
        const double span = std::log10(range.upper / range.lower);
        QVector<double> kept{range.lower};
        for (double t : ticks) {
            if (t <= range.lower || t >= range.upper) continue;
            if (std::log10(t / kept.back()) >= 0.1 * span && std::log10(range.upper / t) >= 0.1 * span) kept << t;
        }
        kept << range.upper;
        ticks = kept;
        if (tickLabels) {
            tickLabels->clear();
            for (double t : ticks) *tickLabels << QString::number(t, 'g', 4);
        }
        return;
    }
    QCPAxisTickerLog::generate(range, locale, formatChar, precision, ticks, subTicks, nullptr);
    // The decades, less those within a fifth of a decade or a tenth of the
    // axis of an end (where their labels would run into the end's), and the ends.
    const double span = std::log10(range.upper / range.lower);
    const double clear = std::max(0.2, 0.1 * span);
    QVector<double> result{range.lower};
    for (double t : ticks) {
        const double fromLow = std::log10(t / range.lower);
        const double toHigh = std::log10(range.upper / t);
        if (fromLow > clear && toHigh > clear) result << t;
    }
    result << range.upper;
    ticks = result;
    if (tickLabels) {
        tickLabels->clear();
        for (double t : ticks) *tickLabels << QString::number(t, 'g', 4);
    }
}

void FitLegendColumns(QCustomPlot& chart, int width) {
    QCPLegend* legend = chart.legend;
    if (width < 0) width = chart.width();
    int widest = 1;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (QCPAbstractLegendItem* item = legend->item(i)) widest = std::max(widest, item->minimumOuterSizeHint().width());
    }
    const int room = width - legend->margins().left() - legend->margins().right();
    const int columns = std::max(1, (room + legend->columnSpacing()) / (widest + legend->columnSpacing()));
    if (columns != legend->wrap()) legend->setWrap(columns);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    // The chart's least height holds its legend: a legend of more rows than
    // before asks the window for room, so that no row falls below the chart.
    if (width == chart.width()) {
        const int rows = LegendRowHeight(chart);
        if (chart.property("zembroLegendHeight").toInt() != rows) {
            chart.setProperty("zembroLegendHeight", rows);
            chart.updateGeometry();
        }
    }
}

int LegendRowHeight(const QCustomPlot& chart) {
    if (!chart.legend->visible()) return 0;
    return chart.legend->minimumOuterSizeHint().height() + chart.plotLayout()->rowSpacing();
}

// ---- LineLegendItem

LineLegendItem::LineLegendItem(QCPLegend* legend, const QString& name, const QPen& pen, const QCPScatterStyle& symbol)
    : QCPAbstractLegendItem(legend), name_(name), pen_(pen), symbol_(symbol) {}

void LineLegendItem::draw(QCPPainter* painter) {
    painter->setFont(mFont);
    painter->setPen(QPen(mTextColor));
    const QSize icon = mParentLegend->iconSize();
    const QRect text = painter->fontMetrics().boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, name_);
    const int height = std::max(text.height(), icon.height());
    painter->drawText(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y(), text.width(), height,
                      Qt::TextDontClip, name_);
    const QRectF iconRect(mRect.topLeft(), icon);
    painter->save();
    painter->setClipRect(iconRect, Qt::IntersectClip);
    if (pen_.style() != Qt::NoPen) {
        QPen flat = pen_;
        flat.setCapStyle(Qt::FlatCap);
        painter->setPen(flat);
        const double y = iconRect.top() + iconRect.height() / 2;
        painter->drawLine(QLineF(iconRect.left(), y, iconRect.right(), y));
    }
    if (!symbol_.isNone()) {
        symbol_.applyTo(painter, pen_);
        symbol_.drawShape(painter, iconRect.center());
    }
    painter->restore();
}

void CurveLegendItem::draw(QCPPainter* painter) {
    if (!mPlottable) return;
    painter->setFont(getFont());
    painter->setPen(QPen(getTextColor()));
    const QSize icon = mParentLegend->iconSize();
    const QRect text = painter->fontMetrics().boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, mPlottable->name());
    painter->drawText(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y(), text.width(),
                      std::max(text.height(), icon.height()), Qt::TextDontClip, mPlottable->name());
    QPen pen = mPlottable->pen();
    pen.setCapStyle(Qt::FlatCap);
    painter->save();
    painter->setPen(pen);
    const double y = mRect.top() + icon.height() / 2.0;
    painter->drawLine(QLineF(mRect.left(), y, mRect.left() + icon.width(), y));
    painter->restore();
}

QSize LineLegendItem::minimumOuterSizeHint() const {
    const QSize icon = mParentLegend->iconSize();
    const QRect text = QFontMetrics(mFont).boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, name_);
    return {icon.width() + mParentLegend->iconTextPadding() + text.width() + mMargins.left() + mMargins.right(),
            std::max(text.height(), icon.height()) + mMargins.top() + mMargins.bottom()};
}

// ---- ResponseChart

namespace {

// The axes with their tick labels and title, and a plot still worth reading between them.
constexpr int PlotMinimumHeight = 170;

}  // namespace

ResponseChart::ResponseChart(QWidget* parent) : QCustomPlot(parent) {
    // The height is the hint's: it grows with the legend.
    setMinimumWidth(320);
    setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
    setSelectionRectMode(QCP::srmZoom);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setupFullAxesBox(true);
    xAxis->setLabel("Frequency (GHz)");
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTicker(QSharedPointer<EndTicker>::create());
        axis->grid()->setPen(QPen(QColor(215, 215, 215), 0, Qt::SolidLine));
        axis->grid()->setSubGridVisible(false);
    }
    xAxis2->setTicker(xAxis->ticker());
    yAxis2->setTicker(yAxis->ticker());
    // The legend in a row of its own below the axes, where it covers no curve.
    plotLayout()->addElement(1, 0, legend);
    plotLayout()->setRowStretchFactor(1, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(3);
    legend->setBorderPen(Qt::NoPen);
    // Room below each row for the descenders: drawn with the painter's font
    // metrics, which may exceed the ones the layout measures by a few pixels.
    legend->setMargins(QMargins(4, 0, 4, 6));
    legend->setRowSpacing(3);
    legend->setColumnSpacing(12);
    legend->setIconSize(28, 12);
    legend->setVisible(false);
    // However few its entries, the legend leaves the axes the chart's whole width.
    legend->setMaximumSize(100000, QWIDGETSIZE_MAX);
    setAutoAddPlottableToLegend(true);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { MarkBeyondScale(); });
    }
    connect(this, &QCustomPlot::beforeReplot, this, &ResponseChart::StackMarkerLabels);
    // A click on a curve's legend entry hides the curve, or shows it again.
    connect(this, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
        auto* entry = dynamic_cast<QCPPlottableLegendItem*>(item);
        if (entry == nullptr) return;
        for (std::size_t i = 0; i < curves_.size(); ++i) {
            if (entry->plottable() == curves_[i]) SetCurveShown(i, !curves_[i]->visible());
        }
    });
    addLayer("beneath", layer("main"), QCustomPlot::limBelow);
    // Room beside the axes for the end labels, which stand centred on the ends.
    const QFontMetrics metrics(font());
    axisRect()->setMinimumMargins(QMargins(0, metrics.height() / 2 + 4, metrics.horizontalAdvance("00.00") / 2 + 4, 0));
}

void ResponseChart::SetContent(ChartContent content, bool keepFrequencies) {
    const QCPRange shown = xAxis->range();
    // A zoom is kept over curves of the same sweep only: a new band, a chart
    // that showed a message, another axis all start from the whole sweep.
    const std::vector<double>& before = content_.FrequenciesGHz;
    const std::vector<double>& after = content.FrequenciesGHz;
    const bool sameSweep = !curves_.empty() && before.size() >= 2 && after.size() >= 2 &&
                           before.front() == after.front() && before.back() == after.back() &&
                           content_.LogFrequency == content.LogFrequency;
    keepFrequencies = keepFrequencies && sameSweep;
    content_ = std::move(content);
    clearGraphs();
    clearItems();
    legend->clearItems();
    curves_.clear();
    beyond_.clear();
    markerItems_.clear();
    markerLabels_.clear();
    message_ = nullptr;
    beyondEntry_ = nullptr;

    const bool log = content_.LogFrequency;
    for (QCPAxis* axis : {xAxis, xAxis2}) axis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    const QSharedPointer<QCPAxisTicker> ticker =
        log ? QSharedPointer<QCPAxisTicker>(QSharedPointer<EndLogTicker>::create())
            : QSharedPointer<QCPAxisTicker>(QSharedPointer<EndTicker>::create());
    xAxis->setTicker(ticker);
    xAxis2->setTicker(ticker);
    if (auto* values = dynamic_cast<EndTicker*>(yAxis->ticker().data())) values->SetPreferredStep(content_.ValueStep);
    yAxis->setLabel(content_.ValueLabel);

    const std::vector<double>& f = content_.FrequenciesGHz;
    const bool drawn = !content_.Curves.empty() && f.size() >= 2;
    legend->setVisible(drawn);
    // An empty chart has no numbers on its axes.
    xAxis->setTickLabels(drawn);
    yAxis->setTickLabels(drawn);
    if (!drawn) {
        FitLegendColumns(*this);
        message_ = AddChartMessage(*this, content_.Message);
        xAxis->setRange(log ? 0.1 : 0, 1);
        yAxis->setRange(0, 1);
        replot();
        return;
    }

    for (const ChartCurve& curve : content_.Curves) {
        const std::vector<double>& at = KeysOf(curve);
        QVector<double> keys, values;
        keys.reserve(static_cast<qsizetype>(at.size()));
        values.reserve(static_cast<qsizetype>(at.size()));
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double v = curve.Values[i];
            // Where the value wraps, a gap between the two points instead of a line across the chart.
            if (i > 0 && content_.WrapSpan > 0 && std::abs(v - curve.Values[i - 1]) > content_.WrapSpan / 2) {
                keys << (at[i - 1] + at[i]) / 2;
                values << qQNaN();
            }
            keys << at[i];
            // Far beyond the ceiling a value is drawn at a stand-in height: a
            // VSWR of 1e15 next to total reflection would make a line of
            // 1e15 pixels that the painter dashes for minutes.
            const double far = std::isfinite(content_.Ceiling) ? 1e4 * std::max(1.0, std::abs(content_.Ceiling)) : 1e12;
            values << (std::isfinite(v) ? std::clamp(v, -far, far) : qQNaN());
        }
        QCPGraph* graph = addGraph();
        graph->setName(curve.Name);
        graph->setPen(curve.Pen);
        graph->removeFromLegend();
        legend->addItem(new CurveLegendItem(legend, graph));
        // A dashed curve beneath the solid ones, which it would hide where they coincide.
        if (curve.Pen.style() != Qt::SolidLine) graph->setLayer("beneath");
        graph->setData(keys, values, true);
        curves_.push_back(graph);
    }
    // The marks of a curve beyond the scale: triangles at the edge it leaves by.
    for (const ChartCurve& curve : content_.Curves) {
        for (QCPScatterStyle::ScatterShape shape : {QCPScatterStyle::ssTriangle, QCPScatterStyle::ssTriangleInverted}) {
            QCPGraph* marks = addGraph();
            marks->setLineStyle(QCPGraph::lsNone);
            marks->setScatterStyle(QCPScatterStyle(shape, curve.Pen.color(), curve.Pen.color(), 9));
            marks->removeFromLegend();
            beyond_.push_back(marks);
        }
    }
    // What the user hid stays hidden over new curves of the same names.
    for (std::size_t i = 0; i < curves_.size(); ++i) ShowCurve(i, !hidden_.contains(content_.Curves[i].Name));

    auto* band = new QCPItemRect(this);
    band->setLayer("background");
    band->setPen(Qt::NoPen);
    band->setBrush(BandShade);
    band->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    band->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    band->topLeft->setCoords(content_.LowerEdgeGHz, 0);
    band->bottomRight->setCoords(content_.UpperEdgeGHz, 1);
    const QPen edgePen(EdgeColour, 1.2, Qt::DashDotLine);
    for (double edge : {content_.LowerEdgeGHz, content_.UpperEdgeGHz}) {
        if (log && !(edge > 0)) continue;
        auto* line = new QCPItemStraightLine(this);
        line->setPen(edgePen);
        line->point1->setCoords(edge, 0);
        line->point2->setCoords(edge, 1);
    }
    for (const ChartLine& reference : content_.References) {
        auto* line = new QCPItemStraightLine(this);
        line->setPen(reference.Pen);
        line->point1->setCoords(f.front(), reference.Value);
        line->point2->setCoords(f.back(), reference.Value);
        legend->addItem(new LineLegendItem(legend, reference.Name, reference.Pen));
    }
    legend->addItem(new LineLegendItem(legend, "band edges", edgePen));

    FitLegendColumns(*this);

    const bool keep = keepFrequencies && shown.lower < f.back() && shown.upper > f.front() &&
                      (!log || shown.lower > 0);
    if (keep) {
        xAxis->setRange(shown);
        yAxis->setRange(FittedValues(shown.lower, shown.upper, true));
        MarkBeyondScale();
        replot();
    } else {
        ShowWhole();
    }
}

QCPRange ResponseChart::FittedValues(double fromGHz, double toGHz, bool whole) const {
    if (whole && content_.WholeScale && fromGHz <= content_.FrequenciesGHz.front() &&
        toGHz >= content_.FrequenciesGHz.back()) {
        return *content_.WholeScale;
    }
    const double ceiling = content_.Ceiling;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ChartCurve& curve : content_.Curves) {
        if (hidden_.contains(curve.Name)) continue;  // a hidden curve leaves the scale to the others
        const std::vector<double>& f = KeysOf(curve);
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i] < fromGHz || f[i] > toGHz) continue;
            const double v = curve.Values[i];
            if (std::isnan(v)) continue;
            low = std::min(low, std::min(v, ceiling));
            high = std::max(high, std::min(v, ceiling));
        }
    }
    for (const ChartLine& reference : content_.References) {
        if (reference.Value <= ceiling) {
            low = std::min(low, reference.Value);
            high = std::max(high, reference.Value);
        }
    }
    if (whole && content_.Anchor) {
        low = std::min(low, *content_.Anchor);
        high = std::max(high, *content_.Anchor);
    }
    if (!std::isfinite(low) || !std::isfinite(high)) return {0, 1};
    if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {
        const double half = std::max(std::abs(high) * 0.01, 1e-3);
        low -= half;
        high += half;
    }
    // A margin above and below, none past the anchor or the ceiling; then out to whole steps.
    // The anchor and the ceiling stay the scale's ends where they bound it.
    const bool anchored = content_.Anchor && low == *content_.Anchor;
    const bool capped = high >= ceiling;
    const double pad = (high - low) * 0.05;
    if (!anchored) low -= pad;
    if (!capped) high += pad;
    const double step = ReadableStep(high - low, 5);
    if (!anchored) low = std::floor(low / step + 1e-9) * step;
    if (!capped) high = std::min(std::ceil(high / step - 1e-9) * step, ceiling);
    return {low, high};
}

const std::vector<double>& ResponseChart::KeysOf(const ChartCurve& curve) const {
    return curve.FrequenciesGHz.empty() ? content_.FrequenciesGHz : curve.FrequenciesGHz;
}

void ResponseChart::ShowWhole() {
    if (curves_.empty()) return;
    const std::vector<double>& f = content_.FrequenciesGHz;
    xAxis->setRange(f.front(), f.back());
    yAxis->setRange(FittedValues(f.front(), f.back(), true));
    MarkBeyondScale();
    replot();
}

void ResponseChart::ShowBand() {
    if (curves_.empty()) return;
    const std::vector<double>& f = content_.FrequenciesGHz;
    const double margin = (content_.UpperEdgeGHz - content_.LowerEdgeGHz) * 0.04;
    // Out to whole steps of a fifth of the axis's tick step, so that both ends read as round numbers.
    const double round = ReadableStep(content_.UpperEdgeGHz - content_.LowerEdgeGHz + 2 * margin, 5) / 5;
    const double from = std::max(f.front(), std::floor((content_.LowerEdgeGHz - margin) / round + 1e-9) * round);
    const double to = std::min(f.back(), std::ceil((content_.UpperEdgeGHz + margin) / round - 1e-9) * round);
    if (!(to > from)) return;
    xAxis->setRange(from, to);
    yAxis->setRange(FittedValues(std::max(from, content_.LowerEdgeGHz), std::min(to, content_.UpperEdgeGHz), false));
    MarkBeyondScale();
    replot();
}

void ResponseChart::MarkBeyondScale() {
    if (beyond_.size() != 2 * curves_.size()) return;
    const QCPRange x = xAxis->range();
    const QCPRange y = yAxis->range();
    // Just inside the edges, so that the whole triangle shows.
    const double top = yAxis->pixelToCoord(yAxis->coordToPixel(y.upper) + 6);
    const double bottom = yAxis->pixelToCoord(yAxis->coordToPixel(y.lower) - 6);
    for (std::size_t c = 0; c < curves_.size(); ++c) {
        const std::vector<double>& f = KeysOf(content_.Curves[c]);
        const std::vector<double>& v = content_.Curves[c].Values;
        QVector<double> aboveKeys, belowKeys;
        // One mark for each run of points beyond an edge, at its farthest point.
        std::size_t i = 0;
        while (i < f.size()) {
            const auto side = [&](std::size_t k) {
                if (f[k] < x.lower || f[k] > x.upper || std::isnan(v[k])) return 0;
                return v[k] > y.upper ? 1 : v[k] < y.lower ? -1 : 0;
            };
            const int s = side(i);
            if (s == 0) {
                ++i;
                continue;
            }
            std::size_t farthest = i;
            while (i < f.size() && side(i) == s) {
                if ((s > 0 && v[i] > v[farthest]) || (s < 0 && v[i] < v[farthest])) farthest = i;
                ++i;
            }
            (s > 0 ? aboveKeys : belowKeys) << f[farthest];
        }
        beyond_[2 * c]->setData(aboveKeys, QVector<double>(aboveKeys.size(), top), true);
        beyond_[2 * c + 1]->setData(belowKeys, QVector<double>(belowKeys.size(), bottom), true);
    }
    const bool beyond =
        std::any_of(beyond_.begin(), beyond_.end(), [](QCPGraph* g) { return g->visible() && !g->data()->isEmpty(); });
    if (beyond && beyondEntry_ == nullptr) {
        beyondEntry_ = new LineLegendItem(legend, "beyond the scale", Qt::NoPen,
                                          QCPScatterStyle(QCPScatterStyle::ssTriangle, BeyondColour, BeyondColour, 8));
        legend->addItem(beyondEntry_);
        FitLegendColumns(*this);
    } else if (!beyond && beyondEntry_ != nullptr) {
        legend->removeItem(beyondEntry_);
        beyondEntry_ = nullptr;
        FitLegendColumns(*this);
    }
}

std::vector<std::pair<double, bool>> ResponseChart::BeyondScaleMarks() const {
    std::vector<std::pair<double, bool>> marks;
    for (std::size_t g = 0; g < beyond_.size(); ++g) {
        for (auto it = beyond_[g]->data()->constBegin(); it != beyond_[g]->data()->constEnd(); ++it) {
            marks.emplace_back(it->key, g % 2 == 0);
        }
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

QStringList ResponseChart::LegendNames() const {
    QStringList names;
    for (int i = 0; i < legend->itemCount(); ++i) {
        QCPAbstractLegendItem* item = legend->item(i);
        if (auto* line = dynamic_cast<LineLegendItem*>(item)) {
            names << line->Name();
        } else if (auto* plottable = dynamic_cast<QCPPlottableLegendItem*>(item)) {
            names << plottable->plottable()->name();
        }
    }
    return names;
}

void ResponseChart::SetMarkers(const std::vector<double>& frequenciesGHz, const std::vector<int>& numbers) {
    for (QCPAbstractItem* item : markerItems_) removeItem(item);
    markerItems_.clear();
    markerLabels_.clear();
    if (curves_.empty()) {
        replot();
        return;
    }
    const QPen pen(MarkerColour, 1, Qt::DashLine);
    for (std::size_t k = 0; k < frequenciesGHz.size(); ++k) {
        const double f = frequenciesGHz[k];
        auto* line = new QCPItemStraightLine(this);
        line->setPen(pen);
        line->point1->setCoords(f, 0);
        line->point2->setCoords(f, 1);
        auto* label = new QCPItemText(this);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(f, 0);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPadding(QMargins(3, 2, 3, 2));
        label->setColor(MarkerColour);
        label->setText(QString("M%1").arg(k < numbers.size() ? numbers[k] : int(k) + 1));
        markerItems_ << line << label;
        markerLabels_.push_back({label, f});
        for (QCPGraph* graph : curves_) {
            // No point beyond a curve's own frequencies (measured data cover the band alone).
            if (graph->data()->isEmpty() || f < graph->data()->constBegin()->key ||
                f > (graph->data()->constEnd() - 1)->key) {
                continue;
            }
            // No point where the curve has none, as a highpass ladder's loss at DC.
            auto after = graph->data()->findBegin(f, false);
            if (after == graph->data()->constEnd() || std::isnan(after->value) ||
                (after != graph->data()->constBegin() && std::isnan((after - 1)->value))) {
                continue;
            }
            auto* tracer = new QCPItemTracer(this);
            tracer->setGraph(graph);
            tracer->setGraphKey(f);
            tracer->setInterpolating(true);
            tracer->setStyle(QCPItemTracer::tsCircle);
            tracer->setPen(QPen(graph->pen().color(), 1.5));
            tracer->setSize(7);
            markerItems_ << tracer;
        }
    }
    replot();
}

void ResponseChart::StackMarkerLabels() {
    // Along the top of the axes, each label in the first row where it runs
    // into no label to its left; markers close together stack downwards.
    std::vector<std::pair<double, QCPItemText*>> order;
    for (const auto& [label, f] : markerLabels_) order.emplace_back(xAxis->coordToPixel(f), label);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> rowEnds;
    const double height = axisRect()->height();
    for (const auto& [x, label] : order) {
        const double width = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 6;
        std::size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] > x) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(0);
        rowEnds[row] = x + width;
        const double lineHeight = QFontMetrics(label->font()).height() + 4;
        label->position->setCoords(label->position->coords().x(), height > 0 ? row * lineHeight / height : 0);
    }
}

QSize ResponseChart::minimumSizeHint() const { return {320, PlotMinimumHeight + LegendRowHeight(*this)}; }

void ResponseChart::resizeEvent(QResizeEvent* event) {
    FitLegendColumns(*this);
    QCustomPlot::resizeEvent(event);
}

void ResponseChart::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->pos();
    // A drag draws a box to zoom into; with Shift it moves the view. Outside
    // the axes (on the legend) a press is a click on what it hits.
    const bool box = !event->modifiers().testFlag(Qt::ShiftModifier) && axisRect()->rect().contains(event->pos());
    setSelectionRectMode(box ? QCP::srmZoom : QCP::srmNone);
    QCustomPlot::mousePressEvent(event);
}

void ResponseChart::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && (event->pos() - pressedAt_).manhattanLength() < 5 &&
                       axisRect()->rect().contains(event->pos());
    QCustomPlot::mouseReleaseEvent(event);
    if (click && !curves_.empty()) emit Clicked(xAxis->pixelToCoord(event->pos().x()));
}

void ResponseChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    if (!curves_.empty() && axisRect()->rect().contains(event->pos())) {
        emit PointerAt(xAxis->pixelToCoord(event->pos().x()));
    }
}

bool ResponseChart::CurveShown(std::size_t i) const { return i < curves_.size() && curves_[i]->visible(); }

void ResponseChart::SetCurveShown(std::size_t i, bool shown) {
    if (i >= curves_.size()) return;
    if (shown) {
        hidden_.remove(content_.Curves[i].Name);
    } else {
        hidden_.insert(content_.Curves[i].Name);
    }
    ShowCurve(i, shown);
    MarkBeyondScale();
    replot();
}

void ResponseChart::ShowCurve(std::size_t i, bool shown) {
    curves_[i]->setVisible(shown);
    if (2 * i + 1 < beyond_.size()) {
        beyond_[2 * i]->setVisible(shown);
        beyond_[2 * i + 1]->setVisible(shown);
    }
    if (QCPPlottableLegendItem* entry = legend->itemWithPlottable(curves_[i])) {
        entry->setTextColor(shown ? Qt::black : HiddenColour);
    }
}

QCPItemText* AddChartMessage(QCustomPlot& chart, const QString& text) {
    auto* message = new QCPItemText(&chart);
    message->position->setType(QCPItemPosition::ptAxisRectRatio);
    message->position->setCoords(0.5, 0.5);
    message->setText(text);
    message->setColor(QColor(60, 60, 60));
    return message;
}

QByteArray ChartPicture(QCustomPlot& chart, const QString& format, QSize size, const QString& title) {
    if (!size.isValid() || size.isEmpty()) size = chart.size().expandedTo(QSize(640, 420));
    const QString kind = format.toLower();
    if (kind != "png" && kind != "pdf" && kind != "svg") return {};
    // The heading above the chart while it is drawn, and the legend laid out
    // for the picture's width, so that no entry of it is cut off.
    QCPTextElement* heading = nullptr;
    if (!title.isEmpty()) {
        chart.plotLayout()->insertRow(0);
        QFont font = chart.font();
        font.setBold(true);
        heading = new QCPTextElement(&chart, title, font);
        heading->setMargins(QMargins(6, 4, 6, 2));
        chart.plotLayout()->addElement(0, 0, heading);
        chart.plotLayout()->setRowStretchFactor(0, 0.001);
    }
    FitLegendColumns(chart, size.width());
    QByteArray bytes = DrawPicture(chart, kind, size);
    if (heading) {
        chart.plotLayout()->remove(heading);
        chart.plotLayout()->simplify();
    }
    FitLegendColumns(chart);
    chart.replot();
    return bytes;
}

}  // namespace zembro::ui
