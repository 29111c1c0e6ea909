#include "ui/smith_chart.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/option_numbers.h"
#include "core/units.h"
#include "ui/look.h"
#include "ui/response_chart.h"

namespace zembro::ui {

namespace {

using Complex = std::complex<double>;

const QColor GridColour(205, 205, 205);
const QColor AdmittanceColour(150, 190, 150);
const QColor RimColour(110, 110, 110);
const QColor LabelColour(120, 120, 120);
const QColor BandColour(255, 200, 0, 110);
const QColor MarkerColour(128, 0, 128);
const QColor QCircleColour(0, 120, 160);
const QColor VswrCircleColour(170, 80, 0);
const QColor PathColour(20, 20, 20);
const QColor HiddenColour(170, 170, 170);

// The reflection of a normalised impedance.
Complex ReflectionOf(Complex z) { return (z - 1.0) / (z + 1.0); }

// The grid's values of normalised resistance and reactance (and of conductance and susceptance).
constexpr double GridValues[] = {0.2, 0.5, 1, 2, 5};
constexpr int Steps = 240;
constexpr int ArcSteps = 64;
// Half the side of the square the whole chart frames: the unit circle and its rim labels.
constexpr double WholeHalf = 1.2;
// The least distance, in reflection, between the points of a band's shade
// (9 pixels wide: 0.04 of the plane on a chart of 450 pixels).
constexpr double ShadeStep = 0.005;
// The circle with its rim labels at the least that still reads.
constexpr int CircleMinimumHeight = 150;

QString Number(double value) { return QString::number(value, 'g', 4); }

// "12.5 + j3.21", "0.02 − j0.0041": a complex number in four significant digits.
QString ComplexText(Complex value) {
    const QString sign = value.imag() < 0 ? QString::fromUtf8(" \u2212 j") : QString(" + j");
    return Number(value.real()) + sign + Number(std::abs(value.imag()));
}

QCPCurve* Curve(QCustomPlot& plot, const std::vector<Complex>& points, const QPen& pen) {
    QVector<double> t, re, im;
    t.reserve(qsizetype(points.size()));
    re.reserve(qsizetype(points.size()));
    im.reserve(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        t << double(i);
        re << points[i].real();
        im << points[i].imag();
    }
    auto* line = new QCPCurve(plot.xAxis, plot.yAxis);
    line->setPen(pen);
    line->setData(t, re, im, true);
    line->removeFromLegend();
    line->setSelectable(QCP::stNone);
    return line;
}

}  // namespace

std::optional<std::vector<double>> ReadValueList(const QString& text, double above) {
    std::vector<double> values;
    for (QString word : text.split(QRegularExpression("[\\s;]+"), Qt::SkipEmptyParts)) {
        if (word.endsWith(',')) word.chop(1);
        if (word.isEmpty()) continue;
        const std::optional<double> value = ReadOptionNumber(word.toStdString());
        if (!value || !std::isfinite(*value) || !(*value > above)) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

SmithChart::SmithChart(QWidget* parent) : QCustomPlot(parent) {
    // Small enough that the window with the chart's settings still fits
    // beside the others on a small screen; the height is the hint's, which
    // grows with the legend.
    setMinimumWidth(240);
    setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setMargins(QMargins(4, 4, 4, 4));
    xAxis->setVisible(false);
    yAxis->setVisible(false);
    xAxis->grid()->setVisible(false);
    yAxis->grid()->setVisible(false);
    // The grid and the circles beneath every trace, the printed traces beneath the computed ones.
    addLayer("beneath", layer("main"), QCustomPlot::limBelow);
    plotLayout()->addElement(1, 0, legend);
    plotLayout()->setRowStretchFactor(1, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(3);
    legend->setBorderPen(Qt::NoPen);
    // Room below each row for the descenders: drawn with the painter's font
    // metrics, which may exceed the ones the layout measures by a few pixels.
    legend->setMargins(QMargins(4, 0, 4, 6));
    legend->setColumnSpacing(12);
    legend->setRowSpacing(3);
    legend->setIconSize(28, 12);
    legend->setVisible(false);
    // However few its entries, the legend leaves the axes the chart's whole width.
    legend->setMaximumSize(100000, QWIDGETSIZE_MAX);
    // Circles stay round however the window is shaped or zoomed.
    connect(this, &QCustomPlot::afterLayout, this, &SmithChart::KeepCirclesRound);
    connect(this, &QCustomPlot::beforeReplot, this, &SmithChart::PlaceMarkerLabels);
    connect(this, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) { ToggleFromLegend(item); });
    SetContent({});
}

Complex SmithChart::Referred(Complex gamma, double fromOhms) const {
    if (!(fromOhms > 0) || fromOhms == referenceOhms_) return gamma;
    // A reflection referred to R, referred again to R': (G - p) / (1 - p G)
    // with p = (R' - R) / (R' + R); an open circuit (G = 1) stays one.
    const double p = (referenceOhms_ - fromOhms) / (referenceOhms_ + fromOhms);
    return (gamma - p) / (1.0 - p * gamma);
}

void SmithChart::Redraw() {
    if (held_ > 0) {
        pending_ = true;
        return;
    }
    replot();
}

SmithChart::Batch::~Batch() {
    if (--chart_.held_ == 0 && chart_.pending_) {
        chart_.pending_ = false;
        chart_.replot();
    }
}

void SmithChart::DrawBackdrop() {
    for (QCPAbstractPlottable* p : backdrop_) removePlottable(p);
    for (QCPAbstractItem* item : backdropItems_) removeItem(item);
    backdrop_.clear();
    backdropItems_.clear();
    qCurves_.clear();
    vswrCurves_.clear();
    auto add = [this](const std::vector<Complex>& points, const QPen& pen) {
        QCPCurve* line = Curve(*this, points, pen);
        line->setLayer("beneath");
        backdrop_ << line;
        return line;
    };
    const bool labelled = !content_.Traces.empty();
    auto label = [this](Complex at, const QString& text, Qt::Alignment alignment, const QColor& colour) {
        auto* item = new QCPItemText(this);
        item->setLayer("beneath");
        item->position->setCoords(at.real(), at.imag());
        item->setPositionAlignment(alignment);
        item->setText(text);
        item->setColor(colour);
        item->setSelectable(false);
        backdropItems_ << item;
    };
    const QPen grid(GridColour, 1);
    const QPen admittance(AdmittanceColour, 1, Qt::DashLine);
    // The rim: resistance 0, total reflection.
    {
        std::vector<Complex> rim;
        for (int i = 0; i <= Steps; ++i) rim.push_back(std::polar(1.0, 2 * Pi * i / Steps));
        add(rim, QPen(RimColour, 1.4));
    }
    // Impedance: circles of constant resistance r, centre r / (1 + r), radius
    // 1 / (1 + r); arcs of constant reactance from the rim towards the open circuit.
    // Admittance: the same mirrored through the centre (y = 1 / z turns G into -G).
    for (int kind = 0; kind < 2; ++kind) {
        const bool impedance = kind == 0;
        if (impedance ? !impedanceGrid_ : !admittanceGrid_) continue;
        const double mirror = impedance ? 1 : -1;
        const QPen& pen = impedance ? grid : admittance;
        for (double r : GridValues) {
            std::vector<Complex> circle;
            const Complex centre(mirror * r / (1 + r), 0);
            const double radius = 1 / (1 + r);
            for (int i = 0; i <= Steps; ++i) circle.push_back(centre + std::polar(radius, 2 * Pi * i / Steps));
            add(circle, pen);
        }
        for (double x : GridValues) {
            for (double sign : {1.0, -1.0}) {
                std::vector<Complex> arc;
                for (int i = 0; i <= Steps; ++i) {
                    const double r = std::tan(0.4999 * Pi * i / Steps);
                    arc.push_back(mirror * ReflectionOf(Complex(r, sign * x)));
                }
                add(arc, pen);
            }
        }
        if (labelled) {
            const QColor colour = impedance ? LabelColour : AdmittanceColour.darker(140);
            for (double r : GridValues) {
                label(mirror * ReflectionOf(Complex(r, 0)), QString::number(r),
                      (impedance ? Qt::AlignLeft : Qt::AlignRight) | (impedance ? Qt::AlignBottom : Qt::AlignTop),
                      colour);
            }
            if (impedance) {
                for (double x : GridValues) {
                    const Complex rim = ReflectionOf(Complex(0, x));
                    label(rim * 1.04, "j" + QString::number(x), Qt::AlignHCenter | Qt::AlignBottom, colour);
                    label(std::conj(rim) * 1.04, QString::fromUtf8("\u2212j") + QString::number(x),
                          Qt::AlignHCenter | Qt::AlignTop, colour);
                }
            }
        }
    }
    add({Complex(-1, 0), Complex(1, 0)}, grid);
    // Constant Q = |x| / r: the points r (1 + jQ) and r (1 - jQ) for r from 0 to infinity,
    // arcs from the short circuit to the open one.
    for (double q : qValues_) {
        for (double sign : {1.0, -1.0}) {
            std::vector<Complex> arc;
            for (int i = 0; i <= Steps; ++i) {
                const double r = std::tan(0.49999 * Pi * i / Steps);
                arc.push_back(ReflectionOf(Complex(r, sign * q * r)));
            }
            qCurves_.push_back(add(arc, QPen(QCircleColour, 1.2, Qt::DashDotLine)));
        }
        if (labelled) {
            label(ReflectionOf(Complex(1, q)), "Q " + Number(q), Qt::AlignLeft | Qt::AlignBottom, QCircleColour);
        }
    }
    // Constant VSWR S: |Gamma| = (S - 1) / (S + 1) about the centre.
    for (double s : vswrValues_) {
        const double radius = (s - 1) / (s + 1);
        std::vector<Complex> circle;
        for (int i = 0; i <= Steps; ++i) circle.push_back(std::polar(radius, 2 * Pi * i / Steps));
        vswrCurves_.push_back(add(circle, QPen(VswrCircleColour, 1.2, Qt::DashLine)));
        if (labelled) {
            label(std::polar(radius, 0.75 * Pi), "VSWR " + Number(s), Qt::AlignRight | Qt::AlignBottom,
                  VswrCircleColour);
        }
    }
}

const std::vector<double>& SmithChart::KeysOf(const SmithTrace& trace) const {
    return trace.FrequenciesGHz.empty() ? content_.FrequenciesGHz : trace.FrequenciesGHz;
}

void SmithChart::SetContent(SmithContent content) {
    const bool sameTraces = content.Traces.size() == content_.Traces.size();
    content_ = std::move(content);
    if (!sameTraces) hidden_.assign(content_.Traces.size(), false);
    for (QCPAbstractItem* item : markerItems_) removeItem(item);
    for (QCPAbstractPlottable* points : markerPoints_) removePlottable(points);
    markers_.clear();
    markerItems_.clear();
    markerPoints_.clear();
    markerAnchors_.clear();
    DrawBackdrop();
    DrawTraces();
    DrawPath();
    if (content_.Traces.empty()) {
        ShowWhole();
    } else {
        Redraw();
    }
}

void SmithChart::DrawTraces() {
    for (QCPAbstractPlottable* p : traceParts_) removePlottable(p);
    for (QCPAbstractItem* item : traceItems_) removeItem(item);
    traceParts_.clear();
    traceItems_.clear();
    traces_.clear();
    bands_.clear();
    legend->clearItems();
    message_ = nullptr;

    const std::vector<double>& f = content_.FrequenciesGHz;
    const bool drawn = !content_.Traces.empty() && f.size() >= 2;
    legend->setVisible(drawn);
    if (!drawn) {
        FitLegendColumns(*this);
        message_ = AddChartMessage(*this, content_.Message);
        message_->setBrush(QColor(255, 255, 255, 230));
        message_->setPadding(QMargins(6, 4, 6, 4));
        traceItems_ << message_;
        return;
    }
    // The band beneath the traces: a broad shade over each trace's points inside it.
    const QPen bandPen(BandColour, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const SmithTrace& trace : content_.Traces) {
        const std::vector<double>& at = KeysOf(trace);
        std::vector<Complex> inside;
        for (std::size_t i = 0; i < at.size() && i < trace.Reflection.size(); ++i) {
            if (at[i] < content_.LowerEdgeGHz || at[i] > content_.UpperEdgeGHz) continue;
            const Complex point = Referred(trace.Reflection[i], trace.ReferenceOhms);
            // The shade is broad: a point within a small part of its width of
            // the last one kept adds nothing to it but the stroking's work.
            // The band's last point is always kept.
            if (inside.size() >= 2 && std::abs(point - inside[inside.size() - 2]) < ShadeStep) {
                inside.back() = point;
            } else {
                inside.push_back(point);
            }
        }
        QCPCurve* band = Curve(*this, inside, bandPen);
        band->setLayer("beneath");
        bands_.push_back(band);
        traceParts_ << band;
    }
    for (std::size_t k = 0; k < content_.Traces.size(); ++k) {
        const SmithTrace& trace = content_.Traces[k];
        std::vector<Complex> points;
        points.reserve(trace.Reflection.size());
        for (std::size_t i = 0; i < KeysOf(trace).size() && i < trace.Reflection.size(); ++i) {
            points.push_back(Referred(trace.Reflection[i], trace.ReferenceOhms));
        }
        QCPCurve* curve = Curve(*this, points, trace.Pen);
        if (trace.Beneath) curve->setLayer("beneath");
        curve->setName(trace.Name);
        legend->addItem(new CurveLegendItem(legend, curve));
        traces_.push_back(curve);
        traceParts_ << curve;
    }
    legend->addItem(new LineLegendItem(legend, QString("band %1 to %2 GHz")
                                                   .arg(QString::number(content_.LowerEdgeGHz, 'g', 6),
                                                        QString::number(content_.UpperEdgeGHz, 'g', 6)),
                                       bandPen));
    // What the user hid stays hidden over new curves of the same traces.
    for (std::size_t k = 0; k < traces_.size(); ++k) SetTraceShown(k, !hidden_[k]);
    for (QCPCurve* band : bands_) band->setVisible(!bandHidden_);
    if (auto* entry = dynamic_cast<LineLegendItem*>(legend->item(legend->itemCount() - 1))) {
        entry->setTextColor(bandHidden_ ? HiddenColour : Qt::black);
    }
    FitLegendColumns(*this);
}

SmithTrace SmithChart::ReferredTrace(const SmithTrace& trace) const {
    SmithTrace referred = trace;
    for (Complex& gamma : referred.Reflection) gamma = Referred(gamma, trace.ReferenceOhms);
    referred.ReferenceOhms = referenceOhms_;
    return referred;
}

void SmithChart::KeepTrace(std::size_t i, SmithTrace trace) {
    if (i < content_.Traces.size()) content_.Traces[i] = std::move(trace);
}

bool SmithChart::TraceShown(std::size_t i) const { return i < traces_.size() && traces_[i]->visible(); }

void SmithChart::SetTraceShown(std::size_t i, bool shown) {
    if (i >= traces_.size()) return;
    hidden_[i] = !shown;
    traces_[i]->setVisible(shown);
    if (QCPPlottableLegendItem* entry = legend->itemWithPlottable(traces_[i])) {
        entry->setTextColor(shown ? Qt::black : HiddenColour);
    }
    Redraw();
}

void SmithChart::ToggleFromLegend(QCPAbstractLegendItem* item) {
    if (auto* entry = dynamic_cast<QCPPlottableLegendItem*>(item)) {
        for (std::size_t k = 0; k < traces_.size(); ++k) {
            if (entry->plottable() == traces_[k]) SetTraceShown(k, !traces_[k]->visible());
        }
    } else if (auto* band = dynamic_cast<LineLegendItem*>(item)) {
        bandHidden_ = !bandHidden_;
        for (QCPCurve* shade : bands_) shade->setVisible(!bandHidden_);
        band->setTextColor(bandHidden_ ? HiddenColour : Qt::black);
        Redraw();
    }
}

void SmithChart::DrawPath() {
    if (pathCurve_) removePlottable(pathCurve_);
    if (pathPoints_) removePlottable(pathPoints_);
    for (QCPAbstractItem* item : pathItems_) removeItem(item);
    pathCurve_ = nullptr;
    pathPoints_ = nullptr;
    pathItems_.clear();
    path_.clear();
    if (!pathGHz_ || !content_.PathSubject || content_.Traces.empty()) return;
    const TuningSubject& subject = *content_.PathSubject;
    const Network& network = subject.Designed;
    const PortLoad load = SubjectLoadAt(subject, *pathGHz_);
    pathTakenGHz_ = load.FrequencyGHz;
    path_ = ElementPath(network, load.FrequencyGHz, load.ImpedanceOhms);
    if (path_.empty()) return;
    const double z0 = referenceOhms_;
    // Each step as drawn by hand: a series branch moves the point along its
    // circle of constant resistance, Z + j t X, a shunt one along its circle of
    // constant conductance, Y + j t B, for t from 0 to 1.
    std::vector<Complex> arcs{ReflectionOf(path_.front().ImpedanceOhms / z0)};
    std::vector<Complex> points{arcs.front()};
    for (std::size_t k = 1; k < path_.size(); ++k) {
        const PathStep& step = path_[k];
        const Complex from = path_[k - 1].ImpedanceOhms;
        for (int i = 1; i < ArcSteps; ++i) {
            const double t = double(i) / ArcSteps;
            const Complex z = step.Placement == BranchPlacement::Series
                                  ? from + Complex(0, t * step.Immittance)
                                  : 1.0 / (1.0 / from + Complex(0, t * step.Immittance));
            arcs.push_back(ReflectionOf(z / z0));
        }
        // The step's end exactly where the path's impedance is.
        const Complex end = ReflectionOf(step.ImpedanceOhms / z0);
        arcs.push_back(end);
        points.push_back(end);
    }
    pathCurve_ = Curve(*this, arcs, QPen(PathColour, 2.2));
    pathPoints_ = Curve(*this, points, Qt::NoPen);
    pathPoints_->setLineStyle(QCPCurve::lsNone);
    pathPoints_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, PathColour, PathColour, 7));
    for (std::size_t k = 0; k < path_.size(); ++k) {
        const PathStep& step = path_[k];
        QString text;
        if (step.Branch == PathStep::LoadPoint) {
            text = "load " + (subject.Resistive() ? Number(network.LoadOhms) : ComplexText(load.ImpedanceOhms)) +
                   QString::fromUtf8(" \u03A9");
        } else {
            // Numbered as the schematic and the tables number the elements.
            const Branch& b = network.Branches[step.Branch];
            const std::size_t position =
                subject.Counting == CountedFrom::Load ? network.Branches.size() - step.Branch : step.Branch + 1;
            text = QString("%1%2").arg(QChar(b.Kind)).arg(position);
            if (k + 1 == path_.size()) text += " = Zin";
        }
        auto* label = new QCPItemText(this);
        label->position->setCoords(points[k].real(), points[k].imag());
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->setPadding(QMargins(0, 0, 4, 2));
        label->setColor(PathColour);
        label->setBrush(QColor(255, 255, 255, 190));
        label->setText(text);
        label->setSelectable(false);
        pathItems_ << label;
    }
}

void SmithChart::SetReferenceOhms(double ohms, bool redraw) {
    if (!(ohms > 0) || !std::isfinite(ohms)) return;
    if (ohms == referenceOhms_ && !redraw) return;
    referenceOhms_ = ohms;
    if (!redraw) return;
    DrawTraces();
    DrawPath();
    const std::vector<SmithMarker> markers = markers_;
    SetMarkers(markers);
}

void SmithChart::SetGrids(bool impedance, bool admittance) {
    impedanceGrid_ = impedance;
    admittanceGrid_ = admittance;
    DrawBackdrop();
    Redraw();
}

void SmithChart::SetQCircles(std::vector<double> q) {
    qValues_ = std::move(q);
    DrawBackdrop();
    Redraw();
}

void SmithChart::SetVswrCircles(std::vector<double> vswr) {
    vswrValues_ = std::move(vswr);
    DrawBackdrop();
    Redraw();
}

void SmithChart::SetPathFrequency(std::optional<double> frequencyGHz) {
    pathGHz_ = frequencyGHz;
    DrawPath();
    Redraw();
}

void SmithChart::ShowWhole() {
    whole_ = true;
    xAxis->setRange(-WholeHalf, WholeHalf);
    yAxis->setRange(-WholeHalf, WholeHalf);
    Redraw();
}

void SmithChart::KeepCirclesRound() {
    const QRect area = axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0) return;
    if (!whole_) {
        yAxis->setScaleRatio(xAxis, 1.0);
        return;
    }
    // The whole circle and its labels across the shorter side.
    const double wide = double(area.width()) / area.height();
    xAxis->setRange(-WholeHalf * std::max(1.0, wide), WholeHalf * std::max(1.0, wide));
    yAxis->setRange(-WholeHalf * std::max(1.0, 1 / wide), WholeHalf * std::max(1.0, 1 / wide));
}

