#include "ui/response_window.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/network/exports.h"
#include "core/option_numbers.h"
#include "report/design_report.h"
#include "io/whole_file.h"
#include "ui/design_build.h"
#include "ui/file_dialogs.h"
#include "ui/look.h"
#include "ui/response_text.h"

namespace zembro::ui {

namespace {

double Db(double powerRatio) { return 10 * std::log10(powerRatio); }

const QColor ComputedColour(0, 0, 192);
const QColor PrintedColour(220, 0, 0);
const QColor SecondPortColour(0, 130, 0);
const QColor SecondPortPrintedColour(230, 120, 0);
const QColor RippleColour(0, 150, 0);
const QColor OffsetColour(190, 100, 0);
// The match with a measured load: the load itself and the input of each network on it.
const QColor MeasuredLoadColour(120, 70, 20);
const QColor AnalyticMatchColour(0, 150, 150);
const QColor ChosenMatchColour(200, 0, 170);

// The network the design hands on to be built and exported, where it is
// another than the analytic one drawn beside it.
const MatchedNetwork* ChosenBeside(const MeasuredDesign& m) {
    const MatchedNetwork* chosen = NetworkToExport(m);
    return m.Match.Analytic && chosen == &*m.Match.Analytic ? nullptr : chosen;
}

// The printed ladder's curve a broad light dash beneath the computed one's
// line (the charts draw dashed curves beneath), so that both show where they coincide.
QPen CurvePen(const QColor& colour, bool dashed) {
    return dashed ? QPen(colour.lighter(125), 3.2, Qt::DashLine) : QPen(colour, 1.5, Qt::SolidLine);
}

// The scales of the whole view stop where a plot would show nothing more:
// the curves beyond them are marked at the edge.
constexpr double LossCeilingDb = 40;
constexpr double ReturnLossCeilingDb = 60;
constexpr double VswrCeiling = 10;
constexpr int MostMarkers = 20;

QTableWidgetItem* Cell(const QString& text, double value) {
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A button no wider than its caption needs, so that the rows fit a narrow window.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 14);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

QString Prompt() {
    return "Point at the chart to read it. A click places a marker; the wheel or a dragged box zooms; "
           "Shift and drag pans.";
}

}  // namespace

ResponseWindow::ResponseWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName("Response");
    setWindowTitle("Zembro Response");
    setWindowIcon(QIcon(ZembroPicture()));

    ViewChoice = new QComboBox(this);
    ViewChoice->setObjectName("ViewChoice");
    ViewChoice->addItems({"Insertion loss", "Return loss", "VSWR", "S21 phase", "Group delay", "Smith chart"});
    BandZoom = Button("Zoom to band", "BandZoom", this);
    BandZoom->setToolTip("Show the band, the value scale fitted to the curves in it");
    WholeSweep = Button("Whole sweep", "WholeSweep", this);
    WholeSweep->setToolTip("Undo the zoom: the whole sweep and its scale");
    SaveButton = Button("Save...", "SaveButton", this);
    SaveButton->setToolTip("Save the chart as PNG, SVG or PDF, or the sweep as CSV");
    TuneButton = Button("Tune...", "TuneButton", this);
    TuneButton->setToolTip("Tune each element by hand and watch the response follow");

    Chart = new ResponseChart(this);
    Chart->setObjectName("Chart");
    SmithPanel = new SmithView(this);
    SmithPanel->setObjectName("SmithView");
    Smith = SmithPanel->Chart();
    Charts = new QStackedWidget(this);
    Charts->setObjectName("Charts");
    Charts->addWidget(Chart);
    Charts->addWidget(SmithPanel);
    // The stack is as tall as its tallest page needs, whichever shows, each
    // chart with its legend's rows: the window's minimum then holds every
    // chart and its legend clear of the controls below it.
    Tabs = new QTabWidget(this);
    Tabs->setObjectName("ResponseTabs");
    Tabs->addTab(Charts, "Response");
    SchematicTab = new SchematicPane("ResponseSchematic", this);
    Tabs->addTab(SchematicTab, "Schematic");

    SweepStart = new QDoubleSpinBox(this);
    SweepStart->setObjectName("SweepStart");
    SweepStop = new QDoubleSpinBox(this);
    SweepStop->setObjectName("SweepStop");
    for (QDoubleSpinBox* box : {SweepStart, SweepStop}) {
        box->setDecimals(4);
        box->setRange(0, 10000);
        box->setKeyboardTracking(false);
        box->setAccelerated(true);
    }
    SweepPoints = new QSpinBox(this);
    SweepPoints->setObjectName("SweepPoints");
    SweepPoints->setRange(FewestSweepPoints, MostSweepPoints);
    SweepPoints->setKeyboardTracking(false);
    LogFrequency = new QCheckBox("Log", this);
    LogFrequency->setObjectName("LogFrequency");
    LogFrequency->setToolTip("Frequencies evenly spaced on a logarithmic axis");
    DefaultSweep = Button("Default", "DefaultSweep", this);
    DefaultSweep->setToolTip("The design's own sweep: one bandwidth either side of the band, from DC where it is near");

