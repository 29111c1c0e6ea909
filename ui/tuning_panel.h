#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/build/tuning.h"
#include "ui/design_exporter.h"
#include "ui/design_snapshot.h"
#include "ui/response_chart.h"
#include "ui/smith_chart.h"

namespace zembro::ui {

// The network a design hands on to be tuned: a measured load's network
// against the measured load (MeasuredNetworkToBuild), else the designed
// ladder's network to build (DesignTuningSubject).
TuningSubject SnapshotTuningSubject(const DesignSnapshot& design);

// The tuned response as a curve of the Response chart, and as the reflection
// at the source on the Smith chart, normalised to the source's resistance.
enum class TunedQuantity { InsertionLoss, ReturnLoss, Vswr };
ChartCurve TunedChartCurve(const TunedResponse& tuned, TunedQuantity quantity);
SmithTrace TunedSmithTrace(const TunedResponse& tuned, double sourceOhms);

// While an element moves, only its curve is drawn anew: the chart keeps the
// rest as drawn. The tuned curve as a chart drew it (its last curve) takes
// the new points and a buffered layer of its own above the other curves,
// and that layer alone is drawn; the first time, the whole chart. They do
// nothing and say false where the curve's points are not as many as before:
// the whole chart is then to be drawn.
bool ReplotTunedGraph(QCustomPlot& chart, QCPGraph* graph, const ChartCurve& curve);
bool ReplotTunedTrace(QCustomPlot& chart, QCPCurve* curve, const SmithTrace& trace);

// The formats a tuned network is exported in, as its design's exports are.
enum class TunedExport { Spice, Touchstone, ElementTable };

// A spin box whose arrows and keys step by a rule of its own: to the next
// standard value of a series, where one is chosen.
class SteppedSpinBox : public QDoubleSpinBox {
public:
    using Stepper = std::function<double(double value, int steps)>;
    using QDoubleSpinBox::QDoubleSpinBox;
    // Nothing steps by the box's single step.
    void SetStepper(Stepper stepper) { stepper_ = std::move(stepper); }
    void stepBy(int steps) override;

private:
    Stepper stepper_;
};

// Live tuning of the shown network, as on the bench: one row per element
// (its name, a spin box and a slider over 20 % either side of its designed
// value, its change from the design), or, with a series chosen, the same
// stepping through the series' standard values; the worst in-band |Gamma|,
// return loss and VSWR as tuned and as designed; Reset to design; and the
// tuned network exported as SPICE, Touchstone or CSV like the design's own.
// Every change hands the tuned response to the handler, which the Response
// window draws.
class TuningPanel : public QWidget {
public:
    // Told when the user has tuned, reset or chosen the steps (settled
    // false, at once), when the values have stood still for SettleMs
    // (settled true), and when the panel shows or hides (true): what
    // Response() holds is to be drawn again, at once in part while it moves.
    using TunedHandler = std::function<void(bool settled)>;
    static constexpr int SettleMs = 150;
    using FileChooser = DesignExporter::FileChooser;

    explicit TuningPanel(QWidget* parent = nullptr);

    // A new design: every element back at its designed value; the curves
    // are taken at sweepGHz (a measured load's at its own samples). Neither
    // this nor SetSweep tells the handler: their caller draws anew.
    void ShowDesign(const DesignSnapshot& design, const std::vector<double>& sweepGHz);
    // A new sweep: the tuned values stay.
    void SetSweep(const std::vector<double>& sweepGHz);
    void SetTunedHandler(TunedHandler handler) { handler_ = std::move(handler); }
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The values as tuned, one per branch from the network's port 1; empty without a network.
    const std::vector<double>& Values() const { return values_; }
    // The element at a position as the rows count it (1 the first row) set
    // as its spin box would set it.
    void SetValue(std::size_t position, double value);
    // Every element at once, one value per branch from port 1 (another
    // panel's values, for a printout); nothing for values of another network.
    void SetValues(const std::vector<double>& values);
    // Whether an element stands away from its designed value: the network
    // shown is the tuned one until Reset to design or the next design.
    bool Tuned() const { return evaluator_ != nullptr && values_ != designed_; }
    const TunedResponse* Response() const { return evaluator_ ? &response_ : nullptr; }
    const TuningSubject* Subject() const { return evaluator_ ? &evaluator_->Subject() : nullptr; }
    // The tuned network from its port 1.
    Network TunedNetwork() const;
    // The values taken as standing still now, as SettleMs after the last change.
    void Settle();
    // Every element at its designed value again, stepped finely.
    void ResetToDesign();
    // The tuned network into a file that the user chooses, never onto the
    // report file, the measured load's data nor the design file.
    ExportOutcome Export(TunedExport format);

    static QSize PreferredSize() { return {560, 360}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        QLabel* Name;
        SteppedSpinBox* Value;
        QSlider* Slider;
        QLabel* Change;
        std::size_t Branch;  // its branch from port 1
        std::vector<double> Standards;  // the standard values the slider steps through, with a series
    };

    void BuildRows();
    void ChooseSteps();
    // The controls of a row as its value stands, without their signals.
    void ShowRow(Row& row);
    void SetBranchValue(std::size_t branch, double value);
    void Evaluate(bool tell = true);
    void ShowFigures();
    std::optional<ESeries> Series() const;

    QLabel* Subject_;
    QComboBox* Steps;
    QWidget* Rows;
    QLabel* Figures;
    QPushButton* ResetButton;
    QPushButton* ExportSpiceButton;
    QPushButton* ExportTouchstoneButton;
    QPushButton* ExportTableButton;
    QLabel* Message;

    DesignSnapshot design_;
    std::unique_ptr<TuningEvaluator> evaluator_;
    std::vector<double> sweepGHz_;
    std::vector<double> designed_;
    std::vector<double> values_;
    TunedResponse response_;
    TunedFigures designedFigures_;
    std::vector<Row> rows_;
    TunedHandler handler_;
    FileChooser chooseFile_;
    QTimer settle_;
};

// Clear of every window shown where the screen has room; else over the
// lower right of the window it tunes for, clear of what lies left of that.
void PlaceTuning(TuningPanel& tuning, const QWidget& beside);

}  // namespace zembro::ui