void SmithChart::wheelEvent(QWheelEvent* event) {
    whole_ = false;
    QCustomPlot::wheelEvent(event);
}

QSize SmithChart::minimumSizeHint() const { return {240, CircleMinimumHeight + LegendRowHeight(*this)}; }

void SmithChart::resizeEvent(QResizeEvent* event) {
    FitLegendColumns(*this);
    QCustomPlot::resizeEvent(event);
}

void SmithChart::SetMarkers(const std::vector<SmithMarker>& markers) {
    markers_ = markers;
    for (QCPAbstractItem* item : markerItems_) removeItem(item);
    for (QCPAbstractPlottable* points : markerPoints_) removePlottable(points);
    markerItems_.clear();
    markerPoints_.clear();
    markerAnchors_.clear();
    if (traces_.empty()) {
        Redraw();
        return;
    }
    for (const SmithMarker& marker : markers) {
        std::vector<Complex> points;
        for (std::size_t i = 0; i < marker.Points.size(); ++i) {
            const double from = i < marker.ReferencesOhms.size() ? marker.ReferencesOhms[i] : 50;
            points.push_back(Referred(marker.Points[i], from));
        }
        QCPCurve* dots = Curve(*this, points, Qt::NoPen);
        dots->setLineStyle(QCPCurve::lsNone);
        dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, MarkerColour, Qt::white, 7));
        markerPoints_ << dots;
        for (std::size_t i = 0; i < points.size() && i < marker.LabelledPoints; ++i) {
            auto* label = new QCPItemText(this);
            label->position->setCoords(points[i].real(), points[i].imag());
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            label->setPadding(QMargins(5, 0, 0, 3));
            label->setColor(MarkerColour);
            label->setText(marker.Label);
            markerItems_ << label;
            markerAnchors_.push_back(points[i]);
        }
    }
    Redraw();
}