    Readout = new WrappedLabel(this);
    Readout->setObjectName("Readout");
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);

    MarkerEntry = new QLineEdit(this);
    MarkerEntry->setObjectName("MarkerEntry");
    MarkerEntry->setPlaceholderText("GHz");
    MarkerEntry->setMaximumWidth(70);
    AddMarkerButton = Button("Add", "AddMarkerButton", this);
    RemoveMarkerButton = Button("Remove", "RemoveMarkerButton", this);
    RemoveMarkerButton->setToolTip("Remove the selected markers, or the last one");
    ClearMarkersButton = Button("Clear", "ClearMarkersButton", this);
    MarkerElements = new QComboBox(this);
    MarkerElements->setObjectName("MarkerElements");
    MarkerElements->addItems({"as computed", "as printed"});
    MarkerElements->setToolTip("The element values whose figures the table lists");
    Markers = new QTableWidget(0, MarkerColumnCount, this);
    Markers->setObjectName("Markers");
    Markers->setHorizontalHeaderLabels({"f (GHz)", "IL (dB)", "RL (dB)", "VSWR",
                                        QString::fromUtf8("S21 (\u00B0)"), "Delay (ns)"});
    Markers->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Markers->horizontalHeader()->setMinimumSectionSize(40);
    Markers->verticalHeader()->setDefaultSectionSize(Markers->fontMetrics().height() + 4);
    Markers->setSelectionBehavior(QAbstractItemView::SelectRows);

    Limit = new WrappedLabel(this);
    Limit->setObjectName("Limit");
    Limit->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("View", this));
    top->addWidget(ViewChoice);
    top->addStretch();
    top->addWidget(BandZoom);
    top->addWidget(WholeSweep);
    top->addWidget(TuneButton);
    top->addWidget(SaveButton);
    auto* sweep = new QHBoxLayout;
    sweep->addWidget(new QLabel("Sweep", this));
    sweep->addWidget(SweepStart, 1);
    sweep->addWidget(new QLabel("to", this));
    sweep->addWidget(SweepStop, 1);
    sweep->addWidget(new QLabel("GHz,", this));
    sweep->addWidget(SweepPoints, 1);
    sweep->addWidget(new QLabel("points", this));
    sweep->addWidget(LogFrequency);
    sweep->addWidget(DefaultSweep);
    auto* markers = new QHBoxLayout;
    markers->addWidget(new QLabel("Marker at", this));
    markers->addWidget(MarkerEntry);
    markers->addWidget(AddMarkerButton);
    markers->addWidget(RemoveMarkerButton);
    markers->addWidget(ClearMarkersButton);
    markers->addStretch();
    markers->addWidget(MarkerElements);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(Tabs, 1);
    layout->addLayout(sweep);
    layout->addWidget(Readout);
    layout->addLayout(markers);
    layout->addWidget(Markers);
    layout->addWidget(Limit);
    resize(PreferredSize());

    chooseFile_ = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return ChooseSaveFile(this, caption, suggestion, filter);
    };
    SchematicTab->SetSay([this](const QString& text, bool) { Readout->setText(text); });

    connect(ViewChoice, &QComboBox::currentIndexChanged, this, [this] {
        Charts->setCurrentWidget(View() == ResponseView::Smith ? static_cast<QWidget*>(SmithPanel) : Chart);
        Redraw(true);
        RenewTexts();
    });
    connect(BandZoom, &QPushButton::clicked, Chart, &ResponseChart::ShowBand);
    connect(WholeSweep, &QPushButton::clicked, this, [this] {
        Chart->ShowWhole();
        Smith->ShowWhole();
    });
    connect(SaveButton, &QPushButton::clicked, this, &ResponseWindow::Save);
    connect(TuneButton, &QPushButton::clicked, this, [this] {
        TuningPanel* tuning = Tuning();
        // Placed anew each time it opens, for its rows follow the design.
        if (!tuning->isVisible()) PlaceTuning(*tuning, *this);
        tuning->show();
        tuning->raise();
        tuning->activateWindow();
    });
    connect(SweepStart, &QDoubleSpinBox::valueChanged, this, &ResponseWindow::ApplySweepControls);
    connect(SweepStop, &QDoubleSpinBox::valueChanged, this, &ResponseWindow::ApplySweepControls);
    connect(SweepPoints, &QSpinBox::valueChanged, this, &ResponseWindow::ApplySweepControls);
    connect(LogFrequency, &QCheckBox::toggled, this, &ResponseWindow::ApplySweepControls);
    connect(DefaultSweep, &QPushButton::clicked, this, [this] {
        // The sweep of the exports and of zembro-batch, its point count too; the axis stays as chosen.
        SweepRange sweep = DefaultSweepRange(design_.Request, design_.State);
        sweep.Scale = sweep_.Scale;
        SetSweep(sweep);
    });
    connect(Chart, &ResponseChart::PointerAt, this, &ResponseWindow::PointAt);
    connect(Smith, &SmithChart::PointerAt, this, &ResponseWindow::PointAt);
    connect(Chart, &ResponseChart::Clicked, this, &ResponseWindow::AddMarker);
    connect(Smith, &SmithChart::Clicked, this, &ResponseWindow::AddMarker);
    connect(MarkerEntry, &QLineEdit::returnPressed, this, &ResponseWindow::AddTypedMarker);
    connect(AddMarkerButton, &QPushButton::clicked, this, &ResponseWindow::AddTypedMarker);
    connect(RemoveMarkerButton, &QPushButton::clicked, this, &ResponseWindow::RemoveSelectedMarkers);
    connect(ClearMarkersButton, &QPushButton::clicked, this, &ResponseWindow::ClearMarkers);
    connect(MarkerElements, &QComboBox::currentIndexChanged, this, &ResponseWindow::RefreshMarkers);

    ShowSweepInControls();
    ShowDesign({});
}

