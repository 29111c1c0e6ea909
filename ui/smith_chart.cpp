#include "ui/smith_chart.h"

#include <cmath>
#include <limits>

#include "core/units.h"
#include "ui/response_chart.h"

namespace zembro::ui {

namespace {

using Complex = std::complex<double>;

const QColor GridColour(205, 205, 205);
const QColor RimColour(110, 110, 110);
const QColor LabelColour(120, 120, 120);
const QColor BandColour(255, 200, 0, 110);
const QColor MarkerColour(128, 0, 128);

// The reflection of a normalised impedance.
Complex ReflectionOf(Complex z) { return (z - 1.0) / (z + 1.0); }

// The grid's values of normalised resistance and reactance.
constexpr double GridValues[] = {0.2, 0.5, 1, 2, 5};

}  // namespace

SmithChart::SmithChart(QWidget* parent) : QCustomPlot(parent) {
    setMinimumSize(320, 260);
    setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setMargins(QMargins(4, 4, 4, 4));
    xAxis->setVisible(false);
    yAxis->setVisible(false);
    xAxis->grid()->setVisible(false);
    yAxis->grid()->setVisible(false);
    plotLayout()->addElement(1, 0, legend);
    plotLayout()->setRowStretchFactor(1, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(3);
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(4, 0, 4, 2));
    legend->setColumnSpacing(12);
    legend->setIconSize(28, 12);
    legend->setVisible(false);
    // However few its entries, the legend leaves the axes the chart's whole width.
    legend->setMaximumSize(100000, QWIDGETSIZE_MAX);
    // Circles stay round however the window is shaped or zoomed.
    connect(this, &QCustomPlot::afterLayout, this, &SmithChart::KeepCirclesRound);
    SetContent({});
}

void SmithChart::DrawGrid() {
    auto addLine = [this](const std::vector<Complex>& points, const QPen& pen) {
        QVector<double> t, re, im;
        for (std::size_t i = 0; i < points.size(); ++i) {
            t << double(i);
            re << points[i].real();
            im << points[i].imag();
        }
        auto* line = new QCPCurve(xAxis, yAxis);
        line->setPen(pen);
        line->setData(t, re, im, true);
        line->removeFromLegend();
        line->setSelectable(QCP::stNone);
    };
    const QPen grid(GridColour, 1);
    constexpr int Steps = 240;
    // Constant resistance: whole circles; the rim is resistance 0.
    for (double r : {0.0, 0.2, 0.5, 1.0, 2.0, 5.0}) {
        std::vector<Complex> circle;
        const Complex centre(r / (1 + r), 0);
        const double radius = 1 / (1 + r);
        for (int i = 0; i <= Steps; ++i) circle.push_back(centre + std::polar(radius, 2 * Pi * i / Steps));
        addLine(circle, r == 0 ? QPen(RimColour, 1.4) : grid);
    }
    // Constant reactance: arcs from the rim (resistance 0) towards the open circuit.
    for (double x : GridValues) {
        for (double sign : {1.0, -1.0}) {
            std::vector<Complex> arc;
            for (int i = 0; i <= Steps; ++i) {
                const double r = std::tan(0.4999 * Pi * i / Steps);
                arc.push_back(ReflectionOf(Complex(r, sign * x)));
            }
            addLine(arc, grid);
        }
    }
    addLine({Complex(-1, 0), Complex(1, 0)}, grid);
    auto label = [this](Complex at, const QString& text, Qt::Alignment alignment) {
        auto* item = new QCPItemText(this);
        item->position->setCoords(at.real(), at.imag());
        item->setPositionAlignment(alignment);
        item->setText(text);
        item->setColor(LabelColour);
        item->setSelectable(false);
    };
    for (double r : GridValues) {
        label(ReflectionOf(Complex(r, 0)), QString::number(r), Qt::AlignLeft | Qt::AlignBottom);
    }
    for (double x : GridValues) {
        const Complex rim = ReflectionOf(Complex(0, x));
        label(rim * 1.04, "j" + QString::number(x), Qt::AlignHCenter | Qt::AlignBottom);
        label(std::conj(rim) * 1.04, QString::fromUtf8("\u2212j") + QString::number(x), Qt::AlignHCenter | Qt::AlignTop);
    }
}

const std::vector<double>& SmithChart::KeysOf(const SmithTrace& trace) const {
    return trace.FrequenciesGHz.empty() ? content_.FrequenciesGHz : trace.FrequenciesGHz;
}

void SmithChart::SetContent(SmithContent content) {
    content_ = std::move(content);
    clearPlottables();
    clearItems();
    legend->clearItems();
    traces_.clear();
    markerItems_.clear();
    markerPoints_.clear();
    message_ = nullptr;
    DrawGrid();

    const std::vector<double>& f = content_.FrequenciesGHz;
    const bool drawn = !content_.Traces.empty() && f.size() >= 2;
    legend->setVisible(drawn);
    if (!drawn) {
        message_ = AddChartMessage(*this, content_.Message);
        message_->setBrush(QColor(255, 255, 255, 230));
        message_->setPadding(QMargins(6, 4, 6, 4));
        ShowWhole();
        return;
    }
    // The band beneath the traces: a broad shade over each trace's points inside it.
    const QPen bandPen(BandColour, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const SmithTrace& trace : content_.Traces) {
        const std::vector<double>& at = KeysOf(trace);
        QVector<double> t, re, im;
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i] < content_.LowerEdgeGHz || at[i] > content_.UpperEdgeGHz) continue;
            t << double(i);
            re << trace.Reflection[i].real();
            im << trace.Reflection[i].imag();
        }
        auto* band = new QCPCurve(xAxis, yAxis);
        band->setPen(bandPen);
        band->setData(t, re, im, true);
        band->removeFromLegend();
    }
    for (const SmithTrace& trace : content_.Traces) {
        QVector<double> t, re, im;
        for (std::size_t i = 0; i < KeysOf(trace).size(); ++i) {
            t << double(i);
            re << trace.Reflection[i].real();
            im << trace.Reflection[i].imag();
        }
        auto* curve = new QCPCurve(xAxis, yAxis);
        curve->setName(trace.Name);
        curve->setPen(trace.Pen);
        curve->setData(t, re, im, true);
        traces_.push_back(curve);
    }
    legend->addItem(new LineLegendItem(legend, QString("band %1 to %2 GHz")
                                                   .arg(QString::number(content_.LowerEdgeGHz, 'g', 6),
                                                        QString::number(content_.UpperEdgeGHz, 'g', 6)),
                                       bandPen));
    FitLegendColumns(*this);
    ShowWhole();
}

