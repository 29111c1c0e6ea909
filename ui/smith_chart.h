#pragma once

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <complex>
#include <optional>
#include <vector>

#include "analysis/build/tuning.h"
#include "analysis/network/element_path.h"
#include "core/network.h"

namespace zembro::ui {

// A reflection over the sweep, referred to a real resistance; the chart
// refers it again to its own reference impedance.
struct SmithTrace {
    QString Name;
    QPen Pen;
    std::vector<std::complex<double>> Reflection;  // at each frequency of the sweep
    // The trace's own frequencies (GHz), one per reflection, where it is not
    // taken over the sweep: a measured load's file frequencies. Empty: the sweep's.
    std::vector<double> FrequenciesGHz{};
    double ReferenceOhms = 50;  // the resistance Reflection is referred to, ohm
    // Drawn beneath the solid traces, so that a curve lying on another (the
    // ladder as printed on the ladder as computed) leaves it in sight.
    bool Beneath = false;
};

// A marker on the chart: its label and its reflection on each trace; the
// label stands beside the first LabelledPoints of them (one per port: the
// other traces lie on top of them).
struct SmithMarker {
    QString Label;
    std::vector<std::complex<double>> Points;
    std::size_t LabelledPoints = 2;
    std::vector<double> ReferencesOhms{};  // each point's reference, ohm; empty: 50 ohm
};

// A reference impedance the user may refer the chart to, by its name in the choice.
struct SmithReference {
    QString Name;
    double Ohms = 50;
};

struct SmithContent {
    std::vector<double> FrequenciesGHz;
    std::vector<SmithTrace> Traces;
    double LowerEdgeGHz = 0;
    double UpperEdgeGHz = 0;
    QString Message;  // across the chart when it has no traces
    // The references offered, the first the chart's own until the user chooses another.
    std::vector<SmithReference> References;
    // The network whose element path the chart draws (its Designed network,
    // from port 1) and what its port 2 faces: its termination, an absorbed
    // load, or a measured load at its band samples.
    std::optional<zembro::TuningSubject> PathSubject;
    // What the path is of, in the chart's message ("the tuned network"); empty for the design's ladder.
    QString PathName;
};

// The reflection plane with a grid of constant normalised resistance and
// reactance (impedance) and one of constant conductance and susceptance
// (admittance), each switchable; circles of constant Q and of constant VSWR
// at the user's values; the traces, their part inside the band drawn over a
// broad shade, each shown or hidden by a click on its legend entry; markers;
// and the element path at one frequency. Everything is referred to one
// reference resistance. The wheel zooms and a drag pans, keeping circles
// round; a click reports the frequency of the nearest trace point.
class SmithChart : public QCustomPlot {
    Q_OBJECT

public:
    explicit SmithChart(QWidget* parent = nullptr);

    // As tall as the circle at its least and the legend's rows below it need.
    QSize minimumSizeHint() const override;

    // While one lives, the chart's changes (content, markers, path,
    // reference) are drawn once, when the last one goes: a window that sets
    // them one after another draws the chart once.
    class Batch {
    public:
        explicit Batch(SmithChart& chart) : chart_(chart) { ++chart_.held_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SmithChart& chart_;
    };

    // New traces, as fast as a tuning slider asks: the grid stays.
    void SetContent(SmithContent content);
    const SmithContent& Content() const { return content_; }
    void SetMarkers(const std::vector<SmithMarker>& markers);
    // The whole unit circle.
    void ShowWhole();

    // The resistance every reflection is referred to, ohm (above 0); drawn
    // at once, or with the next content.
    void SetReferenceOhms(double ohms, bool redraw = true);
    double ReferenceOhms() const { return referenceOhms_; }
    void SetGrids(bool impedance, bool admittance);
    bool ImpedanceGrid() const { return impedanceGrid_; }
    bool AdmittanceGrid() const { return admittanceGrid_; }
    // Circles of constant Q = |X| / R and of constant VSWR (values above 1).
    void SetQCircles(std::vector<double> q);
    void SetVswrCircles(std::vector<double> vswr);
    // The element path of the content's ladder at a frequency above 0; none when empty.
    void SetPathFrequency(std::optional<double> frequencyGHz);
    std::optional<double> PathFrequency() const { return pathGHz_; }
    // The frequency the drawn path is taken at: the one asked for, or for a
    // measured load its band sample nearest to it.
    double PathTakenAtGHz() const { return pathTakenGHz_; }
    // The path's points as drawn: the load's point, then one per branch.
    const std::vector<PathStep>& Path() const { return path_; }
    QCPCurve* PathCurve() const { return pathCurve_; }
    QCPCurve* PathPoints() const { return pathPoints_; }