// ---- The design and its sweep

void ResponseWindow::ShowDesign(const DesignSnapshot& design) {
    design_ = design;
    built_.Set(nullptr);  // a Build run belongs to the design it ran for
    strip_.Set(nullptr);  // and so does a realisation
    advice_ = AdviceFor(design_);
    bool sameBand = false;
    if (design_.Listed()) {
        sameBand = design_.State.LowerFreqMHz == sweepLowerMHz_ && design_.State.UpperFreqMHz == sweepUpperMHz_ &&
                   design_.Request.Topology == sweepTopology_;
        if (!sameBand) {
            SweepRange sweep = DefaultSweepRange(design_.Request, design_.State);
            sweep.Points = sweep_.Points;
            sweep.Scale = sweep_.Scale;
            sweep_ = RunnableSweep(sweep);
            sweepLowerMHz_ = design_.State.LowerFreqMHz;
            sweepUpperMHz_ = design_.State.UpperFreqMHz;
            sweepTopology_ = design_.Request.Topology;
            markers_.clear();
            markerNumbers_.clear();
            nextMarker_ = 1;
            pointer_.reset();
            ShowSweepInControls();
        }
    }
    Recompute();
    if (tuning_) tuning_->ShowDesign(design_, frequencies_);
    Redraw(sameBand);
    RenewTexts();
    ShowSchematic();
}

void ResponseWindow::ShowSchematic() {
    SchematicTab->Show(ShownSchematic(), design_.Measured ? design_.Measured->LoadFile : std::filesystem::path(),
                       design_.DesignFile);
}

std::optional<TuningSubject> ResponseWindow::ShownSubject() const {
    if (!design_.Listed()) return std::nullopt;
    if (tuning_ && tuning_->Tuned()) {
        TuningSubject tuned = *tuning_->Subject();
        tuned.Designed = tuning_->TunedNetwork();
        return tuned;
    }
    if (MeasuredNetworkToBuild(design_)) return SnapshotTuningSubject(design_);
    TuningSubject ladder;
    ladder.Designed = computedNetwork_;
    return ladder;
}

Schematic ResponseWindow::ShownSchematic() const {
    if (design_.Listed() && tuning_ && tuning_->Tuned()) {
        return TunedSchematic(design_, *tuning_->Subject(), tuning_->Values());
    }
    return ShownNetworkSchematic(design_);
}

void ResponseWindow::ShowBuild(std::shared_ptr<const DesignBuild> build) {
    built_.Set(design_.Listed() ? std::move(build) : nullptr);
    built_.Sweep(frequencies_);
    Redraw(true);
    RenewTexts();
}

void ResponseWindow::ShowMicrostrip(std::shared_ptr<const DesignMicrostrip> strip) {
    strip_.Set(design_.Listed() ? std::move(strip) : nullptr);
    strip_.Sweep(frequencies_);
    Redraw(true);
}

void ResponseWindow::SetView(ResponseView view) { ViewChoice->setCurrentIndex(static_cast<int>(view)); }

void ResponseWindow::SetSweep(const SweepRange& sweep) {
    sweep_ = RunnableSweep(sweep);
    ShowSweepInControls();
    Recompute();
    Redraw(false);
    RenewTexts();
}

void ResponseWindow::ApplySweepControls() {
    SweepRange sweep;
    sweep.StartGHz = SweepStart->value();
    sweep.StopGHz = SweepStop->value();
    sweep.Points = SweepPoints->value();
    sweep.Scale = LogFrequency->isChecked() ? FrequencyScale::Logarithmic : FrequencyScale::Linear;
    if (sweep == sweep_) return;
    SetSweep(sweep);
}

void ResponseWindow::ShowSweepInControls() {
    const QSignalBlocker a(SweepStart), b(SweepStop), c(SweepPoints), d(LogFrequency);
    SweepStart->setValue(sweep_.StartGHz);
    SweepStop->setValue(sweep_.StopGHz);
    SweepPoints->setValue(sweep_.Points);
    LogFrequency->setChecked(sweep_.Scale == FrequencyScale::Logarithmic);
    // The boxes hold what the sweep runs, to their decimals.
    sweep_.StartGHz = SweepStart->value();
    sweep_.StopGHz = SweepStop->value();
    sweep_ = RunnableSweep(sweep_);
}

