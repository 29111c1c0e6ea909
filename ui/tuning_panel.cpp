#include "ui/tuning_panel.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/measured/load_fit.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"
#include "design/measured_design.h"
#include "io/whole_file.h"
#include "report/design_report.h"
#include "ui/design_build.h"
#include "ui/look.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"

namespace zembro::ui {

TuningSubject SnapshotTuningSubject(const DesignSnapshot& design) {
    if (const MatchedNetwork* network = MeasuredNetworkToBuild(design)) {
        return MeasuredTuningSubject(network->Network, design.Measured->BandSamples);
    }
    return DesignTuningSubject(design.Result.Ladder, DesignedBuildOf(design.Request, design.State));
}

namespace {

// The tuned curves stand out from the computed and printed ones.
const QColor TunedColour(0, 0, 0);

}  // namespace

ChartCurve TunedChartCurve(const TunedResponse& tuned, TunedQuantity quantity) {
    ChartCurve curve{"tuned", QPen(TunedColour, 2), {}, {}};
    for (const TunedPoint& p : tuned.Sweep) {
        curve.FrequenciesGHz.push_back(p.FrequencyGHz);
        curve.Values.push_back(quantity == TunedQuantity::InsertionLoss ? p.InsertionLossDb
                               : quantity == TunedQuantity::ReturnLoss  ? p.ReturnLossDb
                                                                        : p.Vswr);
    }
    return curve;
}

SmithTrace TunedSmithTrace(const TunedResponse& tuned, double sourceOhms) {
    SmithTrace trace{QString("tuned, at the source (%1)").arg(QString::number(sourceOhms, 'g', 6) +
                                                              QString::fromUtf8(" \u03A9")),
                     QPen(TunedColour, 2), {}, {}};
    trace.ReferenceOhms = sourceOhms;  // the chart refers it to its own reference
    for (const TunedPoint& p : tuned.Sweep) {
        trace.FrequenciesGHz.push_back(p.FrequencyGHz);
        trace.Reflection.push_back(p.Gamma);
    }
    return trace;
}

namespace {

const QString TunedLayer = "tuned";

QCPLayer* TunedLayerOf(QCustomPlot& chart) {
    if (QCPLayer* layer = chart.layer(TunedLayer)) return layer;
    chart.addLayer(TunedLayer, chart.layer("main"), QCustomPlot::limAbove);
    QCPLayer* layer = chart.layer(TunedLayer);
    layer->setMode(QCPLayer::lmBuffered);
    return layer;
}

}  // namespace

namespace {

// The tuned curve on its layer: drawn alone when it was there already, else
// moved there and the whole chart drawn, every layer's picture anew.
bool ReplotTunedLayer(QCustomPlot& chart, QCPAbstractPlottable& tuned) {
    QCPLayer* layer = TunedLayerOf(chart);
    if (tuned.layer() == layer) {
        layer->replot();
    } else {
        tuned.setLayer(layer);
        chart.replot();
    }
    return true;
}

}  // namespace

bool ReplotTunedGraph(QCustomPlot& chart, QCPGraph* graph, const ChartCurve& curve) {
    if (graph == nullptr || graph->dataCount() != static_cast<int>(curve.Values.size())) return false;
    QVector<double> keys(curve.FrequenciesGHz.begin(), curve.FrequenciesGHz.end());
    QVector<double> values;
    values.reserve(keys.size());
    // A value with no finite figure is a gap, as the chart draws it.
    for (double v : curve.Values) values << (std::isfinite(v) ? v : qQNaN());
    graph->setData(keys, values, true);
    return ReplotTunedLayer(chart, *graph);
}

bool ReplotTunedTrace(QCustomPlot& chart, QCPCurve* curve, const SmithTrace& trace) {
    if (curve == nullptr || curve->dataCount() != static_cast<int>(trace.Reflection.size())) return false;
    QVector<double> t, re, im;
    for (std::size_t i = 0; i < trace.Reflection.size(); ++i) {
        t << double(i);
        re << trace.Reflection[i].real();
        im << trace.Reflection[i].imag();
    }
    curve->setData(t, re, im, true);
    return ReplotTunedLayer(chart, *curve);
}

void SteppedSpinBox::stepBy(int steps) {
    if (!stepper_) {
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    setValue(std::clamp(stepper_(value(), steps), minimum(), maximum()));
    selectAll();
}

namespace {

// A fine step is a thousandth of the designed value; the slider moves by a
// fiftieth of a percent, from 20 % below the designed value to 20 % above.
constexpr int SliderHalfSpan = 1000;
constexpr double FineStep = 1e-3;

// Decimals that show six significant digits of a value.
int DecimalsFor(double value) {
    const int magnitude = static_cast<int>(std::floor(std::log10(value)));
    return std::clamp(5 - magnitude, 0, 12);
}

// A value as its box shows it, to the box's decimals: what is tuned is what
// the engineer reads.
double ShownValue(const QDoubleSpinBox& box, double value) { return box.valueFromText(box.textFromValue(value)); }

QString Ohms(double r) { return QString::number(r, 'g', 6) + QString::fromUtf8(" \u03A9"); }

QString Gamma(double g) {
    return std::isfinite(g) ? QString::number(g, 'f', 4) : QString("no figure");
}

QString FiguresText(const TunedFigures& f) {
    return QString::fromUtf8("|\u0393| %1, return loss %2, VSWR %3")
        .arg(Gamma(f.GammaMax), ReturnLossText(f.ReturnLossDbMin), VswrText(f.VswrMax));
}

// What the subject is, in a line above its rows.
QString SubjectText(const TuningSubject& s) {
    if (s.Measured()) {
        return QString("The measured load's network, from the load's terminals (1) to the source of %1; "
                       "against the load at its %2 band samples.")
            .arg(Ohms(s.Designed.SourceOhms))
            .arg(s.MeasuredSamples.size());
    }
    if (s.Absorbed) {
        const AbsorbedLoadModel& m = *s.Absorbed;
        const bool inductive = IsInductiveLoad(m.Load);
        return QString("The network to build, from the absorbed %1 load (1) to the source of %2; "
                       "the load's %3 %4 %5 with its %6 stays the load's.")
            .arg(IsSeriesLoad(m.Load) ? "series" : "shunt", Ohms(s.Designed.SourceOhms),
                 QString::number(m.OwnValue, 'g', 6), inductive ? "nH" : "pF", inductive ? "inductance" : "capacitance",
                 Ohms(m.ResistanceOhms));
    }
    return QString("The designed ladder, from the %1 termination (1) to the %2 one.")
        .arg(Ohms(s.Designed.SourceOhms), Ohms(s.Designed.LoadOhms));
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TuningPanel::TuningPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Tuning");
    setWindowTitle("Zembro Tuning");
    setWindowIcon(QIcon(ZembroPicture()));

    Subject_ = new QLabel(this);
    Subject_->setObjectName("TuningSubject");
    Subject_->setWordWrap(true);
    Steps = new QComboBox(this);
    Steps->setObjectName("TuningSteps");
    Steps->addItem("fine, 20 % either way");
    for (ESeries series : AllSeries) Steps->addItem(ShownName(SeriesName(series)) + " standard values");
    Steps->setToolTip("Tune each element finely around its designed value, or step it through a series' standard values");
    Rows = new QWidget(this);
    Rows->setObjectName("TuningRows");
    new QGridLayout(Rows);
    Figures = new QLabel(this);
    Figures->setObjectName("TunedFigures");
    Figures->setWordWrap(true);
    Figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ResetButton = Button("Reset to design", "ResetTuning", this);
    ResetButton->setToolTip("Every element back at its designed value");
    ExportSpiceButton = Button("SPICE...", "ExportTunedSpice", this);
    ExportTouchstoneButton = Button("Touchstone...", "ExportTunedTouchstone", this);
    ExportTableButton = Button("CSV...", "ExportTunedTable", this);
    for (QPushButton* b : {ExportSpiceButton, ExportTouchstoneButton, ExportTableButton}) {
        b->setToolTip("Export the network as tuned");
    }
    Message = new QLabel(this);
    Message->setObjectName("TuningMessage");
    Message->setWordWrap(true);
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* steps = new QHBoxLayout;
    steps->addWidget(new QLabel("Steps", this));
    steps->addWidget(Steps);
    steps->addStretch();
    steps->addWidget(ResetButton);
    auto* exports = new QHBoxLayout;
    exports->addWidget(new QLabel("Export as tuned:", this));
    exports->addWidget(ExportSpiceButton);
    exports->addWidget(ExportTouchstoneButton);
    exports->addWidget(ExportTableButton);
    exports->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Subject_);
    layout->addLayout(steps);
    layout->addWidget(Rows);
    layout->addWidget(Figures);
    layout->addLayout(exports);
    layout->addWidget(Message);
    resize(PreferredSize());

    connect(Steps, &QComboBox::currentIndexChanged, this, [this] { ChooseSteps(); });
    connect(ResetButton, &QPushButton::clicked, this, &TuningPanel::ResetToDesign);
    connect(ExportSpiceButton, &QPushButton::clicked, this, [this] { Export(TunedExport::Spice); });
    connect(ExportTouchstoneButton, &QPushButton::clicked, this, [this] { Export(TunedExport::Touchstone); });
    connect(ExportTableButton, &QPushButton::clicked, this, [this] { Export(TunedExport::ElementTable); });
    chooseFile_ = [](const QString&, const QString&, const QString&) { return QString(); };
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this, &TuningPanel::Settle);
    ShowDesign({}, {});
}

void TuningPanel::ShowDesign(const DesignSnapshot& design, const std::vector<double>& sweepGHz) {
    design_ = design;
    sweepGHz_ = sweepGHz;
    evaluator_.reset();
    designed_.clear();
    values_.clear();
    if (TuningSubject subject; design_.Listed() && !(subject = SnapshotTuningSubject(design_)).Designed.Branches.empty()) {
        evaluator_ = std::make_unique<TuningEvaluator>(std::move(subject), sweepGHz_);
        designed_ = evaluator_->DesignedValues();
        values_ = designed_;
        designedFigures_ = evaluator_->Evaluate(designed_).Band;
    }
    Subject_->setText(evaluator_ ? SubjectText(evaluator_->Subject())
                                 : QString("No network to tune: Calculate a design, and its network shows here."));
    const QSignalBlocker block(Steps);
    Steps->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{Steps, ResetButton, ExportSpiceButton, ExportTouchstoneButton,
                                                      ExportTableButton}) {
        w->setEnabled(evaluator_ != nullptr);
    }
    Message->clear();
    BuildRows();
    Evaluate(false);
    // As tall as its rows, until the user sizes it.
    if (!isVisible()) resize(PreferredSize().width(), sizeHint().height());
}

