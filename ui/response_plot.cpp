#include "ui/response_plot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zembro::ui {

namespace {

// A step of 1, 2 or 5 times a power of ten that gives some five to ten grid lines.
double NiceStep(double span) {
    if (!(span > 0)) return 1;
    const double raw = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

}  // namespace

ResponsePlot::ResponsePlot(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(480, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ResponsePlot::SetData(PlotData data) {
    data_ = std::move(data);
    minValue_ = 0;
    maxValue_ = 1;
    bool first = true;
    for (const PlotCurve& curve : data_.Curves) {
        for (double v : curve.Values) {
            if (!std::isfinite(v)) continue;
            minValue_ = first ? v : std::min(minValue_, v);
            maxValue_ = first ? v : std::max(maxValue_, v);
            first = false;
        }
    }
    for (const ReferenceLine& line : data_.References) {
        minValue_ = std::min(minValue_, line.Value);
        maxValue_ = std::max(maxValue_, line.Value);
    }
    if (maxValue_ - minValue_ < 1e-9) maxValue_ = minValue_ + 1;
    update();
}

QRectF ResponsePlot::PlotArea() const { return QRectF(56, 12, width() - 68, height() - 44); }

double ResponsePlot::FrequencyAt(double x) const {
    if (data_.FrequenciesGHz.size() < 2) return 0;
    const QRectF area = PlotArea();
    const double f0 = data_.FrequenciesGHz.front();
    const double f1 = data_.FrequenciesGHz.back();
    return f0 + (x - area.left()) / area.width() * (f1 - f0);
}

QString ResponsePlot::ReadoutAt(double frequencyGHz) const {
    const std::vector<double>& f = data_.FrequenciesGHz;
    if (f.size() < 2 || frequencyGHz < f.front() || frequencyGHz > f.back()) return {};
    const auto upper = std::lower_bound(f.begin(), f.end(), frequencyGHz);
    const std::size_t i = std::max<std::size_t>(1, static_cast<std::size_t>(upper - f.begin()));
    const double t = (frequencyGHz - f[i - 1]) / (f[i] - f[i - 1]);
    QString text = QString("%1 GHz").arg(frequencyGHz, 0, 'f', 4);
    for (const PlotCurve& curve : data_.Curves) {
        const double v = curve.Values[i - 1] + t * (curve.Values[i] - curve.Values[i - 1]);
        text += QString(";  %1 %2 %3").arg(curve.Name).arg(v, 0, 'f', 4).arg(data_.ValueUnit);
    }
    return text;
}

void ResponsePlot::mouseMoveEvent(QMouseEvent* event) {
    if (PlotArea().contains(event->position())) emit CursorMoved(ReadoutAt(FrequencyAt(event->position().x())));
}

void ResponsePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = PlotArea();
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(area);
    const std::vector<double>& f = data_.FrequenciesGHz;
    if (f.size() < 2) {
        p.drawText(area, Qt::AlignCenter, "Calculate a design to see its response");
        return;
    }
    const double fMin = f.front();
    const double fMax = f.back();
    auto x = [&](double ghz) { return area.left() + (ghz - fMin) / (fMax - fMin) * area.width(); };
    auto y = [&](double v) { return area.bottom() - (v - minValue_) / (maxValue_ - minValue_) * area.height(); };

    // Grid and axes' labels.
    p.setPen(QPen(QColor(220, 220, 220), 1));
    const double fStep = NiceStep(fMax - fMin);
    for (double g = std::ceil(fMin / fStep) * fStep; g <= fMax; g += fStep) {
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(QPointF(x(g), area.top()), QPointF(x(g), area.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x(g) - 30, area.bottom() + 2, 60, 14), Qt::AlignCenter, QString::number(g));
    }
    const double vStep = NiceStep(maxValue_ - minValue_);
    for (double v = std::ceil(minValue_ / vStep) * vStep; v <= maxValue_; v += vStep) {
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(QPointF(area.left(), y(v)), QPointF(area.right(), y(v)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y(v) - 7, area.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    p.drawText(QRectF(area.left(), area.bottom() + 16, area.width(), 14), Qt::AlignCenter, "Frequency, GHz");

    // The band edges.
    p.setPen(QPen(QColor(0, 0, 192), 1, Qt::DashLine));
    for (double edge : {data_.LowerEdgeGHz, data_.UpperEdgeGHz}) {
        p.drawLine(QPointF(x(edge), area.top()), QPointF(x(edge), area.bottom()));
    }
    // Reference lines.
    p.setPen(QPen(QColor(0, 160, 0), 1, Qt::DotLine));
    // Their names side by side, so that lines close together stay readable.
    double labelX = area.left() + 4;
    for (const ReferenceLine& line : data_.References) {
        p.drawLine(QPointF(area.left(), y(line.Value)), QPointF(area.right(), y(line.Value)));
        p.drawText(QPointF(labelX, y(line.Value) - 2), line.Name);
        labelX += p.fontMetrics().horizontalAdvance(line.Name) + 16;
    }
    // The curves, and their legend.
    p.setClipRect(area);
    int legend = 0;
    for (const PlotCurve& curve : data_.Curves) {
        QPainterPath path;
        bool started = false;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (!std::isfinite(curve.Values[i])) continue;
            const QPointF point(x(f[i]), y(curve.Values[i]));
            started ? path.lineTo(point) : path.moveTo(point);
            started = true;
        }
        p.setPen(QPen(curve.Colour, curve.Dashed ? 1.5 : 1.2, curve.Dashed ? Qt::DashLine : Qt::SolidLine));
        p.drawPath(path);
        p.drawText(QPointF(area.right() - 190, area.top() + 14 + 14 * legend++), curve.Name);
    }
}

}  // namespace zembro::ui