void ResponseWindow::Recompute() {
    frequencies_.clear();
    computed_.clear();
    printed_.clear();
    if (!design_.Listed()) return;
    frequencies_ = SweepFrequencies(sweep_);
    computedNetwork_ = design_.Result.Ladder;
    printedNetwork_ = PrintedNetwork(design_.Result.Ladder);
    computed_ = SweepNetwork(computedNetwork_, frequencies_);
    printed_ = SweepNetwork(printedNetwork_, frequencies_);
    built_.Sweep(frequencies_);
    strip_.Sweep(frequencies_);
    if (tuning_) tuning_->SetSweep(frequencies_);
}

// ---- The charts

ChartContent ResponseWindow::ContentOfView() const {
    ChartContent c;
    c.LogFrequency = sweep_.Scale == FrequencyScale::Logarithmic;
    const ResponseView view = View();
    switch (view) {
    case ResponseView::InsertionLoss: c.ValueLabel = "Insertion loss (dB)"; break;
    case ResponseView::ReturnLoss: c.ValueLabel = "Return loss (dB)"; break;
    case ResponseView::Vswr: c.ValueLabel = "VSWR"; break;
    case ResponseView::Phase: c.ValueLabel = QString::fromUtf8("S21 phase (\u00B0)"); break;
    case ResponseView::GroupDelay: c.ValueLabel = "Group delay (ns)"; break;
    case ResponseView::Smith: break;
    }
    if (!design_.Listed()) {
        c.Message = design_.SearchedOnly() ? QString("No response: the route search alone designed the last network")
                    : design_.Present ? QString("No response: %1")
                                          .arg(QString::fromStdString(OutcomeStatus(design_.Result.Outcome,
                                                                                    design_.Result.Mode))
                                                   .trimmed())
                                    : QString("Calculate a design to see its response");
        return c;
    }
    c.FrequenciesGHz = frequencies_;
    c.LowerEdgeGHz = design_.State.LowerFreqMHz / 1000;
    c.UpperEdgeGHz = design_.State.UpperFreqMHz / 1000;
    auto value = [view](const NetworkResponse& r) {
        switch (view) {
        case ResponseView::InsertionLoss: return r.InsertionLossDb;
        case ResponseView::ReturnLoss: return r.ReturnLossLowDb;
        case ResponseView::Vswr: return r.VswrLow;
        case ResponseView::Phase: return r.PhaseS21Deg;
        case ResponseView::GroupDelay: return r.GroupDelayNs;
        case ResponseView::Smith: break;
        }
        return 0.0;
    };
    ChartCurve computed{"as computed", CurvePen(ComputedColour, false), {}};
    ChartCurve printed{"as printed", CurvePen(PrintedColour, true), {}};
    for (std::size_t i = 0; i < frequencies_.size(); ++i) {
        computed.Values.push_back(value(computed_[i]));
        printed.Values.push_back(value(printed_[i]));
    }
    c.Curves = {computed, printed};
    // Beside the ladder between its terminations, what the network to build
    // does with the measured load, seen from the source, at the file's frequencies.
    const bool matchView = view == ResponseView::ReturnLoss || view == ResponseView::Vswr;
    if (const MeasuredDesign* m = ShownMeasured(); m && matchView) {
        const struct {
            const MatchedNetwork* Network;
            const char* Name;
            QColor Colour;
        } matches[] = {{m->Match.Analytic ? &*m->Match.Analytic : nullptr, "analytic network on the measured load",
                        AnalyticMatchColour},
                       {ChosenBeside(*m), "chosen network on the measured load", ChosenMatchColour}};
        for (const auto& match : matches) {
            if (!match.Network) continue;
            ChartCurve curve{match.Name, QPen(match.Colour, 2), {}, {}};
            for (const MatchPoint& p : match.Network->Evaluation.Points) {
                curve.FrequenciesGHz.push_back(p.FrequencyGHz);
                curve.Values.push_back(view == ResponseView::ReturnLoss ? p.ReturnLossDb : p.Vswr);
            }
            c.Curves.push_back(std::move(curve));
        }
    }
    if (view == ResponseView::InsertionLoss || view == ResponseView::ReturnLoss) {
        for (ChartCurve& curve : built_.Curves(view == ResponseView::InsertionLoss)) {
            c.Curves.push_back(std::move(curve));
        }
    }
    if (strip_.Present() && view <= ResponseView::Vswr) {
        c.Curves.push_back(strip_.Curve(view == ResponseView::InsertionLoss ? MicrostripCurves::Quantity::InsertionLoss
                                        : view == ResponseView::ReturnLoss  ? MicrostripCurves::Quantity::ReturnLoss
                                                                            : MicrostripCurves::Quantity::Vswr));
    }
    if (const TunedResponse* tuned = ShownTuning(); tuned && view <= ResponseView::Vswr) {
        c.Curves.push_back(TunedChartCurve(*tuned, view == ResponseView::InsertionLoss ? TunedQuantity::InsertionLoss
                                                   : view == ResponseView::ReturnLoss  ? TunedQuantity::ReturnLoss
                                                                                       : TunedQuantity::Vswr));
    }

    const double offset = DesignedOffsetFactor(design_.Request, design_.State);
    const double worst = DesignedWorstReflection(design_.Request, design_.State);
    const QPen ripplePen(RippleColour, 1.3, Qt::DotLine);
    switch (view) {
    case ResponseView::InsertionLoss:
        c.Anchor = 0;
        c.Ceiling = LossCeilingDb;
        c.References = {{"designed maximum loss", ripplePen, Db(1 + offset + design_.State.EpsilonSq)}};
        if (offset > 0) c.References.push_back({"designed offset", QPen(OffsetColour, 1.3, Qt::DotLine), Db(1 + offset)});
        break;
    case ResponseView::ReturnLoss:
        c.Anchor = 0;
        c.Ceiling = ReturnLossCeilingDb;
        c.References = {{"designed worst return loss", ripplePen, -20 * std::log10(worst)}};
        break;
    case ResponseView::Vswr:
        c.Anchor = 1;
        c.Ceiling = VswrCeiling;
        c.References = {{"designed worst VSWR", ripplePen, VswrOfReflection(worst)}};
        break;
    case ResponseView::Phase:
        c.WholeScale = QCPRange(-180, 180);
        c.ValueStep = 45;
        c.WrapSpan = 360;
        break;
    case ResponseView::GroupDelay: c.Anchor = 0; break;
    case ResponseView::Smith: break;
    }
    return c;
}