void TuningPanel::SetSweep(const std::vector<double>& sweepGHz) {
    sweepGHz_ = sweepGHz;
    if (!evaluator_) return;
    evaluator_ = std::make_unique<TuningEvaluator>(evaluator_->Subject(), sweepGHz_);
    Evaluate(false);
}

std::optional<ESeries> TuningPanel::Series() const {
    const int index = Steps->currentIndex();
    if (index <= 0 || index > static_cast<int>(std::size(AllSeries))) return std::nullopt;
    return AllSeries[index - 1];
}

void TuningPanel::BuildRows() {
    auto* grid = static_cast<QGridLayout*>(Rows->layout());
    for (Row& row : rows_) {
        for (QWidget* w : std::initializer_list<QWidget*>{row.Name, row.Value, row.Slider, row.Change}) delete w;
    }
    rows_.clear();
    if (!evaluator_) return;
    const TuningSubject& subject = evaluator_->Subject();
    const std::size_t n = designed_.size();
    for (std::size_t position = 1; position <= n; ++position) {
        const std::size_t branch = BranchOfPosition(subject, position);
        const Branch& b = subject.Designed.Branches[branch];
        const QString tag = QString::number(position);
        Row row;
        row.Branch = branch;
        row.Name = new QLabel(QString("%1%2 %3").arg(QChar(b.Kind)).arg(position).arg(
                                  b.Placement == BranchPlacement::Series ? "series" : "shunt"),
                              Rows);
        row.Name->setObjectName("TuneName" + tag);
        row.Value = new SteppedSpinBox(Rows);
        row.Value->setObjectName("TuneValue" + tag);
        row.Value->setSuffix(QString(" ") + ValueUnit(b.Kind));
        row.Value->setDecimals(DecimalsFor(b.Value));
        row.Value->setKeyboardTracking(false);
        row.Value->setAccelerated(true);
        row.Value->setToolTip(QString("Designed %1 %2").arg(QString::fromStdString(ExactNumber(b.Value)), ValueUnit(b.Kind)));
        row.Slider = new QSlider(Qt::Horizontal, Rows);
        row.Slider->setObjectName("TuneSlider" + tag);
        row.Slider->setMinimumWidth(160);
        row.Change = new QLabel(Rows);
        row.Change->setObjectName("TuneChange" + tag);
        row.Change->setMinimumWidth(row.Change->fontMetrics().horizontalAdvance("as designed+"));
        const int r = static_cast<int>(position - 1);
        grid->addWidget(row.Name, r, 0);
        grid->addWidget(row.Value, r, 1);
        grid->addWidget(row.Slider, r, 2);
        grid->addWidget(row.Change, r, 3);
        rows_.push_back(row);
    }
    grid->setColumnStretch(2, 1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        connect(row.Value, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            SetBranchValue(rows_[i].Branch, ShownValue(*rows_[i].Value, v));
        });
        connect(row.Slider, &QSlider::valueChanged, this, [this, i](int position) {
            const Row& r = rows_[i];
            const double d = designed_[r.Branch];
            if (!r.Standards.empty()) {
                SetBranchValue(r.Branch, r.Standards[static_cast<std::size_t>(
                                             std::clamp<int>(position, 0, static_cast<int>(r.Standards.size()) - 1))]);
            } else {
                // At its middle the slider gives the designed value itself,
                // elsewhere the value its box shows.
                SetBranchValue(r.Branch, position == 0 ? d
                                                       : ShownValue(*r.Value, d * (1 + TuningSpan * position / SliderHalfSpan)));
            }
        });
    }
    ChooseSteps();
}

