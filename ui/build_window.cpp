#include "ui/build_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <system_error>

#include "analysis/build/standard_values.h"
#include "core/enum_names.h"
#include "core/option_numbers.h"
#include "ui/build_charts.h"
#include "ui/file_dialogs.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"

namespace zembro::ui {

namespace {

constexpr double Lossless = std::numeric_limits<double>::infinity();

// What the window offers before its first run: the series that chip
// inductors and capacitors commonly come in, typical Q's of such parts at
// microwave frequencies, 5 % parts, and a Monte Carlo analysis of 10 000
// samples against 10 dB.
BuildSettings WindowDefaults() {
    BuildSettings s;
    s.Series.Inductors = ESeries::E12;
    s.Series.Capacitors = ESeries::E24;
    s.Q = {50, 200};
    s.Tolerance = {5, 5};
    s.Samples = 10'000;
    s.Seed = 1;
    s.ReturnLossLimitDb = 10;
    return s;
}

QString NotApplicable() { return QString::fromUtf8("\u2013"); }

QString CaseText(CaseSize size) {
    const std::string_view name = ToText(CaseSizeNames, size);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The parts that the re-centring chose are what is built: the value, and
// the case of a part of the table.
QString RecentredText(double value, char kind, std::optional<CaseSize> size) {
    QString text = QString::number(value, 'g', 6) + (kind == 'L' ? " nH" : " pF");
    if (size) text += " " + CaseText(*size);
    return text;
}

QString Unit(char kind) { return kind == 'L' ? " nH" : " pF"; }

QTableWidgetItem* Cell(const QString& text, std::optional<double> value = std::nullopt) {
    auto* item = new QTableWidgetItem(text);
    if (value) item->setData(Qt::UserRole, *value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem* ValueCell(std::optional<double> value, char kind, const QString& missing) {
    if (!value) {
        QTableWidgetItem* item = Cell(NotApplicable());
        item->setToolTip(missing);
        return item;
    }
    return Cell(QString::number(*value, 'g', 6) + Unit(kind), *value);
}

QLineEdit* Box(const char* name, QWidget* parent, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(width);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QComboBox* SeriesChoice(const char* name, QWidget* parent) {
    auto* choice = new QComboBox(parent);
    choice->setObjectName(name);
    choice->addItem("none");
    for (ESeries series : AllSeries)
        choice->addItem(QString::fromUtf8(SeriesName(series).data(), SeriesName(series).size()));
    return choice;
}

std::optional<ESeries> ChosenSeries(const QComboBox* choice) {
    const int index = choice->currentIndex();
    if (index <= 0 || index > static_cast<int>(std::size(AllSeries))) return std::nullopt;
    return AllSeries[index - 1];
}

void ChooseSeries(QComboBox* choice, std::optional<ESeries> series) {
    choice->setCurrentIndex(series ? static_cast<int>(*series) + 1 : 0);
}

// A box's text as the message quotes it.
std::string Quoted(const QString& text) { return "\"" + text.trimmed().toStdString() + "\""; }

// A box's number by the settings' rule (ReadOptionNumber): the whole text one
// decimal number; otherwise the box's own sentence, "what: "text" is not a number".
std::optional<double> ReadNumberBox(const QString& text, const char* what, std::optional<std::string>& problem) {
    const std::optional<double> value = ReadOptionNumber(text.toStdString());
    if (!value && !problem) problem = std::string(what) + ": " + Quoted(text) + " is not a number";
    return value;
}

// A quality factor: an empty box is a lossless part; a number beyond a
// double's range is no Q at all, not a lossless one.
double ReadQualityBox(const QString& text, const char* what, std::optional<std::string>& problem) {
    if (text.trimmed().isEmpty()) return Lossless;
    const std::optional<double> q = ReadNumberBox(text, what, problem);
    if (q && std::isinf(*q) && !problem) {
        problem = std::string(what) + " must be a number above 0, and finite (an empty box is a lossless part)";
    }
    return q.value_or(Lossless);
}

QString NumberText(double value) { return QString::number(value, 'g', 12); }
QString QualityText(double q) { return std::isinf(q) && q > 0 ? QString() : NumberText(q); }

QString NoDesignText(const DesignSnapshot& design) {
    if (!design.Present) return "No design to build: calculate one in the main window.";
    return "The last design stopped: there is nothing to build.";
}

QTableWidget* Table(const char* name, int rows, int columns, QWidget* parent) {
    auto* table = new QTableWidget(rows, columns, parent);
    table->setObjectName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setMinimumSectionSize(36);
    return table;
}

}  // namespace

BuildWindow::BuildWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName("Build");
    setWindowTitle("Zembro Build");
    setWindowIcon(QIcon(ZembroPicture()));

    PartsBox = new QGroupBox("Parts", this);
    PartsBox->setObjectName("PartsBox");
    InductorSeries = SeriesChoice("InductorSeries", PartsBox);
    CapacitorSeries = SeriesChoice("CapacitorSeries", PartsBox);
    InductorQ = Box("InductorQ", PartsBox, 56);
    CapacitorQ = Box("CapacitorQ", PartsBox, 56);
    for (QLineEdit* q : {InductorQ, CapacitorQ}) {
        q->setPlaceholderText("lossless");
        q->setToolTip("The parts' quality factor, constant over frequency; empty or inf for a lossless part");
    }
    InductorTolerance = Box("InductorTolerance", PartsBox, 44);
    CapacitorTolerance = Box("CapacitorTolerance", PartsBox, 44);
    BestCombination = new QCheckBox("Best combination of standard values", PartsBox);
    BestCombination->setObjectName("BestCombination");
    BestCombination->setToolTip(
        "Each element on either standard neighbour: the combination that reflects least in the band");
    auto* parts = new QGridLayout(PartsBox);
    parts->setContentsMargins(6, 4, 6, 4);
    parts->setVerticalSpacing(3);
    parts->addWidget(new QLabel("Series", PartsBox), 0, 1);
    parts->addWidget(new QLabel("Q (empty: lossless)", PartsBox), 0, 2);
    parts->addWidget(new QLabel("Tolerance (%)", PartsBox), 0, 3);
    parts->addWidget(new QLabel("Inductors", PartsBox), 1, 0);
    parts->addWidget(InductorSeries, 1, 1);
    parts->addWidget(InductorQ, 1, 2);
    parts->addWidget(InductorTolerance, 1, 3);
    parts->addWidget(new QLabel("Capacitors", PartsBox), 2, 0);
    parts->addWidget(CapacitorSeries, 2, 1);
    parts->addWidget(CapacitorQ, 2, 2);
    parts->addWidget(CapacitorTolerance, 2, 3);
    parts->addWidget(BestCombination, 3, 0, 1, 4);
    PartsCase = new QComboBox(PartsBox);
    PartsCase->setObjectName("PartsCase");
    PartsCase->addItem("Q only");
    for (CaseSize size : AllCaseSizes) PartsCase->addItem(CaseText(size));
    PartsCase->setToolTip("The parts' typical parasitics of a case size, from the table of parts; "
                          "Q only: the constant Q's above");
    PartsFolder = Box("PartsFolder", PartsBox, 60);
    PartsFolder->setAlignment(Qt::AlignLeft);
    PartsFolder->setPlaceholderText("no measured parts");
    PartsFolder->setToolTip("A folder of measured parts, one two-port file per standard value (L_3.3nH.s2p, "
                            "C_10pF.s2p); a kind it measures takes its files, the other the case");
    FolderButton = new QPushButton("Folder...", PartsBox);
    FolderButton->setObjectName("FolderButton");
    FolderButton->setToolTip("Choose the folder of measured parts");
    parts->addWidget(new QLabel("Parasitics", PartsBox), 4, 0);
    parts->addWidget(PartsCase, 4, 1);
    auto* folder = new QHBoxLayout;
    folder->setSpacing(3);
    folder->addWidget(PartsFolder, 1);
    folder->addWidget(FolderButton);
    parts->addLayout(folder, 4, 2, 1, 2);

    MonteCarloBox = new QGroupBox("Monte Carlo", this);
    MonteCarloBox->setObjectName("MonteCarloBox");
    Samples = Box("Samples", MonteCarloBox, 64);
    Samples->setToolTip(
        QString("Samples of the parts within their tolerances, 0 to %1; 0 runs none").arg(MostMonteCarloSamples));
    Seed = Box("Seed", MonteCarloBox, 64);
    Seed->setToolTip("The same seed draws the same samples on every machine");
    ReturnLossLimit = Box("ReturnLossLimit", MonteCarloBox, 44);
    ReturnLossLimit->setToolTip("A sample meets the limit with a worst in-band return loss at or above it");
    auto* monteCarlo = new QGridLayout(MonteCarloBox);
    monteCarlo->setContentsMargins(6, 4, 6, 4);
    monteCarlo->setVerticalSpacing(3);
    // One row, under the parts: the window fits the room beside the layout's
    // windows on a small screen.
    monteCarlo->addWidget(new QLabel("Samples", MonteCarloBox), 0, 0);
    monteCarlo->addWidget(Samples, 0, 1);
    monteCarlo->addWidget(new QLabel("Seed", MonteCarloBox), 0, 2);
    monteCarlo->addWidget(Seed, 0, 3);
    monteCarlo->addWidget(new QLabel("RL limit (dB)", MonteCarloBox), 0, 4);
    monteCarlo->addWidget(ReturnLossLimit, 0, 5);
    monteCarlo->setColumnStretch(6, 1);

    RunButton = new QPushButton("Run", this);
    RunButton->setObjectName("RunButton");
    RunButton->setDefault(true);
    RecentreButton = new QPushButton("Re-centre", this);
    RecentreButton->setObjectName("RecentreButton");
    RecentreButton->setToolTip("Run with the standard values (and the inductors' case) chosen for the best worst "
                               "return loss with the parts' parasitics; the Monte Carlo analysis takes those parts");
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 1);
    Progress->setValue(0);
    Progress->setFormat("no run yet");
    Message = new QLabel(this);
    Message->setObjectName("Message");
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Message->setMinimumWidth(100);
    Message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    Elements = Table("Elements", 0, BuildElementColumnCount, this);
    Elements->setHorizontalHeaderLabels({"#", "Kind", "Connection", "Computed", "Standard", "Chosen", "Re-centred"});
    Elements->horizontalHeaderItem(ElementRecentredColumn)
        ->setToolTip("The re-centring's part with the parasitics, and its case: what is built");
    Elements->verticalHeader()->setVisible(false);
    Elements->horizontalHeader()->setSectionResizeMode(ElementPositionColumn, QHeaderView::ResizeToContents);
    Elements->horizontalHeader()->setSectionResizeMode(ElementKindColumn, QHeaderView::ResizeToContents);
    Figures = Table("Figures", BuildFigureRowCount, BuildFigureColumnCount, this);
    Figures->setVerticalHeaderLabels({"Worst RL", "Largest IL"});
    Figures->verticalHeaderItem(FigureReturnLossRow)->setToolTip("The worst in-band return loss of the two ports'");
    Figures->verticalHeaderItem(FigureInsertionLossRow)->setToolTip("The largest in-band insertion loss");
    Figures->setHorizontalHeaderLabels({"computed", "standard", "chosen", "lossy", "parasitics", "re-centred"});
    const std::pair<BuildFigureColumn, const char*> figureTips[] = {
        {FigureComputedColumn, "The ladder as computed"},
        {FigureStandardColumn, "The ladder on the standard values"},
        {FigureChosenColumn, "The best combination of standard values"},
        {FigureLossyColumn, "The values built, with the parts' Q's"},
        {FigureParasiticColumn, "The values built before re-centring, with the parts' parasitics"},
        {FigureRecentredColumn, "The re-centred parts, with their parasitics"}};
    for (const auto& [column, tip] : figureTips) Figures->horizontalHeaderItem(column)->setToolTip(tip);
    const int figuresHeight = Figures->horizontalHeader()->sizeHint().height() +
                              BuildFigureRowCount * Figures->verticalHeader()->defaultSectionSize() +
                              2 * Figures->frameWidth();
    Figures->setFixedHeight(figuresHeight);
    Figures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Elements->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Two lines of text under each chart, however many its text takes.
    const int twoLines = 2 * fontMetrics().lineSpacing() + 2;
    Histogram = new QCustomPlot(this);
    Histogram->setObjectName("Histogram");
    PrepareBuildChart(*Histogram);
    YieldText = new QLabel(this);
    YieldText->setObjectName("YieldText");
    YieldText->setWordWrap(true);
    YieldText->setMinimumHeight(twoLines);
    YieldText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Sensitivity = new QCustomPlot(this);
    Sensitivity->setObjectName("Sensitivity");
    PrepareBuildChart(*Sensitivity);
    SensitivityText = new QLabel(this);
    SensitivityText->setObjectName("SensitivityText");
    SensitivityText->setWordWrap(true);
    SensitivityText->setMinimumHeight(twoLines);
    SensitivityText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* settings = new QVBoxLayout;
    settings->addWidget(PartsBox);
    settings->addWidget(MonteCarloBox);
    auto* run = new QHBoxLayout;
    run->addWidget(RunButton);
    run->addWidget(RecentreButton);
    run->addWidget(CancelButton);
    run->addWidget(Progress, 1);
    // The figures under the elements, each table the window's width: the
    // values and figures whole on a narrow screen.
    auto* tables = new QVBoxLayout;
    tables->setSpacing(2);
    tables->addWidget(Elements);
    tables->addWidget(Figures);
    auto* charts = new QGridLayout;
    charts->addWidget(Histogram, 0, 0);
    charts->addWidget(Sensitivity, 0, 1);
    charts->addWidget(YieldText, 1, 0, Qt::AlignTop);
    charts->addWidget(SensitivityText, 1, 1, Qt::AlignTop);
    charts->setColumnStretch(0, 3);
    charts->setColumnStretch(1, 2);
    charts->setRowStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(settings);
    layout->addLayout(run);
    layout->addWidget(Message);
    layout->addLayout(tables);
    auto* spread = new QWidget(this);
    charts->setContentsMargins(2, 2, 2, 2);
    spread->setLayout(charts);
    ResultTabs = new QTabWidget(this);
    ResultTabs->setObjectName("BuildTabs");
    ResultTabs->addTab(spread, "Yield and sensitivity");
    PartsSchematic = new SchematicPane("PartsSchematic", this);
    PartsSchematic->SetSay([this](const QString& text, bool) { SetMessage(text); });
    ResultTabs->addTab(PartsSchematic, "Schematic of the parts");
    layout->addWidget(ResultTabs, 1);
    // Below this the texts under the charts and the charts' legends would
    // crowd; it fits beside the layout's windows on a 1366 x 768 screen.
    setMinimumSize(440, 560);
    resize(PreferredSize());

    connect(RunButton, &QPushButton::clicked, this, &BuildWindow::Run);
    connect(RecentreButton, &QPushButton::clicked, this, &BuildWindow::Recentre);
    connect(FolderButton, &QPushButton::clicked, this, &BuildWindow::ChooseMeasuredFolder);
    partsTable_ = InstalledPartsTable();
    chooseFolder_ = [this] { return ChooseFolder(this, "Folder of measured parts"); };
    connect(CancelButton, &QPushButton::clicked, this, &BuildWindow::CancelRun);
    for (QLineEdit* box :
         {InductorQ, CapacitorQ, InductorTolerance, CapacitorTolerance, PartsFolder, Samples, Seed, ReturnLossLimit}) {
        connect(box, &QLineEdit::returnPressed, this, &BuildWindow::Run);
    }
    // The run is looked at from this thread, never called back from its own.
    poll_.setInterval(40);
    connect(&poll_, &QTimer::timeout, this, &BuildWindow::Poll);

    SetSettings(WindowDefaults());
    ShowDesign({});
}

BuildWindow::~BuildWindow() { StopRun(); }

void BuildWindow::closeEvent(QCloseEvent* event) {
    // A run of a window that goes is of no use: stopped, its thread joined.
    StopRun();
    RefreshControls();
    event->accept();
}

// ---- The design and its settings

void BuildWindow::ShowDesign(const DesignSnapshot& design) {
    const bool wasRunning = Running();
    const bool hadResults = shown_ != nullptr;
    StopRun();
    design_ = design;
    shown_.reset();
    ShowResults();
    if (!design_.Listed()) {
        SetMessage(NoDesignText(design_));
    } else if (wasRunning) {
        SetMessage("A new design stopped the run of the last one: Run builds the new design.");
    } else if (hadResults) {
        SetMessage("A new design: the last one's results are cleared; Run builds the new design.");
    } else if (MeasuredNetworkToBuild(design_)) {
        SetMessage(QString("Run builds %1 on the measured load.").arg(ChosenNetworkName(*design_.Measured)));
    } else if (SnapshotBuildSubject(design_).Counting == CountedFrom::Load) {
        SetMessage("Run builds the ladder without the load's own reactance, against the load, counted from the load.");
    } else {
        SetMessage("Run builds the design with these parts.");
    }
    RefreshControls();
}

void BuildWindow::ShowBuild(std::shared_ptr<const DesignBuild> build) {
    if (!build || !design_.Listed()) return;
    StopRun();
    shown_ = std::move(build);
    SetSettings(shown_->Settings);
    ShowResults();
    SetMessage("The last run of this design.");
    RefreshControls();
}

void BuildWindow::SetSettings(const BuildSettings& s) {
    ChooseSeries(InductorSeries, s.Series.Inductors);
    ChooseSeries(CapacitorSeries, s.Series.Capacitors);
    InductorQ->setText(QualityText(s.Q.Inductor));
    CapacitorQ->setText(QualityText(s.Q.Capacitor));
    InductorTolerance->setText(NumberText(s.Tolerance.Inductor));
    CapacitorTolerance->setText(NumberText(s.Tolerance.Capacitor));
    BestCombination->setChecked(s.BestCombination);
    Samples->setText(QString::number(s.Samples));
    Seed->setText(QString::number(s.Seed));
    ReturnLossLimit->setText(NumberText(s.ReturnLossLimitDb));
    PartsCase->setCurrentIndex(s.Parts.Case ? static_cast<int>(*s.Parts.Case) + 1 : 0);
    PartsFolder->setText(s.Parts.Measured ? QString::fromStdString(s.Parts.Measured->Folder.string()) : QString());
}

BuildSettingsReading BuildWindow::ReadSettings(bool recentre) const {
    BuildSettingsReading r;
    BuildSettings& s = r.Settings;
    s.Series.Inductors = ChosenSeries(InductorSeries);
    s.Series.Capacitors = ChosenSeries(CapacitorSeries);
    s.BestCombination = BestCombination->isChecked();
    // A box whose text is no number says so in its own words, the first of
    // them; the settings' sense is then the engine's to judge.
    std::optional<std::string> box;
    s.Q.Inductor = ReadQualityBox(InductorQ->text(), "the Q of the inductors", box);
    s.Q.Capacitor = ReadQualityBox(CapacitorQ->text(), "the Q of the capacitors", box);
    s.Tolerance.Inductor = ReadNumberBox(InductorTolerance->text(), "the tolerance of the inductors", box).value_or(0);
    s.Tolerance.Capacitor =
        ReadNumberBox(CapacitorTolerance->text(), "the tolerance of the capacitors", box).value_or(0);
    const std::optional<std::uint64_t> samples = ReadOptionCount(Samples->text().toStdString());
    if (!samples && !box) {
        box = "the number of samples must be a whole number from 0 to " + std::to_string(MostMonteCarloSamples);
    }
    const std::optional<std::uint64_t> seed = ReadOptionCount(Seed->text().toStdString());
    if (!seed && !box) box = "the seed must be a whole number from 0 to 18446744073709551615";
    s.ReturnLossLimitDb = ReadNumberBox(ReturnLossLimit->text(), "the return-loss limit", box).value_or(0);
    if (samples) s.Samples = static_cast<std::size_t>(std::min<std::uint64_t>(*samples, SIZE_MAX));
    if (seed) s.Seed = *seed;
    // The parts' parasitics from their files, each file's fault in its own words.
    const int size = PartsCase->currentIndex();
    if (size > 0 && size <= static_cast<int>(std::size(AllCaseSizes))) {
        s.Parts.Case = AllCaseSizes[size - 1];
        const PartsTableReading table = ReadPartsTableFile(partsTable_);
        if (table.Ok()) {
            s.Parts.Table = table.Table;
        } else if (!box) {
            box = "the table of parts " + partsTable_.string() + ": " + table.Error->Text();
        }
    }
    const QString folder = PartsFolder->text().trimmed();
    if (!folder.isEmpty()) {
        MeasuredPartsReading measured = ReadMeasuredPartsFolder(folder.toStdString());
        if (measured.Ok()) {
            s.Parts.Measured = std::move(measured.Parts);
        } else if (!box) {
            box = "the measured parts: " + *measured.Error;
        }
    }
    s.Parts.Recentre = recentre;
    r.Problem = box ? box : BuildSettingsProblem(s);
    return r;
}

// ---- The run

void BuildWindow::Run() { Start(false); }

void BuildWindow::Recentre() { Start(true); }

void BuildWindow::ChooseMeasuredFolder() {
    if (Running() || !chooseFolder_) return;
    const QString folder = chooseFolder_();
    if (!folder.isEmpty()) PartsFolder->setText(folder);
}

void BuildWindow::Start(bool recentre) {
    if (Running()) return;
    if (!design_.Listed()) {
        SetMessage(NoDesignText(design_));
        return;
    }
    if (const std::optional<std::string> unbuildable = UnbuildableDesign(design_)) {
        SetMessage("Not run: " + QString::fromStdString(*unbuildable) + ".");
        return;
    }
    const BuildSettingsReading reading = ReadSettings(recentre);
    if (reading.Problem) {
        SetMessage("Not run: " + QString::fromStdString(*reading.Problem) + ".");
        return;
    }
    try {
        run_ = std::make_unique<BuildRun>(design_, reading.Settings, WindowRunThreads());
    } catch (const std::system_error&) {
        SetMessage("Not run: the system gives no thread to run it on.");
        return;
    }
    const std::size_t samples = reading.Settings.Samples;
    Progress->setRange(0, static_cast<int>(std::max<std::size_t>(samples, 1)));
    Progress->setFormat(samples > 0 ? "%v of %m samples" : "no Monte Carlo samples");
    Progress->setValue(0);
    if (recentre) {
        SetMessage(samples > 0 ? QString("Re-centring, then %1 samples...").arg(samples) : QString("Re-centring..."));
    } else {
        SetMessage(samples > 0 ? QString("Running %1 samples...").arg(samples) : QString("Running..."));
    }
    // What shows until the run ends is the last run's, and says so.
    if (shown_) {
        MarkPreviousRun(*Histogram);
        MarkPreviousRun(*Sensitivity);
        if (!YieldText->text().isEmpty()) YieldText->setText(PreviousRunMark + YieldText->text());
    }
    poll_.start();
    RefreshControls();
}

void BuildWindow::CancelRun() {
    if (!Running()) return;
    run_->Cancel();
    SetMessage("Cancelling...");
    RefreshControls();
}

void BuildWindow::Poll() {
    if (!run_) {
        poll_.stop();
        return;
    }
    Progress->setValue(static_cast<int>(run_->Done()));
    if (run_->Finished()) Finish();
}

void BuildWindow::Finish() {
    poll_.stop();
    std::optional<BuildAnalysis> analysis = run_->Take();
    const BuildSettings settings = run_->Settings();
    const std::string failure = run_->Failure();
    run_.reset();
    if (!analysis) {
        SetMessage("Not run: " + QString::fromStdString(failure) + ".");
        RefreshControls();
        return;
    }
    auto build = std::make_shared<DesignBuild>();
    build->Settings = settings;
    build->Analysis = std::move(*analysis);
    const BuildSubject subject = SnapshotBuildSubject(design_);
    build->Built = BuiltLadder(subject, build->Analysis);
    if (subject.Counting == CountedFrom::Load) build->LoadBand = subject.Band;
    shown_ = build;
    ShowResults();
    const std::optional<MonteCarloResult>& mc = shown_->Analysis.MonteCarlo;
    if (mc && mc->Cancelled) {
        SetMessage(mc->SamplesDone > 0
                       ? QString("Cancelled after %1 of %2 samples: the yield and spread are of the %1 samples done.")
                             .arg(mc->SamplesDone)
                             .arg(mc->Samples)
                       : QString("Cancelled before the first of %1 samples: the figures without the Monte Carlo "
                                 "analysis.")
                             .arg(mc->Samples));
    } else {
        Progress->setValue(Progress->maximum());
        const QString built = !shown_->LoadBand        ? "Built"
                              : MeasuredNetworkToBuild(design_) ? "Built on the measured load"
                                                               : "Built on the absorbed load";
        QString done = mc ? QString("%1, and %2 samples analysed.").arg(built).arg(mc->Samples) : built + ".";
        const std::optional<ParasiticBuild>& p = shown_->Analysis.Parasitics;
        if (p && p->Problem) {
            // The figures then are those without the parasitics; the message says why.
            done = "Not with the parasitics: " + QString::fromStdString(*p->Problem) + ". " + done;
        } else if (p && p->Recentred) {
            // Short enough for the window's width on a small screen.
            done = QString("Re-centred: worst RL %1 with parasitics (%2 snapped)")
                       .arg(ReturnLossText(p->Recentred->Figures.WorstReturnLossDb),
                            ReturnLossText(p->WithParasitics.WorstReturnLossDb)) +
                   (mc ? QString(", and %1 samples analysed.").arg(mc->Samples) : QString("."));
        }
        SetMessage(done);
    }
    RefreshControls();
    if (handler_) handler_(shown_);
}

void BuildWindow::StopRun() {
    poll_.stop();
    run_.reset();  // cancels the analysis and joins its thread
}

void BuildWindow::RefreshControls() {
    const bool running = Running();
    RunButton->setEnabled(design_.Listed() && !running);
    RecentreButton->setEnabled(design_.Listed() && !running);
    CancelButton->setEnabled(running && !run_->CancelAsked());
    PartsBox->setEnabled(!running);
    MonteCarloBox->setEnabled(!running);
    if (!running && !shown_) Progress->setValue(0);
}

void BuildWindow::SetMessage(const QString& text) {
    Message->setText(text);
    Message->setToolTip(text);
}

// ---- The results

void BuildWindow::ShowResults() {
    const BuildAnalysis* a = shown_ ? &shown_->Analysis : nullptr;
    Elements->clearContents();
    Elements->setRowCount(a ? static_cast<int>(a->Elements.size()) : 0);
    // As tall as its rows, and at least four.
    Elements->setFixedHeight(Elements->horizontalHeader()->sizeHint().height() +
                             std::max<int>(Elements->rowCount(), 4) *
                                 Elements->verticalHeader()->defaultSectionSize() +
                             2 * Elements->frameWidth());
    if (a) {
        for (std::size_t i = 0; i < a->Elements.size(); ++i) {
            const BuiltElement& e = a->Elements[i];
            const int row = static_cast<int>(i);
            const QString series =
                e.Series ? QString::fromUtf8(SeriesName(*e.Series).data(), SeriesName(*e.Series).size()) : QString();
            Elements->setItem(row, ElementPositionColumn,
                              Cell(QString::number(e.Position), static_cast<double>(e.Position)));
            QTableWidgetItem* kind = Cell(e.Kind == 'L' ? "L" : "C");
            kind->setTextAlignment(Qt::AlignCenter);
            Elements->setItem(row, ElementKindColumn, kind);
            QTableWidgetItem* connection = Cell(ShownName(ToText(BranchPlacementNames, e.Placement)));
            connection->setTextAlignment(Qt::AlignCenter);
            Elements->setItem(row, ElementConnectionColumn, connection);
            Elements->setItem(row, ElementComputedColumn,
                              Cell(QString::number(e.Value, 'g', 5) + Unit(e.Kind), e.Value));
            QTableWidgetItem* standard = ValueCell(e.Standard, e.Kind, "no series for this kind");
            if (e.Standard) standard->setToolTip("the nearest " + series + " value");
            Elements->setItem(row, ElementStandardColumn, standard);
            Elements->setItem(row, ElementChosenColumn, ValueCell(e.Chosen, e.Kind, "no best combination asked for"));
            QTableWidgetItem* recentred = nullptr;
            if (e.Recentred) {
                recentred = Cell(RecentredText(*e.Recentred, e.Kind, e.RecentredCase), *e.Recentred);
                recentred->setToolTip(recentred->text());
            } else {
                recentred = Cell(NotApplicable());
                recentred->setToolTip("no re-centring: Re-centre with the parts' parasitics");
            }
            Elements->setItem(row, ElementRecentredColumn, recentred);
        }
    }

    struct FigureRow {
        BuildFigureColumn Column;
        std::optional<double> ReturnLoss, InsertionLoss;
        const char* Missing;
    };
    std::vector<FigureRow> rows;
    std::string parasiticsMissing = "no parts with parasitics: a case size or measured parts";
    std::string recentredMissing = "no re-centring: Re-centre with the parts' parasitics";
    if (a) {
        const BuildFigure& rl = a->WorstReturnLossDb;
        const BuildFigure& il = a->MaxInsertionLossDb;
        rows = {{FigureComputedColumn, rl.Computed, il.Computed, ""},
                {FigureStandardColumn, rl.Standard, il.Standard, "no series chosen"},
                {FigureChosenColumn, rl.Chosen, il.Chosen, "no best combination asked for"},
                {FigureLossyColumn, rl.Lossy, il.Lossy, ""}};
        FigureRow parasitic{FigureParasiticColumn, std::nullopt, std::nullopt, ""};
        FigureRow recentred{FigureRecentredColumn, std::nullopt, std::nullopt, ""};
        if (const std::optional<ParasiticBuild>& p = a->Parasitics) {
            if (p->Problem) {
                parasiticsMissing = recentredMissing = *p->Problem;
            } else {
                parasitic.ReturnLoss = p->WithParasitics.WorstReturnLossDb;
                parasitic.InsertionLoss = p->WithParasitics.MaxInsertionLossDb;
                if (p->Recentred) {
                    recentred.ReturnLoss = p->Recentred->Figures.WorstReturnLossDb;
                    recentred.InsertionLoss = p->Recentred->Figures.MaxInsertionLossDb;
                }
            }
        }
        parasitic.Missing = parasiticsMissing.c_str();
        recentred.Missing = recentredMissing.c_str();
        rows.push_back(parasitic);
        rows.push_back(recentred);
    }
    Figures->clearContents();
    for (const FigureRow& f : rows) {
        const std::pair<BuildFigureRow, std::optional<double>> cells[] = {
            {FigureReturnLossRow, f.ReturnLoss}, {FigureInsertionLossRow, f.InsertionLoss}};
        for (const auto& [row, value] : cells) {
            QTableWidgetItem* item = nullptr;
            if (value) {
                item =
                    Cell(row == FigureReturnLossRow ? ReturnLossText(*value) : InsertionLossText(*value), *value);
            } else {
                item = Cell(NotApplicable());
                item->setToolTip(f.Missing);
            }
            Figures->setItem(row, f.Column, item);
        }
    }

    const MonteCarloResult* mc = a && a->MonteCarlo ? &*a->MonteCarlo : nullptr;
    const double limit = shown_ ? shown_->Settings.ReturnLossLimitDb : 0;
    QString histogramMessage = "Run to see how the worst return loss spreads";
    if (a && !mc) histogramMessage = "No Monte Carlo analysis: 0 samples";
    if (mc && mc->Cancelled && mc->SamplesDone == 0) {
        histogramMessage = QString("Cancelled before the first of %1 samples").arg(mc->Samples);
    }
    ShowReturnLossHistogram(*Histogram, mc, limit, histogramMessage);
    if (mc && mc->SamplesDone > 0) {
        const Percentiles& p = mc->ReturnLossDb;
        QString yield = QString("Yield %1 % \u00B1 %2 % of %3 at or above %4 dB")
                            .arg(100 * mc->Yield, 0, 'f', 2)
                            .arg(100 * mc->YieldStandardError, 0, 'f', 2)
                            .arg(SamplesText(*mc))
                            .arg(limit, 0, 'g', 6);
        // Samples without a finite figure fail the limit; the percentiles are the others'.
        if (mc->NonFiniteSamples > 0) yield += QString("; %1 with no finite figure").arg(mc->NonFiniteSamples);
        QString spread;
        if (mc->FiniteSamples() == 0) {
            spread = "Worst return loss: no sample has a finite figure.";
        } else {
            spread = QString("Worst return loss%1: p1 %2, p10 %3, p50 %4, p90 %5 dB.")
                         .arg(mc->NonFiniteSamples > 0 ? QString(" of the other %1").arg(mc->FiniteSamples())
                                                       : QString())
                         .arg(p.P1, 0, 'f', 2)
                         .arg(p.P10, 0, 'f', 2)
                         .arg(p.P50, 0, 'f', 2)
                         .arg(p.P90, 0, 'f', 2);
        }
        YieldText->setText(yield + ".\n" + spread);
    } else {
        YieldText->setText(a ? "No yield." : "");
    }

    PartsSchematic->Show(BuildSchematic(design_, shown_.get()),
                         design_.Measured ? design_.Measured->LoadFile : std::filesystem::path(), design_.DesignFile);

    ShowSensitivities(*Sensitivity, a, "Run to see which part must be the tight one");
    SensitivityText->clear();
    if (a) {
        const std::optional<ElementSensitivity> tightest = TightestElement(a->Sensitivity);
        if (tightest && tightest->Position >= 1 && tightest->Position <= a->Elements.size()) {
            const BuiltElement& e = a->Elements[tightest->Position - 1];
            SensitivityText->setText(
                QString("The tightest part: %1 (%2), %3 dB per %.")
                    .arg(ElementName(e), ShownName(ToText(BranchPlacementNames, e.Placement)))
                    .arg(tightest->DbPerPercent, 0, 'f', 3));
        } else if (std::any_of(a->Sensitivity.begin(), a->Sensitivity.end(),
                               [](const ElementSensitivity& e) { return !std::isfinite(e.DbPerPercent); })) {
            // A sensitivity that is not a number says nothing of the part.
            SensitivityText->setText("No sensitivity: the worst return loss moves by no finite figure.");
        } else {
            SensitivityText->setText("No part loses return loss when it moves by 1 %.");
        }
    }
}

// ---- Placement

void PlaceBuildWindow(BuildWindow& build, MainWindow& main) {
    PlaceAnalysisWindow(build, main, BuildWindow::PreferredSize());
}

}  // namespace zembro::ui