void SmithChart::PlaceMarkerLabels() {
    // Each label beside its point, moved down a line at a time while it
    // would cover a label placed before it.
    QList<QRectF> taken;
    for (int k = 0; k < markerItems_.size(); ++k) {
        auto* label = static_cast<QCPItemText*>(markerItems_[k]);
        const Complex at = markerAnchors_[std::size_t(k)];
        const QPointF anchor(xAxis->coordToPixel(at.real()), yAxis->coordToPixel(at.imag()));
        const QFontMetrics metrics(label->font());
        const QSizeF size(metrics.horizontalAdvance(label->text()) + 5, metrics.height() + 3);
        QPointF place = anchor;
        for (int tries = 0; tries < 40; ++tries) {
            const QRectF rect(place - QPointF(0, size.height()), size);
            bool clear = true;
            for (const QRectF& other : taken) clear &= !rect.intersects(other);
            if (clear) break;
            place.ry() += size.height();
        }
        taken << QRectF(place - QPointF(0, size.height()), size);
        label->position->setPixelPosition(place);
    }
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
    for (std::size_t k = 0; k < content_.Traces.size() && k < traces_.size(); ++k) {
        if (!traces_[k]->visible()) continue;
        const SmithTrace& trace = content_.Traces[k];
        const std::vector<double>& at = KeysOf(trace);
        for (std::size_t i = 0; i < trace.Reflection.size() && i < at.size(); ++i) {
            const Complex g = Referred(trace.Reflection[i], trace.ReferenceOhms);
            const QPointF p(xAxis->coordToPixel(g.real()), yAxis->coordToPixel(g.imag()));
            const double distance = std::hypot(p.x() - place.x(), p.y() - place.y());
            if (best < 0 || distance < best) {
                best = distance;
                frequency = at[i];
            }
        }
    }
    return {frequency, best};
}

