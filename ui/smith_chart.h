#pragma once

#include <qcustomplot.h>

#include <QPen>
#include <complex>
#include <vector>

namespace zembro::ui {

// A reflection over the sweep, normalised to its port's termination.
struct SmithTrace {
    QString Name;
    QPen Pen;
    std::vector<std::complex<double>> Reflection;  // at each frequency of the sweep
    // The trace's own frequencies (GHz), one per reflection, where it is not
    // taken over the sweep: a measured load's file frequencies. Empty: the sweep's.
    std::vector<double> FrequenciesGHz{};
};

// A marker on the chart: its label and its reflection on each trace; the
// label stands beside the first LabelledPoints of them (one per port: the
// other traces lie on top of them).
struct SmithMarker {
    QString Label;
    std::vector<std::complex<double>> Points;
    std::size_t LabelledPoints = 2;
};

struct SmithContent {
    std::vector<double> FrequenciesGHz;
    std::vector<SmithTrace> Traces;
    double LowerEdgeGHz = 0;
    double UpperEdgeGHz = 0;
    QString Message;  // across the chart when it has no traces
};

// The reflection plane with its grid of constant normalised resistance and
// reactance, the traces, their part inside the band drawn over a broad shade,
// and markers. The wheel zooms and a drag pans, keeping circles round; a
// click reports the frequency of the nearest trace point.
class SmithChart : public QCustomPlot {
    Q_OBJECT

public:
    explicit SmithChart(QWidget* parent = nullptr);

    void SetContent(SmithContent content);
    const SmithContent& Content() const { return content_; }
    void SetMarkers(const std::vector<SmithMarker>& markers);
    // The whole unit circle.
    void ShowWhole();
    // The curve of trace i, as drawn: one point per frequency, in order.
    QCPCurve* TraceCurve(std::size_t i) const { return traces_.at(i); }
    QStringList LegendNames() const;
    // The frequency of the trace point nearest to a place on the widget, and
    // its distance in pixels; a negative distance when there is no trace.
    std::pair<double, double> NearestFrequency(const QPointF& place) const;

signals:
    void PointerAt(double frequencyGHz);
    void Clicked(double frequencyGHz);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawGrid();
    // The frequencies of a trace's reflections: its own, or the sweep's.
    const std::vector<double>& KeysOf(const SmithTrace& trace) const;
    void KeepCirclesRound();

    SmithContent content_;
    std::vector<QCPCurve*> traces_;
    QList<QCPAbstractItem*> markerItems_;
    QList<QCPAbstractPlottable*> markerPoints_;
    QCPItemText* message_ = nullptr;
    QPoint pressedAt_;
    bool whole_ = true;  // the view frames the unit circle, as ShowWhole left it
};

}  // namespace zembro::ui