    // A trace as the chart draws it: its reflections referred to the chart's
    // reference; for a caller that replots one curve alone (a tuned trace
    // while its slider moves), which then gives the chart the trace with
    // KeepTrace so that a new reference or grid draws it as it stands.
    SmithTrace ReferredTrace(const SmithTrace& trace) const;
    void KeepTrace(std::size_t i, SmithTrace trace);
    // The curve of trace i, as drawn: one point per frequency, in order.
    QCPCurve* TraceCurve(std::size_t i) const { return traces_.at(i); }
    // Whether trace i shows; its legend entry greys while it does not.
    bool TraceShown(std::size_t i) const;
    void SetTraceShown(std::size_t i, bool shown);
    // The curves of the circles of constant Q and VSWR, one per circle (a Q
    // has two arcs: above the axis and below it).
    const std::vector<QCPCurve*>& QCircleCurves() const { return qCurves_; }
    const std::vector<QCPCurve*>& VswrCircleCurves() const { return vswrCurves_; }
    QStringList LegendNames() const;
    // The frequency of the trace point nearest to a place on the widget, and
    // its distance in pixels; a negative distance when there is no trace.
    std::pair<double, double> NearestFrequency(const QPointF& place) const;
    // What the chart reads at a reflection of the plane: Z, Y, Gamma and the
    // VSWR for the reference; empty outside the unit circle.
    QString ReadingAt(std::complex<double> gamma) const;
    // The reflection at a place on the widget.
    std::complex<double> ReflectionAt(const QPointF& place) const;

signals:
    void PointerAt(double frequencyGHz);
    void Clicked(double frequencyGHz);
    void CursorReading(const QString& reading);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws the chart now, or once the last Batch goes.
    void Redraw();
    // The reflection of a trace's or marker's point at the chart's reference.
    std::complex<double> Referred(std::complex<double> gamma, double fromOhms) const;
    void DrawBackdrop();
    void DrawTraces();
    void DrawPath();
    void ToggleFromLegend(QCPAbstractLegendItem* item);
    void PlaceMarkerLabels();
    // The frequencies of a trace's reflections: its own, or the sweep's.
    const std::vector<double>& KeysOf(const SmithTrace& trace) const;
    void KeepCirclesRound();

    SmithContent content_;
    double referenceOhms_ = 50;
    bool impedanceGrid_ = true;
    bool admittanceGrid_ = false;
    std::vector<double> qValues_;
    std::vector<double> vswrValues_;
    std::optional<double> pathGHz_;
    double pathTakenGHz_ = 0;
    std::vector<PathStep> path_;

    QList<QCPAbstractPlottable*> backdrop_;
    QList<QCPAbstractItem*> backdropItems_;
    std::vector<QCPCurve*> qCurves_;
    std::vector<QCPCurve*> vswrCurves_;
    std::vector<QCPCurve*> traces_;
    std::vector<QCPCurve*> bands_;
    std::vector<bool> hidden_;  // by trace, as the user left it over new content
    bool bandHidden_ = false;
    QList<QCPAbstractPlottable*> traceParts_;
    QList<QCPAbstractItem*> traceItems_;
    QCPCurve* pathCurve_ = nullptr;
    QCPCurve* pathPoints_ = nullptr;
    QList<QCPAbstractItem*> pathItems_;
    std::vector<SmithMarker> markers_;
    QList<QCPAbstractItem*> markerItems_;
    QList<QCPAbstractPlottable*> markerPoints_;
    std::vector<std::complex<double>> markerAnchors_;  // each label's point, at the chart's reference
    QCPItemText* message_ = nullptr;
    QPoint pressedAt_;
    bool whole_ = true;  // the view frames the unit circle, as ShowWhole left it
    int held_ = 0;         // the Batches alive
    bool pending_ = false; // a drawing asked for while they live
};

// The Smith chart with its settings: the reference impedance (one of the
// content's or typed), the grids, the circles of constant Q and VSWR, the
// element path's frequency, and the reading under the cursor.
class SmithView : public QWidget {
public:
    explicit SmithView(QWidget* parent = nullptr);
    SmithChart* Chart() const { return chart_; }
    // New content; the reference stays where the user chose it when the
    // new content offers it (by name), else the content's first.
    void SetContent(SmithContent content);
    // The band's middle frequency is where the path is first drawn.
    void SetPathFrequencyDefault(double frequencyGHz);

private:
    void ApplyReference();
    void ApplyCircles();
    void ApplyPath();
    void Say(const QString& text);
    // A box's text refused, said on the line until the box reads again, when
    // the line says what it said before (the path or the prompt).
    void SayFault(const QWidget* box, const QString& text);
    void BoxRead(const QWidget* box);

    SmithChart* chart_;
    QComboBox* reference_;
    QLineEdit* referenceOhms_;
    QCheckBox* impedanceGrid_;
    QCheckBox* admittanceGrid_;
    QLineEdit* qValues_;
    QLineEdit* vswrValues_;
    QCheckBox* path_;
    QLineEdit* pathFrequency_;
    QLabel* reading_;
    QString chosenReference_;  // the name the user chose, kept over new content
    QString defaultPath_;      // the path's frequency the last design gave
    const QWidget* faultOf_ = nullptr;  // the box whose refusal the line shows
};

// The values of a list typed as numbers apart by spaces, commas or
// semicolons, each one decimal number above `above`; nothing when a word is
// no such number.
std::optional<std::vector<double>> ReadValueList(const QString& text, double above);

}  // namespace zembro::ui