std::complex<double> SmithChart::ReflectionAt(const QPointF& place) const {
    return {xAxis->pixelToCoord(place.x()), yAxis->pixelToCoord(place.y())};
}

QString SmithChart::ReadingAt(std::complex<double> gamma) const {
    const double magnitude = std::abs(gamma);
    if (!(magnitude <= 1)) return {};
    const QString at = QString::fromUtf8(" (at %1 \u03A9)").arg(Number(referenceOhms_));
    const QString g = QString::fromUtf8("\u0393 %1 \u2220 %2\u00B0")
                          .arg(QString::number(magnitude, 'f', 4),
                               QString::number(std::arg(gamma) * 180 / Pi, 'f', 1));
    if (magnitude == 1 && gamma == Complex(1, 0)) return "Z open circuit, Y 0 S, " + g + ", total reflection" + at;
    const Complex z = referenceOhms_ * (1.0 + gamma) / (1.0 - gamma);
    const Complex y = 1.0 / z;
    const QString vswr = magnitude < 1 ? "VSWR " + Number((1 + magnitude) / (1 - magnitude))
                                       : QString("total reflection");
    return QString::fromUtf8("Z %1 \u03A9, Y %2 mS, ").arg(ComplexText(z), ComplexText(1000.0 * y)) + g + ", " + vswr +
           at;
}