SmithContent ResponseWindow::SmithContentOfSweep() const {
    SmithContent c;
    if (!design_.Listed()) {
        c.Message = ContentOfView().Message;
        return c;
    }
    c.FrequenciesGHz = frequencies_;
    c.LowerEdgeGHz = design_.State.LowerFreqMHz / 1000;
    c.UpperEdgeGHz = design_.State.UpperFreqMHz / 1000;
    struct Trace {
        const zembro::Network* Network;
        bool Port2;
        QColor Colour;
        bool Printed;
    };
    const Trace traces[] = {
        {&computedNetwork_, false, ComputedColour, false},
        {&computedNetwork_, true, SecondPortColour, false},
        {&printedNetwork_, false, PrintedColour, true},
        {&printedNetwork_, true, SecondPortPrintedColour, true},
    };
    for (const Trace& t : traces) {
        const Network& n = *t.Network;
        // The printed ladder's curve a broad dashed band beneath the computed
        // one, so that the two stay apart to the eye where they coincide.
        SmithTrace trace{QString("input at port %1%2").arg(t.Port2 ? "2" : "1", t.Printed ? ", as printed" : ""),
                         CurvePen(t.Colour, t.Printed),
                         {}};
        trace.ReferenceOhms = t.Port2 ? n.LoadOhms : n.SourceOhms;
        trace.Beneath = t.Printed;
        for (double f : frequencies_) {
            const ScatteringMatrix s = ScatteringParameters(n, f, n.SourceOhms, n.LoadOhms);
            trace.Reflection.push_back(t.Port2 ? s.S22 : s.S11);
        }
        c.Traces.push_back(std::move(trace));
    }
    c.References = {{"port 1 termination", computedNetwork_.SourceOhms},
                    {"port 2 termination", computedNetwork_.LoadOhms},
                    {"standard", 50}};
    c.PathSubject = ShownSubject();
    if (tuning_ && tuning_->Tuned()) {
        c.PathName = "the tuned network";
    } else if (MeasuredNetworkToBuild(design_)) {
        const MeasuredDesign* m = ShownMeasured();
        const QString chosen = m ? ChosenNetworkName(*m) : QString();
        c.PathName = (chosen.isEmpty() ? QString("the network to build") : chosen) + " on the measured load";
    }
    // The measured load over the band and the input of each network on it,
    // referred to the source's resistance.
    if (const MeasuredDesign* m = ShownMeasured()) {
        c.References.push_back({"measured source", m->SourceOhms});
        SmithTrace load{"measured load", QPen(MeasuredLoadColour, 1.8, Qt::DotLine), {}, {}};
        load.ReferenceOhms = m->SourceOhms;
        for (const LoadSample& sample : m->BandSamples) {
            load.FrequenciesGHz.push_back(sample.FrequencyGHz);
            load.Reflection.push_back(LoadReflection(sample, m->SourceOhms));
        }
        c.Traces.push_back(std::move(load));
        const struct {
            const MatchedNetwork* Network;
            const char* Name;
            QColor Colour;
        } matches[] = {{m->Match.Analytic ? &*m->Match.Analytic : nullptr, "input, analytic network", AnalyticMatchColour},
                       {ChosenBeside(*m), "input, chosen network", ChosenMatchColour}};
        for (const auto& match : matches) {
            if (!match.Network) continue;
            SmithTrace input{match.Name, QPen(match.Colour, 2), {}, {}};
            input.ReferenceOhms = m->SourceOhms;
            for (const LoadSample& sample : m->BandSamples) {
                input.FrequenciesGHz.push_back(sample.FrequencyGHz);
                input.Reflection.push_back(MatchInputReflection(match.Network->Network, sample));
            }
            c.Traces.push_back(std::move(input));
        }
    }
    if (strip_.Present()) c.Traces.push_back(strip_.Trace());
    if (const TunedResponse* tuned = ShownTuning()) {
        c.Traces.push_back(TunedSmithTrace(*tuned, tuning_->Subject()->Designed.SourceOhms));
    }
    return c;
}