void SmithChart::ShowWhole() {
    whole_ = true;
    xAxis->setRange(-1.12, 1.12);
    yAxis->setRange(-1.12, 1.12);
    replot();
}

void SmithChart::KeepCirclesRound() {
    const QRect area = axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0) return;
    if (!whole_) {
        yAxis->setScaleRatio(xAxis, 1.0);
        return;
    }
    // The whole circle and a little more across the shorter side.
    constexpr double Half = 1.12;
    const double wide = double(area.width()) / area.height();
    xAxis->setRange(-Half * std::max(1.0, wide), Half * std::max(1.0, wide));
    yAxis->setRange(-Half * std::max(1.0, 1 / wide), Half * std::max(1.0, 1 / wide));
}

void SmithChart::wheelEvent(QWheelEvent* event) {
    whole_ = false;
    QCustomPlot::wheelEvent(event);
}

void SmithChart::resizeEvent(QResizeEvent* event) {
    FitLegendColumns(*this);
    QCustomPlot::resizeEvent(event);
}

void SmithChart::SetMarkers(const std::vector<SmithMarker>& markers) {
    for (QCPAbstractItem* item : markerItems_) removeItem(item);
    for (QCPAbstractPlottable* points : markerPoints_) removePlottable(points);
    markerItems_.clear();
    markerPoints_.clear();
    if (traces_.empty()) {
        replot();
        return;
    }
    for (const SmithMarker& marker : markers) {
        QVector<double> t, re, im;
        for (std::size_t i = 0; i < marker.Points.size(); ++i) {
            t << double(i);
            re << marker.Points[i].real();
            im << marker.Points[i].imag();
        }
        auto* points = new QCPCurve(xAxis, yAxis);
        points->setLineStyle(QCPCurve::lsNone);
        points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, MarkerColour, Qt::white, 7));
        points->setData(t, re, im, true);
        points->removeFromLegend();
        markerPoints_ << points;
        for (std::size_t i = 0; i < marker.Points.size() && i < marker.LabelledPoints; ++i) {
            const Complex& point = marker.Points[i];
            auto* label = new QCPItemText(this);
            label->position->setCoords(point.real(), point.imag());
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            label->setPadding(QMargins(5, 0, 0, 3));
            label->setColor(MarkerColour);
            label->setText(marker.Label);
            markerItems_ << label;
        }
    }
    replot();
}

QStringList SmithChart::LegendNames() const {
    QStringList names;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto* line = dynamic_cast<LineLegendItem*>(legend->item(i))) {
            names << line->Name();
        } else if (auto* plottable = dynamic_cast<QCPPlottableLegendItem*>(legend->item(i))) {
            names << plottable->plottable()->name();
        }
    }
    return names;
}

std::pair<double, double> SmithChart::NearestFrequency(const QPointF& place) const {
    double best = -1;
    double frequency = 0;
    for (const SmithTrace& trace : content_.Traces) {
        const std::vector<double>& at = KeysOf(trace);
        for (std::size_t i = 0; i < trace.Reflection.size() && i < at.size(); ++i) {
            const QPointF p(xAxis->coordToPixel(trace.Reflection[i].real()),
                            yAxis->coordToPixel(trace.Reflection[i].imag()));
            const double distance = std::hypot(p.x() - place.x(), p.y() - place.y());
            if (best < 0 || distance < best) {
                best = distance;
                frequency = at[i];
            }
        }
    }
    return {frequency, best};
}

void SmithChart::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->pos();
    whole_ = false;
    QCustomPlot::mousePressEvent(event);
}

void SmithChart::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && (event->pos() - pressedAt_).manhattanLength() < 5;
    QCustomPlot::mouseReleaseEvent(event);
    if (!click) return;
    const auto [frequency, distance] = NearestFrequency(event->position());
    if (distance >= 0 && distance < 24) emit Clicked(frequency);
}

void SmithChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    const auto [frequency, distance] = NearestFrequency(event->position());
    if (distance >= 0 && distance < 24) emit PointerAt(frequency);
}

}  // namespace zembro::ui