void SmithChart::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->pos();
    if (axisRect()->rect().contains(event->pos())) whole_ = false;
    QCustomPlot::mousePressEvent(event);
}

void SmithChart::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && (event->pos() - pressedAt_).manhattanLength() < 5 &&
                       axisRect()->rect().contains(event->pos()) && !legend->outerRect().contains(event->pos());
    QCustomPlot::mouseReleaseEvent(event);
    if (!click) return;
    const auto [frequency, distance] = NearestFrequency(event->position());
    if (distance >= 0 && distance < 24) emit Clicked(frequency);
}

void SmithChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    if (!axisRect()->rect().contains(event->pos())) return;
    emit CursorReading(ReadingAt(ReflectionAt(event->position())));
    const auto [frequency, distance] = NearestFrequency(event->position());
    if (distance >= 0 && distance < 24) emit PointerAt(frequency);
}

// ---- SmithView

namespace {

QString Prompt() { return QString::fromUtf8("Point inside the circle to read Z, Y, \u0393 and the VSWR there."); }

// A typed reference shown in the list after the content's choices, so that
// the list names the resistance the chart is referred to.
void ShowTypedReference(QComboBox* list, std::size_t choices, double ohms) {
    const QSignalBlocker block(list);
    while (list->count() > static_cast<int>(choices)) list->removeItem(list->count() - 1);
    list->addItem(QString::fromUtf8("typed (%1 \u03A9)").arg(QString::number(ohms, 'g', 6)));
    list->setCurrentIndex(list->count() - 1);
}

QString NoLadderToFollow() { return "No element path: no ladder was designed to follow."; }

// Why no path is drawn at a frequency, for the line under the chart until a
// drawn path's figures replace it.
QString NoPathText(double frequencyGHz, bool response) {
    if (!response) return NoLadderToFollow();
    const QString at = QString::number(frequencyGHz, 'g', 6);
    // The angular frequency 2 pi f in rad/s, which every reactance is figured from.
    if (!std::isfinite(2 * std::numbers::pi * frequencyGHz * 1e9)) {
        return QString("No element path at %1 GHz: the reactances there are beyond the range of numbers; a lower "
                       "frequency draws it.")
            .arg(at);
    }
    return QString("No element path at %1 GHz: the ladder's termination cannot be followed there.").arg(at);
}

}  // namespace