void TuningPanel::ChooseSteps() {
    const std::optional<ESeries> series = Series();
    for (Row& row : rows_) {
        const double d = designed_[row.Branch];
        const QSignalBlocker a(row.Value), b(row.Slider);
        if (series) {
            // Every element on its series: the nearest standard value, then a step at a time.
            row.Standards = StandardValuesToTune(d, *series);
            const ESeries s = *series;
            row.Value->SetStepper([s](double value, int steps) { return StepStandardValue(value, s, steps); });
            row.Value->setRange(row.Standards.front(), row.Standards.back());
            row.Value->setDecimals(std::max(DecimalsFor(d), 3 - static_cast<int>(std::floor(std::log10(d)))));
            row.Slider->setRange(0, static_cast<int>(row.Standards.size()) - 1);
            row.Slider->setPageStep(1);
            values_[row.Branch] = NearestStandardValue(values_[row.Branch], s);
        } else {
            row.Standards.clear();
            row.Value->SetStepper(nullptr);
            const TuningRange range = TuningRangeOf(d);
            row.Value->setDecimals(DecimalsFor(d));
            row.Value->setRange(range.Lowest, range.Highest);
            row.Value->setSingleStep(d * FineStep);
            row.Slider->setRange(-SliderHalfSpan, SliderHalfSpan);
            row.Slider->setPageStep(SliderHalfSpan / 20);
            values_[row.Branch] = std::clamp(values_[row.Branch], range.Lowest, range.Highest);
        }
        ShowRow(row);
    }
    Evaluate();
}