ResponseWindow::~ResponseWindow() {
    // The tuning goes with this window, after its members: it tells nothing more.
    if (tuning_) tuning_->SetTunedHandler({});
}

TuningPanel* ResponseWindow::Tuning() {
    if (!tuning_) {
        tuning_ = new TuningPanel(this);
        tuning_->ShowDesign(design_, frequencies_);
        tuning_->SetFileChooser([this](const QString& caption, const QString& suggestion, const QString& filter) {
            return chooseFile_(caption, suggestion, filter);
        });
        tuning_->SetTunedHandler([this](bool settled) {
            if (settled || !ReplotTuned()) Redraw(true);
            if (settled) ShowSchematic();
        });
        PlaceTuning(*tuning_, *this);
    }
    return tuning_;
}

bool ResponseWindow::ReplotTuned() {
    const TunedResponse* tuned = ShownTuning();
    if (!tuned) return false;
    if (View() == ResponseView::Smith) {
        const std::vector<SmithTrace>& traces = Smith->Content().Traces;
        if (traces.empty() || !traces.back().Name.startsWith("tuned")) return false;
        SmithTrace trace = TunedSmithTrace(*tuned, tuning_->Subject()->Designed.SourceOhms);
        const SmithTrace drawn = Smith->ReferredTrace(trace);
        Smith->KeepTrace(traces.size() - 1, std::move(trace));
        return ReplotTunedTrace(*Smith, Smith->TraceCurve(traces.size() - 1), drawn);
    }
    const std::size_t n = Chart->Content().Curves.size();
    if (n == 0 || Chart->Content().Curves.back().Name != "tuned") return false;
    const ChartCurve curve = TunedChartCurve(*tuned, View() == ResponseView::InsertionLoss ? TunedQuantity::InsertionLoss
                                                     : View() == ResponseView::ReturnLoss  ? TunedQuantity::ReturnLoss
                                                                                           : TunedQuantity::Vswr);
    return ReplotTunedGraph(*Chart, Chart->CurveGraph(n - 1), curve);
}

const TunedResponse* ResponseWindow::ShownTuning() const {
    return design_.Listed() && tuning_ && (tuning_->isVisible() || tuning_->Tuned()) ? tuning_->Response() : nullptr;
}

const MeasuredDesign* ResponseWindow::ShownMeasured() const {
    if (!design_.Listed() || !design_.Measured || !design_.Measured->Match.Analytic) return nullptr;
    return design_.Measured.get();
}

void ResponseWindow::Redraw(bool keepFrequencies) {
    const bool listed = design_.Listed();
    for (QWidget* control : std::initializer_list<QWidget*>{BandZoom, WholeSweep, SaveButton, TuneButton, SweepStart, SweepStop,
                                                            SweepPoints, LogFrequency, DefaultSweep, MarkerEntry,
                                                            AddMarkerButton, RemoveMarkerButton, ClearMarkersButton,
                                                            MarkerElements}) {
        control->setEnabled(listed);
    }
    BandZoom->setEnabled(listed && View() != ResponseView::Smith);
    // The Smith chart's curves, path and markers drawn once, together.
    const SmithChart::Batch once(*Smith);
    if (View() == ResponseView::Smith) {
        SmithPanel->SetContent(SmithContentOfSweep());
        if (listed) SmithPanel->SetPathFrequencyDefault((design_.State.LowerFreqMHz + design_.State.UpperFreqMHz) / 2000);
    } else {
        Chart->SetContent(ContentOfView(), keepFrequencies);
    }
    RefreshMarkers();
}

// ---- The texts

QString ResponseWindow::ReadoutAt(double f) const {
    if (!design_.Listed()) return NoResponseText(design_, advice_);
    const NetworkResponse c = AnalyseNetwork(computedNetwork_, f);
    const NetworkResponse p = AnalyseNetwork(printedNetwork_, f);
    const QString at = FrequencyText(f) + ": ";
    auto both = [&](const QString& quantity, const QString& computed, const QString& printed) {
        return at + QString("%1 %2 as computed, %3 as printed").arg(quantity, computed, printed);
    };
    switch (View()) {
    case ResponseView::InsertionLoss:
        return both("insertion loss", InsertionLossText(c.InsertionLossDb), InsertionLossText(p.InsertionLossDb));
    case ResponseView::ReturnLoss:
        return both("return loss", ReturnLossText(c.ReturnLossLowDb), ReturnLossText(p.ReturnLossLowDb));
    case ResponseView::Vswr: return both("VSWR", VswrText(c.VswrLow), VswrText(p.VswrLow));
    case ResponseView::Phase: return both("S21 phase", PhaseText(c.PhaseS21Deg), PhaseText(p.PhaseS21Deg));
    case ResponseView::GroupDelay:
        return both("group delay", GroupDelayText(c.GroupDelayNs), GroupDelayText(p.GroupDelayNs));
    case ResponseView::Smith: {
        const Network& n = computedNetwork_;
        const ScatteringMatrix s = ScatteringParameters(n, f, n.SourceOhms, n.LoadOhms);
        return at + "as computed, S11 " + ReflectionText(s.S11) + "; S22 " + ReflectionText(s.S22);
    }
    }
    return {};
}