SmithView::SmithView(QWidget* parent) : QWidget(parent) {
    chart_ = new SmithChart(this);
    chart_->setObjectName("Smith");
    reference_ = new QComboBox(this);
    reference_->setObjectName("SmithReference");
    reference_->setToolTip("The impedance every curve is referred to: a port's termination, 50 ohm, or typed");
    referenceOhms_ = new QLineEdit(this);
    referenceOhms_->setObjectName("SmithReferenceOhms");
    referenceOhms_->setMaximumWidth(70);
    referenceOhms_->setToolTip("A reference resistance in ohms, above 0");
    impedanceGrid_ = new QCheckBox("Z grid", this);
    impedanceGrid_->setObjectName("SmithImpedanceGrid");
    impedanceGrid_->setChecked(true);
    impedanceGrid_->setToolTip("Circles of constant resistance and reactance");
    admittanceGrid_ = new QCheckBox("Y grid", this);
    admittanceGrid_->setObjectName("SmithAdmittanceGrid");
    admittanceGrid_->setToolTip("Circles of constant conductance and susceptance (dashed)");
    qValues_ = new QLineEdit(this);
    qValues_->setObjectName("SmithQValues");
    qValues_->setPlaceholderText("e.g. 1 3");
    qValues_->setMaximumWidth(80);
    qValues_->setToolTip("Circles of constant Q: values above 0, apart by spaces");
    vswrValues_ = new QLineEdit(this);
    vswrValues_->setObjectName("SmithVswrValues");
    vswrValues_->setPlaceholderText("e.g. 1.5 2");
    vswrValues_->setMaximumWidth(80);
    vswrValues_->setToolTip("Circles of constant VSWR: values above 1, apart by spaces");
    path_ = new QCheckBox("Element path at", this);
    path_->setObjectName("SmithPath");
    path_->setToolTip("The impedance seen towards the load after each element, from the load to the input");
    pathFrequency_ = new QLineEdit(this);
    pathFrequency_->setObjectName("SmithPathFrequency");
    pathFrequency_->setMaximumWidth(70);
    pathFrequency_->setToolTip("The path's frequency in GHz, above 0");
    reading_ = new WrappedLabel(this);
    reading_->setObjectName("SmithCursor");
    reading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reading_->setText(Prompt());

    auto* first = new QHBoxLayout;
    first->addWidget(new QLabel("Reference", this));
    first->addWidget(reference_, 1);
    first->addWidget(referenceOhms_);
    first->addWidget(new QLabel(QString::fromUtf8("\u03A9"), this));
    first->addSpacing(6);
    first->addWidget(impedanceGrid_);
    first->addWidget(admittanceGrid_);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel("Q", this));
    second->addWidget(qValues_);
    second->addWidget(new QLabel("VSWR", this));
    second->addWidget(vswrValues_);
    second->addSpacing(6);
    second->addWidget(path_);
    second->addWidget(pathFrequency_);
    second->addWidget(new QLabel("GHz", this));
    second->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(chart_, 1);
    layout->addLayout(first);
    layout->addLayout(second);
    layout->addWidget(reading_);

    connect(reference_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::vector<SmithReference>& choices = chart_->Content().References;
        if (index < 0 || std::size_t(index) >= choices.size()) return;
        chosenReference_ = choices[std::size_t(index)].Name;
        referenceOhms_->setText(QString::number(choices[std::size_t(index)].Ohms, 'g', 10));
        ApplyReference();
    });
    connect(referenceOhms_, &QLineEdit::editingFinished, this, [this] {
        chosenReference_.clear();
        ApplyReference();
    });
    for (QCheckBox* grid : {impedanceGrid_, admittanceGrid_}) {
        connect(grid, &QCheckBox::toggled, this,
                [this] { chart_->SetGrids(impedanceGrid_->isChecked(), admittanceGrid_->isChecked()); });
    }
    connect(qValues_, &QLineEdit::editingFinished, this, &SmithView::ApplyCircles);
    connect(vswrValues_, &QLineEdit::editingFinished, this, &SmithView::ApplyCircles);
    connect(path_, &QCheckBox::toggled, this, &SmithView::ApplyPath);
    connect(pathFrequency_, &QLineEdit::editingFinished, this, &SmithView::ApplyPath);
    connect(chart_, &SmithChart::CursorReading, this, [this](const QString& reading) {
        if (!reading.isEmpty()) reading_->setText(reading);
    });
}