void TuningPanel::ShowRow(Row& row) {
    const QSignalBlocker a(row.Value), b(row.Slider);
    const double d = designed_[row.Branch];
    const double v = values_[row.Branch];
    row.Value->setValue(v);
    if (!row.Standards.empty()) {
        const auto nearest = std::min_element(row.Standards.begin(), row.Standards.end(), [v](double x, double y) {
            return std::abs(std::log(x / v)) < std::abs(std::log(y / v));
        });
        row.Slider->setValue(static_cast<int>(nearest - row.Standards.begin()));
    } else {
        row.Slider->setValue(static_cast<int>(std::lround((v / d - 1) / TuningSpan * SliderHalfSpan)));
    }
    const double change = 100 * (v / d - 1);
    row.Change->setText(v == d ? QString("as designed")
                               : QString("%1%2 %").arg(change > 0 ? "+" : "").arg(change, 0, 'f', 2));
}

void TuningPanel::SetBranchValue(std::size_t branch, double value) {
    if (branch >= values_.size() || !(value > 0) || !std::isfinite(value)) return;
    values_[branch] = value;
    for (Row& row : rows_) {
        if (row.Branch == branch) ShowRow(row);
    }
    Message->clear();
    Evaluate();
}

void TuningPanel::SetValue(std::size_t position, double value) {
    if (position < 1 || position > rows_.size()) return;
    rows_[position - 1].Value->setValue(value);
}