void ResponseWindow::PointAt(double frequencyGHz) {
    if (!design_.Listed() || !std::isfinite(frequencyGHz) || frequencyGHz < 0) return;
    pointer_ = frequencyGHz;
    Readout->setText(ReadoutAt(frequencyGHz));
}

void ResponseWindow::RenewTexts() {
    if (!design_.Listed()) {
        Readout->setText(NoResponseText(design_, advice_));
    } else if (pointer_) {
        Readout->setText(ReadoutAt(*pointer_));
    } else {
        Readout->setText(Prompt());
    }
    QString limit = LimitText(design_);
    if (design_.Present && design_.Result.Outcome == Outcome::MinimumQCase) {
        limit = "Minimum Q case: the design ended at the smallest offset. " + limit;
    }
    if (const MeasuredDesign* m = ShownMeasured()) {
        const auto worst = [](const MatchedNetwork& n) {
            return QString("%1 (VSWR %2)")
                .arg(QString::number(n.Evaluation.GammaMax, 'f', 4), VswrText(n.Evaluation.VswrMax));
        };
        limit += QString(" On the measured load the analytic network keeps it at %1").arg(worst(*m->Match.Analytic));
        const MatchedNetwork* chosen = ChosenBeside(*m);
        limit += chosen ? QString(", %1 at %2.").arg(ChosenNetworkName(*m), worst(*chosen)) : QString(".");
    }
    Limit->setText(limit);
    Limit->setVisible(!limit.isEmpty());
}

// ---- Markers

const Network& ResponseWindow::MarkerNetwork() const {
    return MarkerElements->currentIndex() == 1 ? printedNetwork_ : computedNetwork_;
}

void ResponseWindow::AddMarker(double frequencyGHz) {
    if (!design_.Listed() || !std::isfinite(frequencyGHz) || frequencyGHz < 0) return;
    if (static_cast<int>(markers_.size()) >= MostMarkers) {
        Readout->setText(QString("At most %1 markers: remove one to place another.").arg(MostMarkers));
        return;
    }
    // A marker stands on the curves, which the sweep bounds.
    if (frequencies_.empty() || frequencyGHz < frequencies_.front() || frequencyGHz > frequencies_.back()) {
        Readout->setText(QString("No marker at %1 GHz: the sweep runs from %2 to %3 GHz; widen it to place one there.")
                             .arg(QString::number(frequencyGHz, 'g', 6),
                                  QString::number(frequencies_.empty() ? 0 : frequencies_.front(), 'g', 6),
                                  QString::number(frequencies_.empty() ? 0 : frequencies_.back(), 'g', 6)));
        return;
    }
    markers_.push_back(frequencyGHz);
    markerNumbers_.push_back(nextMarker_++);
    RefreshMarkers();
}

void ResponseWindow::AddTypedMarker() {
    // The typed frequency is read as a setting: one decimal number, the whole text.
    const std::optional<double> f = ReadOptionNumber(MarkerEntry->text().toStdString());
    if (!f) {
        Readout->setText(QString("The marker's \"%1\" is not a number: a marker needs a frequency in GHz, 0 or above.")
                             .arg(MarkerEntry->text().trimmed()));
        return;
    }
    if (!std::isfinite(*f) || *f < 0) {
        Readout->setText("A marker needs a frequency in GHz, 0 or above.");
        return;
    }
    AddMarker(*f + 0.0);  // -0 is the marker at 0
    MarkerEntry->clear();
}

void ResponseWindow::RemoveSelectedMarkers() {
    QList<int> rows;
    for (const QModelIndex& index : Markers->selectionModel()->selectedRows()) rows << index.row();
    if (rows.isEmpty() && !markers_.empty()) rows << static_cast<int>(markers_.size()) - 1;
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(markers_.size())) {
            markers_.erase(markers_.begin() + row);
            markerNumbers_.erase(markerNumbers_.begin() + row);
        }
    }
    RefreshMarkers();
}

void ResponseWindow::ClearMarkers() {
    markers_.clear();
    markerNumbers_.clear();
    nextMarker_ = 1;
    RefreshMarkers();
}