void SmithView::Say(const QString& text) {
    faultOf_ = nullptr;
    reading_->setText(text);
}

void SmithView::SayFault(const QWidget* box, const QString& text) {
    Say(text);
    faultOf_ = box;
}

void SmithView::BoxRead(const QWidget* box) {
    if (faultOf_ == box) ApplyPath();
}

void SmithView::SetContent(SmithContent content) {
    const std::vector<SmithReference> choices = content.References;
    {
        const QSignalBlocker block(reference_);
        reference_->clear();
        for (const SmithReference& choice : choices) {
            reference_->addItem(
                QString::fromUtf8("%1 (%2 \u03A9)").arg(choice.Name, QString::number(choice.Ohms, 'g', 6)));
        }
        // The user's choice by its name where the new content offers it; a
        // typed value stays as typed; else the content's first.
        int index = -1;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (!chosenReference_.isEmpty() && choices[i].Name == chosenReference_) index = int(i);
        }
        const bool typed = chosenReference_.isEmpty() && !referenceOhms_->text().isEmpty();
        if (index < 0 && !typed && !choices.empty()) {
            index = 0;
            chosenReference_ = choices.front().Name;
        }
        reference_->setCurrentIndex(index);
        if (index >= 0) referenceOhms_->setText(QString::number(choices[std::size_t(index)].Ohms, 'g', 10));
        const std::optional<double> typedOhms = ReadOptionNumber(referenceOhms_->text().toStdString());
        if (typed && typedOhms && std::isfinite(*typedOhms) && *typedOhms > 0) {
            ShowTypedReference(reference_, choices.size(), *typedOhms);
        }
    }
    const std::optional<double> ohms = ReadOptionNumber(referenceOhms_->text().toStdString());
    if (ohms && std::isfinite(*ohms) && *ohms > 0) chart_->SetReferenceOhms(*ohms, false);
    chart_->SetContent(std::move(content));
    for (QWidget* control : std::initializer_list<QWidget*>{reference_, referenceOhms_, path_, pathFrequency_}) {
        control->setEnabled(!choices.empty());
    }
    // Without a response there is no path: the line no longer gives the last one's.
    if (chart_->Content().Traces.empty()) Say(path_->isChecked() ? NoLadderToFollow() : Prompt());
}