void TuningPanel::SetValues(const std::vector<double>& values) {
    if (!evaluator_ || values.size() != values_.size()) return;
    for (double v : values) {
        if (!(v > 0) || !std::isfinite(v)) return;
    }
    values_ = values;
    for (Row& row : rows_) ShowRow(row);
    Evaluate();
}

void TuningPanel::ResetToDesign() {
    values_ = designed_;
    if (Steps->currentIndex() != 0) {
        Steps->setCurrentIndex(0);  // stepping finely again, from the designed values
    } else {
        for (Row& row : rows_) ShowRow(row);
        Evaluate();
    }
    Message->setText(evaluator_ ? "Every element is at its designed value." : QString());
}

Network TuningPanel::TunedNetwork() const {
    return evaluator_ ? zembro::TunedNetwork(evaluator_->Subject().Designed, values_) : Network{};
}

void TuningPanel::Evaluate(bool tell) {
    if (evaluator_) evaluator_->Evaluate(values_, response_);
    ShowFigures();
    if (!tell) return;
    settle_.start();
    if (handler_) handler_(false);
}

void TuningPanel::Settle() {
    settle_.stop();
    if (handler_) handler_(true);
}

void TuningPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (handler_) handler_(true);
}

void TuningPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    settle_.stop();
    if (handler_) handler_(true);
}

void TuningPanel::ShowFigures() {
    if (!evaluator_) {
        Figures->clear();
        return;
    }
    const TuningSubject& s = evaluator_->Subject();
    const QString band = s.Measured() ? QString("over the %1 band samples").arg(s.MeasuredSamples.size())
                                      : QString("from %1 to %2 GHz").arg(s.F1GHz, 0, 'g', 6).arg(s.F2GHz, 0, 'g', 6);
    Figures->setText(QString("The worst in the band, %1:\ntuned: %2 at %3;\nas designed: %4.")
                         .arg(band, FiguresText(response_.Band), FrequencyText(response_.Band.WorstFrequencyGHz),
                              FiguresText(designedFigures_)));
}