void ResponseWindow::RefreshMarkers() {
    const bool listed = design_.Listed();
    const std::vector<double> shown = listed ? markers_ : std::vector<double>{};
    Markers->clearContents();
    Markers->setRowCount(static_cast<int>(shown.size()));
    std::vector<SmithMarker> smith;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const double f = shown[k];
        const NetworkResponse r = AnalyseNetwork(MarkerNetwork(), f);
        const int row = static_cast<int>(k);
        const QString name = QString("M%1").arg(markerNumbers_[k]);
        Markers->setVerticalHeaderItem(row, new QTableWidgetItem(name));
        Markers->setItem(row, MarkerFrequencyColumn, Cell(QString::number(f, 'f', 4), f));
        Markers->setItem(row, MarkerLossColumn, Cell(InsertionLossText(r.InsertionLossDb).remove(" dB"), r.InsertionLossDb));
        Markers->setItem(row, MarkerReturnLossColumn, Cell(ReturnLossText(r.ReturnLossLowDb).remove(" dB"), r.ReturnLossLowDb));
        Markers->setItem(row, MarkerVswrColumn, Cell(VswrText(r.VswrLow).remove(":1"), r.VswrLow));
        Markers->setItem(row, MarkerPhaseColumn, Cell(PhaseText(r.PhaseS21Deg).remove(QString::fromUtf8("\u00B0")), r.PhaseS21Deg));
        Markers->setItem(row, MarkerDelayColumn, Cell(GroupDelayText(r.GroupDelayNs).remove(" ns"), r.GroupDelayNs));
        SmithMarker marker{name, {}};
        for (const Network* n : {&computedNetwork_, &computedNetwork_, &printedNetwork_, &printedNetwork_}) {
            const ScatteringMatrix s = ScatteringParameters(*n, f, n->SourceOhms, n->LoadOhms);
            const bool port1 = marker.Points.size() % 2 == 0;
            marker.Points.push_back(port1 ? s.S11 : s.S22);
            marker.ReferencesOhms.push_back(port1 ? n->SourceOhms : n->LoadOhms);
        }
        smith.push_back(std::move(marker));
    }
    // The table as tall as its rows, from one to five; more scroll.
    const int rows = std::clamp(Markers->rowCount(), 1, 5);
    Markers->setFixedHeight(Markers->horizontalHeader()->sizeHint().height() +
                            rows * Markers->verticalHeader()->defaultSectionSize() + 2 * Markers->frameWidth());
    if (View() == ResponseView::Smith) {
        Smith->SetMarkers(smith);
    } else {
        Chart->SetMarkers(shown, listed ? markerNumbers_ : std::vector<int>{});
    }
}

// ---- Saving

QString ResponseWindow::PictureTitle() const {
    const LadderHeading heading = HeadingOf(design_.Request, design_.State);
    const Network& n = design_.Result.Ladder;
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    // The view's name within a sentence: VSWR, S21 and Smith keep their capitals.
    const char* const views[] = {"insertion loss", "return loss", "VSWR", "S21 phase", "group delay", "Smith chart"};
    QString title = QString("Zembro: %1 of the %2 ladder, N=%3, %4 to %5 GHz, %6 to %7 ohm")
                        .arg(views[static_cast<int>(View())],
                             heading.Topology == Topology::QuasiLowpass ? "quasi-lowpass" : "quasi-highpass")
                        .arg(heading.Order)
                        .arg(number(heading.LowerGHz), number(heading.UpperGHz), number(n.SourceOhms), number(n.LoadOhms));
    if (View() == ResponseView::Smith) title += QString(", referred to %1 ohm").arg(number(Smith->ReferenceOhms()));
    return title;
}

std::optional<ExportOutcome> ResponseWindow::Refused(const QString& path) const {
    return RefusedTarget(path.toStdString(), QDir::current().filePath(ReportFileName).toStdString(),
                         design_.Measured.get(), design_.DesignFile);
}

bool ResponseWindow::SavePicture(const QString& path) {
    if (!design_.Listed() || Refused(path)) return false;
    QCustomPlot& chart = View() == ResponseView::Smith ? static_cast<QCustomPlot&>(*Smith) : *Chart;
    const QByteArray picture = ChartPicture(chart, QFileInfo(path).suffix(), {}, PictureTitle());
    if (picture.isEmpty()) return false;
    return WriteExportFile(path.toStdString(), std::string_view(picture.constData(), std::size_t(picture.size())))
        .Written();
}

QImage ResponseWindow::ChartImage(QSize size, double scale) {
    QCustomPlot& chart = View() == ResponseView::Smith ? static_cast<QCustomPlot&>(*Smith) : *Chart;
    return chart.toPixmap(size.width(), size.height(), scale).toImage();
}

bool ResponseWindow::SaveSweep(const QString& path) {
    if (!design_.Listed() || Refused(path)) return false;
    return WriteExportFile(path.toStdString(),
                           ResponseTableAt(design_.Result.Ladder, PassbandOf(design_.Request, design_.State), frequencies_).Text)
        .Written();
}

void ResponseWindow::Save() {
    if (!design_.Listed()) return;
    QString path = chooseFile_("Save the response", "zembro_response.png",
                               "PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf);;Sweep as CSV (*.csv)");
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".png";
    if (const auto refused = Refused(path)) {
        Readout->setText(QString("%1 is the %2: nothing saved.")
                             .arg(path, *refused == ExportOutcome::WouldReplaceReport       ? "report file"
                                        : *refused == ExportOutcome::WouldReplaceDesignFile ? "design file"
                                                                                            : "measured load's data"));
        return;
    }
    const bool sweep = QFileInfo(path).suffix().compare("csv", Qt::CaseInsensitive) == 0;
    const bool saved = sweep ? SaveSweep(path) : SavePicture(path);
    Readout->setText(saved ? QString("Saved %1 to %2.").arg(sweep ? "the sweep" : "the chart", path)
                           : QString("%1 could not be written (a picture is .png, .svg or .pdf; the sweep .csv).")
                                 .arg(path));
}

}  // namespace zembro::ui