void SmithView::SetPathFrequencyDefault(double frequencyGHz) {
    // A frequency the user typed stays; the one the last design gave follows the new band.
    const QString given = QString::number(frequencyGHz, 'g', 6);
    if (pathFrequency_->text().isEmpty() || pathFrequency_->text() == defaultPath_) pathFrequency_->setText(given);
    defaultPath_ = given;
    ApplyPath();
}

void SmithView::ApplyReference() {
    const std::optional<double> ohms = ReadOptionNumber(referenceOhms_->text().toStdString());
    if (referenceOhms_->text().isEmpty()) return;
    if (!ohms || !std::isfinite(*ohms) || !(*ohms > 0)) {
        SayFault(referenceOhms_, QString("The reference \"%1\" is not a resistance: it needs one number of ohms above 0.")
                                     .arg(referenceOhms_->text().trimmed()));
        return;
    }
    chart_->SetReferenceOhms(*ohms);
    if (chosenReference_.isEmpty()) ShowTypedReference(reference_, chart_->Content().References.size(), *ohms);
    BoxRead(referenceOhms_);
}

void SmithView::ApplyCircles() {
    const std::optional<std::vector<double>> q = ReadValueList(qValues_->text(), 0);
    const std::optional<std::vector<double>> vswr = ReadValueList(vswrValues_->text(), 1);
    // A corrected (or emptied) box takes its refusal off the line.
    if (q) BoxRead(qValues_);
    if (vswr) BoxRead(vswrValues_);
    if (!q) {
        SayFault(qValues_, QString("The Q circles \"%1\" are not numbers above 0 apart by spaces.")
                               .arg(qValues_->text().trimmed()));
    }
    if (!vswr) {
        SayFault(vswrValues_, QString("The VSWR circles \"%1\" are not numbers above 1 apart by spaces.")
                                  .arg(vswrValues_->text().trimmed()));
    }
    if (q) chart_->SetQCircles(*q);
    if (vswr) chart_->SetVswrCircles(*vswr);
}

void SmithView::ApplyPath() {
    if (!path_->isChecked()) {
        chart_->SetPathFrequency(std::nullopt);
        Say(Prompt());
        return;
    }
    const std::optional<double> f = ReadOptionNumber(pathFrequency_->text().toStdString());
    if (!f || !std::isfinite(*f) || !(*f > 0)) {
        chart_->SetPathFrequency(std::nullopt);
        Say(QString("The path's frequency \"%1\" is not a frequency: it needs one number of GHz above 0.")
                .arg(pathFrequency_->text().trimmed()));
        return;
    }
    Say(NoPathText(*f, !chart_->Content().Traces.empty()));
    chart_->SetPathFrequency(*f);
    const std::vector<PathStep>& path = chart_->Path();
    if (path.empty()) return;
    const SmithContent& content = chart_->Content();
    const Complex zin = path.back().ImpedanceOhms;
    const bool whole = content.PathSubject && path.size() == content.PathSubject->Designed.Branches.size() + 1;
    const double taken = chart_->PathTakenAtGHz();
    QString at = "Element path";
    if (!content.PathName.isEmpty()) at += " of " + content.PathName;
    at += QString(" at %1 GHz").arg(QString::number(taken, 'g', 6));
    if (taken != *f) at += QString(", the measured load's sample nearest to %1 GHz").arg(QString::number(*f, 'g', 6));
    Say(whole ? at + QString::fromUtf8(": input impedance %1 \u03A9.").arg(ComplexText(zin))
              : at + ": a branch opens or shorts the line there; the path stops.");
}

}  // namespace zembro::ui