ExportOutcome TuningPanel::Export(TunedExport format) {
    auto say = [this](ExportOutcome outcome, const QString& detail = {}) {
        const QString status = ExportStatus(outcome);
        if (!status.isEmpty()) Message->setText(detail.isEmpty() ? status : status + ": " + detail);
        return outcome;
    };
    if (!evaluator_) return say(ExportOutcome::NoDesign);
    const TuningSubject& s = evaluator_->Subject();
    struct Form {
        const char* Caption;
        const char* Suggestion;
        const char* Filter;
        const char* What;
    };
    const Form form = format == TunedExport::Spice
                          ? Form{"Export the tuned network as SPICE", "zembro_tuned.cir",
                                 "SPICE netlists (*.cir *.sp *.net)", "SPICE subcircuit"}
                      : format == TunedExport::Touchstone
                          ? Form{"Export the tuned network as Touchstone", "zembro_tuned.s2p",
                                 "Touchstone two-ports (*.s2p *.ts)", "Touchstone two-port"}
                          : Form{"Export the tuned network's elements", "zembro_tuned.csv", "CSV tables (*.csv)",
                                 "element table"};
    const QString chosen = chooseFile_(form.Caption, form.Suggestion, form.Filter);
    if (chosen.isEmpty()) return ExportOutcome::Cancelled;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused = RefusedTarget(file, QDir::current().filePath(ReportFileName).toStdString(),
                                           design_.Measured.get(), design_.DesignFile)) {
        return say(*refused, "nothing written");
    }
    const Network tuned = TunedNetwork();
    ExportText text;
    if (s.Resistive()) {
        // Between its terminations, as the design's own exports write the ladder.
        const std::vector<double> normalised =
            TunedNormalisedValues(design_.ElementValues, design_.Result.Ladder, values_);
        const ExportFormat f = format == TunedExport::Spice        ? ExportFormat::SpiceNetlist
                               : format == TunedExport::Touchstone ? ExportFormat::Touchstone
                                                                   : ExportFormat::ElementTable;
        text = MakeExport(f, DesignedLadderOf(tuned, design_.Request, design_.State, normalised));
    } else {
        // Against the load, as a measured load's network is exported: the
        // load's model stands in its SPICE bench.
        const NetworkExportFormat f = format == TunedExport::Spice        ? NetworkExportFormat::SpiceNetlist
                                      : format == TunedExport::Touchstone ? NetworkExportFormat::Touchstone
                                                                          : NetworkExportFormat::ElementTable;
        LoadModelFit bench;
        std::vector<double> frequencies;
        if (s.Absorbed) {
            const AbsorbedLoadModel& m = *s.Absorbed;
            bench.Model = ModelOfLoad(m.Load);
            bench.ResistanceOhms = m.ResistanceOhms;
            (IsInductiveLoad(m.Load) ? bench.InductanceNh : bench.CapacitancePf) = m.OwnValue;
            frequencies = ResponseSweepGHz(design_.State);
        } else {
            const MeasuredDesign& m = *design_.Measured;
            bench = m.Fit.Of(m.Model);
            frequencies = MatchExportFrequenciesGHz(m.Load);
        }
        text = MakeNetworkExport(f, tuned, bench, frequencies);
    }
    if (text.Refused()) {
        const std::string_view why = ExportRefusalText(text.Refusal);
        return say(ExportOutcome::BeyondRange, QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())));
    }
    const WholeFileResult written = WriteExportFile(file, text.Text);
    if (!written.Written()) {
        return say(ExportOutcome::NotWritten, QString::fromStdString(WholeFileFaultText(written)));
    }
    Message->setText(QString("The tuned network's %1 is in %2.").arg(form.What, chosen));
    return ExportOutcome::Written;
}

void PlaceTuning(TuningPanel& tuning, const QWidget& beside) {
    const QScreen* screen = beside.screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QRect probe = WithFrameAllowance(QRect(0, 0, 100, 100));
    const QMargins border(-probe.left(), -probe.top(), probe.right() - 99, probe.bottom() - 99);
    const QSize extra(border.left() + border.right(), border.top() + border.bottom());
    // Its size as its layout will take it once shown (the rows' own layout
    // first: a hidden window's child layouts are laid out only when shown),
    // as tall as its wrapped texts are at its least width.
    tuning.ensurePolished();
    const QList<QWidget*> parts = tuning.findChildren<QWidget*>();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if ((*part)->layout() != nullptr) (*part)->layout()->activate();
    }
    if (tuning.layout() != nullptr) tuning.layout()->activate();
    const QSize least = tuning.minimumSizeHint();
    const int tall = std::max(least.height(), tuning.heightForWidth(least.width())) + extra.height();
    QSize minimum = least + extra;
    minimum.setHeight(std::max(minimum.height(), tall));
    QSize preferred = tuning.size() + extra;
    preferred.setHeight(std::max(preferred.height(), tall));
    // Clear of every window shown where the screen has room.
    QList<QRect> occupied;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &tuning && window->isVisible()) occupied << WithFrameAllowance(window->geometry());
    }
    QRect placed = PlaceClearOf(available, occupied, minimum, preferred);
    const bool covers =
        std::any_of(occupied.begin(), occupied.end(), [&](const QRect& r) { return r.intersects(placed); });
    if (covers) {
        // Else over the lower right of the window it tunes for, whose chart
        // stays in view above it, and no further left than that window.
        const QRect next = WithFrameAllowance(beside.geometry());
        const QSize size(std::clamp(next.width(), minimum.width(), preferred.width()), preferred.height());
        placed = QRect(QPoint(next.right() + 1 - size.width(), next.bottom() + 1 - size.height()), size);
    }
    // Wholly on the screen.
    placed.setSize(placed.size().boundedTo(available.size()));
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - placed.height()));
    tuning.setGeometry(placed.marginsRemoved(border));
}

}  // namespace zembro::ui
