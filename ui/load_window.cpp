#include "ui/load_window.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "analysis/network/exports.h"
#include "core/enum_names.h"
#include "core/number_parsing.h"
#include "core/option_numbers.h"
#include "io/whole_file.h"
#include "report/design_report.h"
#include "ui/build_run.h"
#include "ui/design_build.h"
#include "ui/design_exporter.h"
#include "ui/file_dialogs.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"

namespace zembro::ui {

namespace {

// The fit table's rows: every model, the four an analytic design takes first.
constexpr std::array<LoadModel, 6> Models = AllLoadModels;

QString ModelCaption(LoadModel model) {
    switch (model) {
    case LoadModel::SRL: return "Series R-L";
    case LoadModel::SRC: return "Series R-C";
    case LoadModel::PRL: return "Shunt R-L";
    case LoadModel::PRC: return "Shunt R-C";
    case LoadModel::SRLC: return "Series R-L-C";
    case LoadModel::PRLC: return "Shunt R-L-C";
    }
    return {};
}

QString ElementUnit(bool inductor) { return inductor ? "nH" : "pF"; }

// A value of a part or a fit, to five significant digits.
QString Value(double value) { return QString::number(value, 'g', 5); }

// A model may be designed analytically when it is a load to absorb on its
// side of the source, however well it fits.
bool Designable(const LoadModelFit& fit) {
    return AbsorbableLoad(fit.Model) &&
           (fit.Standing == FitStanding::Candidate || fit.Standing == FitStanding::Meaningless);
}

// A fit's elements: the one of an absorbable model, both of an R-L-C one.
QString ElementsText(const LoadModelFit& fit) {
    QStringList parts;
    if (HasInductance(fit.Model)) parts << Value(fit.InductanceNh) + " " + ElementUnit(true);
    if (HasCapacitance(fit.Model)) parts << Value(fit.CapacitancePf) + " " + ElementUnit(false);
    return parts.join(", ");
}

QTableWidgetItem* Cell(const QString& text, std::optional<double> value = std::nullopt,
                       Qt::Alignment alignment = Qt::AlignRight) {
    auto* item = new QTableWidgetItem(text);
    if (value) item->setData(Qt::UserRole, *value);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget* Table(QWidget* parent, const char* name, int rows, const QStringList& headers) {
    auto* table = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    return table;
}

// A table as tall as its header and the given number of rows of the default
// height, so that the layout keeps its place whatever the table holds; more
// rows scroll.
void FixHeight(QTableWidget* table, int rows) {
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                          rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
}

QLabel* Note(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* Box(QWidget* parent, const char* name, const QString& text, const QString& tip, int width = 60) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFixedWidth(width);
    return box;
}

// Wide enough for the fit table's figures (its standings wrap into their
// tooltips), narrow enough for the room beside the layout's windows on a
// 1366 x 768 screen.
constexpr int MinimumTableWidth = 400;

QString ReturnLossOf(double gamma) { return ReturnLossText(-20 * std::log10(gamma)); }

// A reflection's magnitude: four decimals, or three digits where it is
// smaller than they show (a bound far below any network's reach).
QString ReflectionOf(double gamma) {
    return gamma > 0 && gamma < 1e-3 ? QString::number(gamma, 'g', 3) : QString::number(gamma, 'f', 4);
}

// The report file of the working folder, by any name of it.
bool IsReportFile(const QString& path) {
    return !path.isEmpty() &&
           RefusedTarget(path.toStdString(), QDir::current().filePath(ReportFileName).toStdString(), nullptr);
}

// The frequencies a typed load is sampled at across the band: enough for
// the fits and the match to see every ripple of a ladder of twelve elements.
constexpr int TypedLoadPoints = TypedRefinementSamples;

// A box whose text is refused shows it in the warning colour, its reason in
// its tooltip; one that holds a number shows white with its own tip.
void MarkBox(QLineEdit* box, const QString& refusal) {
    if (!box->property("tip").isValid()) box->setProperty("tip", box->toolTip());
    SetBackground(box, refusal.isEmpty() ? White : Warning);
    box->setToolTip(refusal.isEmpty() ? box->property("tip").toString() : refusal);
}

}  // namespace

QString OneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = '?';
    }
    return line;
}

LoadModel TypedLoad::Model() const {
    // A resistance alone is either one-element model with the element left out.
    if (!Parallel) {
        return InductanceNh && CapacitancePf ? LoadModel::SRLC : CapacitancePf ? LoadModel::SRC : LoadModel::SRL;
    }
    return InductanceNh && CapacitancePf ? LoadModel::PRLC : InductanceNh ? LoadModel::PRL : LoadModel::PRC;
}

StrictNumber ReadStrictNumber(const QString& text) {
    const std::string t = text.trimmed().toStdString();
    if (t.empty()) return {std::nullopt, "it is empty"};
    // The settings' one rule; a number beyond a double's range is none either.
    const std::optional<double> value = ReadOptionNumber(t);
    if (!value || !std::isfinite(*value)) {
        return {std::nullopt, QString("\"%1\" is not one number").arg(OneLine(text.trimmed()))};
    }
    return {*value, {}};
}

LoadWindow::LoadWindow(MainWindow& main) : QWidget(nullptr, Qt::Window), main_(main) {
    setObjectName("Load");
    setWindowTitle("Zembro Load");
    setWindowIcon(QIcon(ZembroPicture()));

    // ---- The load: a file, or typed.
    FromFile = new QRadioButton("Measured, from a file", this);
    FromFile->setObjectName("LoadFromFile");
    FromTyped = new QRadioButton("Typed R-L-C", this);
    FromTyped->setObjectName("LoadTyped");
    GroupOptions(this, {FromFile, FromTyped});
    FromFile->setChecked(true);
    OpenFileButton = new QPushButton("Open file...", this);
    OpenFileButton->setObjectName("OpenFileButton");
    OpenFileButton->setToolTip("Read a Touchstone file (.s1p, .s2p, ...): its first port is the load");
    FileName = Note(this, "LoadFileName");
    QFont bold = FileName->font();
    bold.setBold(true);
    FileName->setFont(bold);

    TypedCircuit = new QComboBox(this);
    TypedCircuit->setObjectName("TypedCircuit");
    TypedCircuit->addItems({"Series", "Parallel"});
    TypedCircuit->setToolTip("R, L and C all in series, or all in parallel");
    TypedR = Box(this, "TypedR", "", "The load's resistance, ohms");
    TypedL = Box(this, "TypedL", "", "The load's inductance, nH; empty for none");
    TypedC = Box(this, "TypedC", "", "The load's capacitance, pF; empty for none");
    BandNote = Note(this, "LoadBand");

    SourceText = Box(this, "SourceText", "50", "The resistance of the source the load is matched to, ohms", 90);

    Fits = Table(this, "Fits", 4, {"Model", QString::fromUtf8("R (\u03A9)"), "Element", "Fit error", "Standing"});
    Fits->verticalHeader()->setVisible(false);
    Fits->horizontalHeader()->setSectionResizeMode(FitStandingColumn, QHeaderView::Stretch);
    for (int column : {FitModelColumn, FitResistanceColumn, FitElementColumn, FitErrorColumn}) {
        Fits->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    Fits->horizontalHeaderItem(FitErrorColumn)
        ->setToolTip("The largest reflection between the load and the model over the band");
    Fits->horizontalHeaderItem(FitStandingColumn)
        ->setToolTip("Whether the model can be designed analytically for this source; greyed where not");
    FixHeight(Fits, static_cast<int>(Models.size()));

    ModelChoice = new QComboBox(this);
    ModelChoice->setObjectName("ModelChoice");
    // As wide as the row gives it, never wider than the window's room.
    ModelChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ModelChoice->setMinimumContentsLength(16);
    ModelChoice->setToolTip("The model whose automatic absorption is designed, or the best route, which the route "
                            "search decides; the best candidate unless you pick another");

    // ---- The design's settings.
    FamilyChoice = new QComboBox(this);
    FamilyChoice->setObjectName("FamilyChoice");
    FamilyChoice->addItems({"auto", "lowpass", "highpass", "bandpass"});
    FamilyChoice->setToolTip("The ladders the route search tries: every family (auto) or one");
    LargestOrder = new QSpinBox(this);
    LargestOrder->setObjectName("LargestOrder");
    LargestOrder->setRange(1, 12);
    LargestOrder->setValue(12);
    LargestOrder->setToolTip("The most elements a network of the route search may have");
    const ElementLimits limits;
    MinNh = Box(this, "MinNh", QString::number(limits.MinNh), "The least inductance a part may have, nH");
    MaxNh = Box(this, "MaxNh", QString::number(limits.MaxNh), "The largest inductance a part may have, nH");
    MinPf = Box(this, "MinPf", QString::number(limits.MinPf), "The least capacitance a part may have, pF");
    MaxPf = Box(this, "MaxPf", QString::number(limits.MaxPf), "The largest capacitance a part may have, pF");
    TargetReturnLoss = Box(this, "TargetReturnLoss", "",
                           "The return loss to reach over the band, dB: the smallest network that reaches it is "
                           "chosen; empty for the best match");

    DesignButton = new QPushButton("Design", this);
    DesignButton->setObjectName("DesignButton");
    DesignButton->setToolTip("Design the match of the load: the chosen model's automatic absorption in the main "
                             "window, or the best route");
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setToolTip("Stop the design: what the windows show stays as it was");
    CancelButton->setEnabled(false);
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 1);
    Progress->setValue(0);
    Progress->setTextVisible(false);

    // ---- The match.
    Routes = Table(this, "Routes", 0,
                   {"", "Family", "Elements", "Route", QString::fromUtf8("Worst |\u0393|"), "Return loss"});
    Routes->verticalHeader()->setVisible(false);
    Routes->setSelectionMode(QAbstractItemView::SingleSelection);
    Routes->horizontalHeaderItem(RouteChosenColumn)->setToolTip("The route the design chose");
    // The route's name whole: "analytic (SRL, N=4)" is the widest.
    for (int column : {RouteChosenColumn, RouteKindColumn}) {
        Routes->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    Routes->setToolTip("Select a route to see its network and export it");
    FixHeight(Routes, 6);
    NetworkNote = Note(this, "NetworkNote");
    Network = Table(this, "Network", 0, {"Position", "Element", "Connection", "Analytic", "Refined", "Limit"});
    Network->verticalHeader()->setVisible(false);
    Network->horizontalHeaderItem(NetworkPositionColumn)->setToolTip("Position 1 is at the load's terminals");
    Network->horizontalHeaderItem(NetworkLimitColumn)->setToolTip("An element at the least or largest value allowed");
    for (int column : {NetworkPositionColumn, NetworkKindColumn, NetworkConnectionColumn}) {
        Network->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    FixHeight(Network, 12);
    NetworkTabs = new QTabWidget(this);
    NetworkTabs->setObjectName("NetworkTabs");
    NetworkTabs->addTab(Network, "Elements");
    NetworkSchematic = new SchematicPane("NetworkSchematic", this);
    NetworkSchematic->SetSay([this](const QString& text, bool fault) { Say(text, fault); });
    NetworkTabs->addTab(NetworkSchematic, "Schematic");
    Figures = Table(this, "Figures", FigureRowCount,
                    {QString::fromUtf8("Worst |\u0393|"), "Worst VSWR", "Worst return loss"});
    Figures->setVerticalHeaderLabels(
        {"Analytic network", "Refined network", QString::fromUtf8("Bode\u2013Fano bound")});
    Figures->verticalHeaderItem(FigureBoundRow)
        ->setToolTip("No lossless network matches the fitted model with a smaller largest in-band reflection");
    // The widest heading whole beside the rows' names; the others share the rest.
    Figures->horizontalHeader()->setSectionResizeMode(MatchReturnLossColumn, QHeaderView::ResizeToContents);
    FixHeight(Figures, FigureRowCount);
    ExportSpiceButton = new QPushButton("SPICE...", this);
    ExportSpiceButton->setObjectName("ExportSpiceButton");
    ExportSpiceButton->setToolTip("The selected route's network as a SPICE subcircuit, with a test bench in the "
                                  "fitted model");
    ExportTouchstoneButton = new QPushButton("Touchstone...", this);
    ExportTouchstoneButton->setObjectName("ExportTouchstoneButton");
    ExportTouchstoneButton->setToolTip(
        "The selected route's network as a Touchstone two-port at the load's frequencies, source side at the "
        "source's resistance, load side at 50 ohm");
    ExportTableButton = new QPushButton("Element table...", this);
    ExportTableButton->setObjectName("ExportTableButton");
    ExportTableButton->setToolTip("The selected route's elements from the load, as CSV");
    RefineTypedButton = new QPushButton("Refine the main window's absorption", this);
    RefineTypedButton->setObjectName("RefineTypedButton");
    RefineTypedButton->setToolTip(
        "Refine the network of the last Calculate, an automatic absorption typed in the main window, against its "
        "own load; the report and the panel stay the analytic design");

    Message = Note(this, "LoadMessage");
    SetTextColour(Message, Red);

    // ---- Layout: one column from the load to the network to build, which
    // scrolls where the screen is lower than it; the message line at the foot.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* loadBox = new QGroupBox("The load", content);
    auto* loadGrid = new QGridLayout(loadBox);
    loadGrid->setContentsMargins(6, 4, 6, 4);
    loadGrid->setVerticalSpacing(3);
    loadGrid->addWidget(FromFile, 0, 0);
    loadGrid->addWidget(OpenFileButton, 0, 1, Qt::AlignRight);
    loadGrid->addWidget(FileName, 1, 0, 1, 2);
    auto* typedKind = new QHBoxLayout;
    typedKind->addWidget(FromTyped);
    typedKind->addWidget(TypedCircuit);
    typedKind->addStretch();
    loadGrid->addLayout(typedKind, 2, 0, 1, 2);
    // The values on a row of their own, so that the window fits the room
    // beside the layout's windows on a small screen.
    auto* typed = new QHBoxLayout;
    typed->addSpacing(20);
    typed->addWidget(new QLabel(QString::fromUtf8("R (\u03A9)"), content));
    typed->addWidget(TypedR);
    typed->addWidget(new QLabel("L (nH)", content));
    typed->addWidget(TypedL);
    typed->addWidget(new QLabel("C (pF)", content));
    typed->addWidget(TypedC);
    typed->addStretch();
    loadGrid->addLayout(typed, 3, 0, 1, 2);
    column->addWidget(loadBox);
    column->addWidget(BandNote);
    auto* source = new QGridLayout;
    source->addWidget(new QLabel("Source resistance", content), 0, 0);
    auto* ohms = new QHBoxLayout;
    ohms->addWidget(SourceText);
    ohms->addWidget(new QLabel(QString::fromUtf8("\u03A9"), content));
    ohms->addStretch();
    source->addLayout(ohms, 0, 1);
    source->addWidget(new QLabel("Model to design", content), 1, 0);
    source->addWidget(ModelChoice, 1, 1);
    source->setColumnStretch(1, 1);
    column->addLayout(source);
    column->addWidget(Fits);
    auto* settings = new QGroupBox("Design settings", content);
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel("Family", content), 0, 0);
    grid->addWidget(FamilyChoice, 0, 1);
    grid->addWidget(new QLabel("Largest number of elements", content), 0, 2, 1, 3, Qt::AlignRight);
    grid->addWidget(LargestOrder, 0, 5);
    grid->addWidget(new QLabel("L (nH) from", content), 1, 0);
    grid->addWidget(MinNh, 1, 1);
    grid->addWidget(new QLabel("to", content), 1, 2);
    grid->addWidget(MaxNh, 1, 3);
    grid->addWidget(new QLabel("Target return loss (dB)", content), 1, 4);
    grid->addWidget(TargetReturnLoss, 1, 5);
    grid->addWidget(new QLabel("C (pF) from", content), 2, 0);
    grid->addWidget(MinPf, 2, 1);
    grid->addWidget(new QLabel("to", content), 2, 2);
    grid->addWidget(MaxPf, 2, 3);
    grid->setColumnStretch(6, 1);
    column->addWidget(settings);
    auto* run = new QHBoxLayout;
    run->addWidget(DesignButton);
    run->addWidget(Progress, 1);
    run->addWidget(CancelButton);
    column->addLayout(run);
    column->addWidget(new QLabel("Routes (select one to see and export its network)", content));
    column->addWidget(Routes);
    column->addWidget(NetworkNote);
    column->addWidget(NetworkTabs);
    column->addWidget(Figures);
    auto* exports = new QHBoxLayout;
    exports->addWidget(new QLabel("Export:", content));
    exports->addWidget(ExportSpiceButton);
    exports->addWidget(ExportTouchstoneButton);
    exports->addWidget(ExportTableButton);
    exports->addStretch();
    column->addLayout(exports);
    auto* refine = new QHBoxLayout;
    refine->addWidget(RefineTypedButton);
    refine->addStretch();
    column->addLayout(refine);
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("LoadScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(scroll, 1);
    layout->addWidget(Message);
    // The notes keep room for the lines they wrap to at the narrowest, so that
    // the layout neither jumps as their texts change nor counts a wrapped
    // label as one line.
    const int line = FileName->fontMetrics().lineSpacing();
    FileName->setFixedHeight(2 * line);
    BandNote->setFixedHeight(2 * line);
    // The note under the routes grows beyond its six lines to hold a long
    // text whole (a stopped design's hint with the route's account): what
    // follows it scrolls down, the message line at the foot stays.
    NetworkNote->setMinimumHeight(6 * line);
    Message->setFixedHeight(2 * line);
    Fits->setMinimumWidth(MinimumTableWidth);
    // As narrow as the column's widest row, never scrolled across; as low
    // as a few rows of it, the rest scrolled.
    scroll->setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMinimumHeight(12 * line);
    resize(PreferredSize());

    chooseFile_ = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return ChooseSaveFile(this, caption, suggestion, filter);
    };

    connect(FromFile, &QRadioButton::toggled, this, [this] { Refit(); });
    connect(OpenFileButton, &QPushButton::clicked, this, [this] { main_.OpenLoadData(); });
    // Another typed load: a design running for the one before is of no use to it.
    connect(TypedCircuit, &QComboBox::activated, this, [this] {
        CancelDesign();
        FromTyped->setChecked(true);
        Refit();
    });
    for (QLineEdit* box : {TypedR, TypedL, TypedC}) {
        connect(box, &QLineEdit::textEdited, this, [this] {
            CancelDesign();
            FromTyped->setChecked(true);
            Refit();
        });
    }
    for (QLineEdit* box : {MinNh, MaxNh, MinPf, MaxPf, TargetReturnLoss}) {
        connect(box, &QLineEdit::textEdited, this, [this] {
            QString refusal;
            ReadLimits(&refusal);
            Say(refusal);
        });
    }
    connect(SourceText, &QLineEdit::editingFinished, this, &LoadWindow::Refit);
    connect(ModelChoice, &QComboBox::activated, this, [this](int index) {
        const int model = ModelChoice->itemData(index).toInt();
        bestRoutePicked_ = model < 0;
        if (model >= 0) picked_ = static_cast<LoadModel>(model);
    });
    connect(DesignButton, &QPushButton::clicked, this, &LoadWindow::Design);
    connect(CancelButton, &QPushButton::clicked, this, &LoadWindow::CancelDesign);
    connect(Routes, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> selected = Routes->selectedItems();
        if (selected.isEmpty()) return;
        selectedRoute_ = selected.front()->row();
        ShowNetworks();
    });
    connect(ExportSpiceButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::SpiceNetlist); });
    connect(ExportTouchstoneButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::Touchstone); });
    connect(ExportTableButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::ElementTable); });
    connect(RefineTypedButton, &QPushButton::clicked, this, &LoadWindow::RefineTypedDesign);
    // The band and the order are the main window's: the fits follow them as they are typed.
    main_.FollowBandAndOrder(this, [this] { Refit(); });
    Refit();
    ShowDesign(main_.Controller().LastDesign());
}

LoadWindow::~LoadWindow() {
    // A design still running stops, and its thread is waited for, before the
    // window it reports to goes.
    if (run_) {
        run_->Cancel.store(true, std::memory_order_relaxed);
        run_->Thread->wait();
        delete run_->Thread;
    }
}

// ---- The load and its fits

bool LoadWindow::OpenFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Every Calculate rewrites the report file of the working folder: as the
    // load, it would be lost to the first Design.
    if (IsReportFile(path)) {
        Say(QString("%1 is the report file, which every Calculate rewrites: it is not read as load data.").arg(name));
        return false;
    }
    LoadReading reading = ReadTouchstoneFile(path.toStdString(), 1);
    if (!reading.Ok()) {
        Say(QString("%1 cannot be read: %2").arg(name, QString::fromStdString(reading.Error->Text())));
        return false;
    }
    // A design running for the load that was open is of no use to this one.
    CancelDesign();
    path_ = path;
    fileLoad_ = std::move(reading.Load);
    picked_.reset();
    bestRoutePicked_ = false;
    designed_ = false;
    {
        const QSignalBlocker block(FromFile);
        FromFile->setChecked(true);
    }
    Refit();
    // The networks of the load that was open before belong to it, not to this one.
    if (main_.Controller().LastDesign().Measured) main_.Controller().ForgetMeasuredDesign();
    ShowNetworks();
    return true;
}

std::optional<TypedLoad> LoadWindow::ReadTyped(QString* refusal) const {
    TypedLoad load;
    load.Parallel = TypedCircuit->currentIndex() == 1;
    QString first;
    auto refuse = [&first](QLineEdit* box, const QString& what, const QString& why) {
        const QString said = QString("%1: %2").arg(what, why);
        MarkBox(box, said);
        if (first.isEmpty()) first = said;
    };
    const StrictNumber r = ReadStrictNumber(TypedR->text());
    if (!r.Value) {
        refuse(TypedR, QString::fromUtf8("R (\u03A9)"), r.Refusal);
    } else if (!(*r.Value > 0)) {
        refuse(TypedR, QString::fromUtf8("R (\u03A9)"), "a load to match has a resistance above 0 ohm");
    } else {
        MarkBox(TypedR, {});
        load.ResistanceOhms = *r.Value;
    }
    struct Element {
        QLineEdit* Box;
        const char* What;
        std::optional<double>* Value;
    };
    for (const Element& e : {Element{TypedL, "L (nH)", &load.InductanceNh}, Element{TypedC, "C (pF)", &load.CapacitancePf}}) {
        if (e.Box->text().trimmed().isEmpty()) {
            MarkBox(e.Box, {});  // an element the load does not have
            continue;
        }
        const StrictNumber v = ReadStrictNumber(e.Box->text());
        if (!v.Value) {
            refuse(e.Box, e.What, v.Refusal + "; leave it empty for none");
        } else if (!(*v.Value > 0)) {
            refuse(e.Box, e.What, "an element is above 0; leave it empty for none");
        } else {
            MarkBox(e.Box, {});
            *e.Value = *v.Value;
        }
    }
    if (refusal) *refusal = first;
    if (!first.isEmpty()) return std::nullopt;
    return load;
}

std::optional<ElementLimits> LoadWindow::ReadLimits(QString* refusal) const {
    ElementLimits limits;
    QString first;
    struct Limit {
        QLineEdit* Box;
        const char* What;
        double* Value;
    };
    for (const Limit& l : {Limit{MinNh, "least L (nH)", &limits.MinNh}, Limit{MaxNh, "largest L (nH)", &limits.MaxNh},
                           Limit{MinPf, "least C (pF)", &limits.MinPf}, Limit{MaxPf, "largest C (pF)", &limits.MaxPf}}) {
        const StrictNumber v = ReadStrictNumber(l.Box->text());
        QString why = v.Refusal;
        if (v.Value && !(*v.Value > 0)) why = "a part's value is above 0";
        if (why.isEmpty()) {
            *l.Value = *v.Value;
            MarkBox(l.Box, {});
        } else {
            const QString said = QString("The %1: %2").arg(l.What, why);
            MarkBox(l.Box, said);
            if (first.isEmpty()) first = said;
        }
    }
    if (first.isEmpty() && !(limits.MaxNh > limits.MinNh)) {
        first = "The largest L is not above the least";
        MarkBox(MaxNh, first);
    }
    if (first.isEmpty() && !(limits.MaxPf > limits.MinPf)) {
        first = "The largest C is not above the least";
        MarkBox(MaxPf, first);
    }
    if (!TargetReturnLoss->text().trimmed().isEmpty()) {
        const StrictNumber v = ReadStrictNumber(TargetReturnLoss->text());
        QString why = v.Refusal;
        if (v.Value && !(*v.Value > 0)) why = "a return loss to reach is above 0 dB";
        const QString said = why.isEmpty() ? QString() : QString("The target return loss (dB): %1").arg(why);
        MarkBox(TargetReturnLoss, said);
        if (first.isEmpty()) first = said;
    } else {
        MarkBox(TargetReturnLoss, {});
    }
    if (refusal) *refusal = first;
    if (!first.isEmpty()) return std::nullopt;
    return limits;
}

const MeasuredLoad* LoadWindow::CurrentLoad() const {
    if (FromTyped->isChecked()) return typedLoad_ ? &*typedLoad_ : nullptr;
    return fileLoad_ ? &*fileLoad_ : nullptr;
}

MeasuredLoadInputs LoadWindow::Inputs() const {
    MeasuredLoadInputs inputs;
    inputs.LowerFreqText = main_.LowerFreqText();
    inputs.UpperFreqText = main_.UpperFreqText();
    inputs.SourceText = SourceText->text().toStdString();
    inputs.Order = main_.SelectedOrder();
    inputs.Model = ChosenModel();
    return inputs;
}

std::optional<LoadModel> LoadWindow::ChosenModel() const {
    const int index = ModelChoice->currentIndex();
    if (index < 0) return std::nullopt;
    const int model = ModelChoice->itemData(index).toInt();
    if (model < 0) return std::nullopt;
    return static_cast<LoadModel>(model);
}

void LoadWindow::Say(const QString& text, bool fault) {
    SetTextColour(Message, fault ? Red : Black);
    Message->setText(OneLine(text));
    Message->setToolTip(text.size() > 120 ? text : QString());  // a long line shows whole in its tooltip
}

// The typed load over the main window's band: its samples when every box
// holds a number and the band is one, F1 below F2, both above 0.
void LoadWindow::ShowTypedLoad() {
    typedLoad_.reset();
    QString refusal;
    const std::optional<TypedLoad> typed = ReadTyped(&refusal);
    if (!FromTyped->isChecked()) return;
    if (!typed) {
        FileName->setText("A typed load: R, and L or C or both (an empty box is no such element).");
        Say(refusal);
        return;
    }
    const double f1 = ParseLeadingNumber(main_.LowerFreqText());
    const double f2 = ParseLeadingNumber(main_.UpperFreqText());
    QString circuit = QString("%1 R-%2%3")
                          .arg(typed->Parallel ? "parallel" : "series")
                          .arg(typed->InductanceNh ? "L" : "")
                          .arg(typed->CapacitancePf ? (typed->InductanceNh ? "-C" : "C") : "");
    if (circuit.endsWith('-')) circuit.chop(1);
    if (const std::string missing = MissingBandEdges(main_.LowerFreqText(), main_.UpperFreqText()); !missing.empty()) {
        FileName->setText(QString("A typed %1: no band to sample it over yet, %2 in the main window.")
                              .arg(circuit, QString::fromStdString(missing)));
        Say({});
        return;
    }
    if (!(f1 > 0 && f2 > f1)) {
        FileName->setText(QString("A typed %1: the main window's F1 and F2 are no band to sample it over.").arg(circuit));
        Say({});
        return;
    }
    MeasuredLoad load;
    load.Options.Ports = 1;
    load.Samples = ModelSamples(typed->Model(), typed->ResistanceOhms, typed->InductanceNh.value_or(0),
                                typed->CapacitancePf.value_or(0), f1, f2, TypedLoadPoints);
    typedLoad_ = std::move(load);
    FileName->setText(QString("A typed %1, at %2 frequencies from F1 to F2.").arg(circuit).arg(TypedLoadPoints));
    Say({});
}

void LoadWindow::Refit() {
    if (FromTyped->isChecked()) {
        ShowTypedLoad();
        FileName->setToolTip({});
    } else if (fileLoad_) {
        FileName->setText(OneLine(QString("%1: port 1 of %2, %3 frequencies from %4 to %5 GHz")
                                      .arg(QFileInfo(path_).fileName())
                                      .arg(fileLoad_->Options.Ports)
                                      .arg(fileLoad_->Samples.size())
                                      .arg(QString::number(fileLoad_->Samples.front().FrequencyGHz, 'g', 6),
                                           QString::number(fileLoad_->Samples.back().FrequencyGHz, 'g', 6))));
        FileName->setToolTip(path_);
    } else if (shown_ && !shown_->LoadFile.empty()) {
        // A window opened after the design: its networks are of that design's load.
        FileName->setText(OneLine(QString("%1: the load of the last design; Open file... reads it again to fit it.")
                                      .arg(QString::fromStdString(shown_->LoadFile.filename().string()))));
        FileName->setToolTip(QString::fromStdString(shown_->LoadFile.string()));
    } else {
        FileName->setText("No load data: Open file... (File > Open load data...) reads a Touchstone file.");
        FileName->setToolTip({});
    }
    const MeasuredLoad* load = CurrentLoad();
    if (!load) {
        fitted_ = {};
        BandNote->setText("The band (F1 to F2) and the order are the main window's.");
        if (!FromTyped->isChecked()) Say({});
        ShowFits();
        return;
    }
    MeasuredLoadInputs inputs = Inputs();
    inputs.Model.reset();
    // The source box is marked, as the other boxes are, while its text is no
    // resistance; the engine's words say why in the message line.
    const StrictNumber source = ReadStrictNumber(SourceText->text());
    MarkBox(SourceText, source.Value && *source.Value > 0
                            ? QString()
                            : QString("The source's resistance: %1")
                                  .arg(source.Value ? QString("a resistance above 0 ohm") : source.Refusal));
    fitted_ = FitMeasuredLoad(*load, FromTyped->isChecked() ? std::string() : path_.toStdString(), inputs);
    const QString band = QString("%1 to %2 GHz")
                             .arg(OneLine(QString::fromStdString(inputs.LowerFreqText)).trimmed(),
                                  OneLine(QString::fromStdString(inputs.UpperFreqText)).trimmed());
    const std::string missing = MissingBandEdges(inputs.LowerFreqText, inputs.UpperFreqText);
    if (!missing.empty()) {
        BandNote->setText(QString("No band yet: %1 in the main window; type the band there in GHz. "
                                  "The order N=%2 is its Net.Order.")
                              .arg(QString::fromStdString(missing))
                              .arg(inputs.Order));
    } else if (fitted_.BandSamples.empty()) {
        BandNote->setText(QString("The band %1 and the order N=%2 are the main window's F1, F2 and Net.Order.")
                              .arg(band)
                              .arg(inputs.Order));
    } else {
        BandNote->setText(QString("%1 of the %2 frequencies lie in the band %3, F1 to F2 of the main window; "
                                  "the design takes its order N=%4 (Net.Order) too.")
                              .arg(fitted_.BandSamples.size())
                              .arg(FromTyped->isChecked() ? "load's" : "file's")
                              .arg(band)
                              .arg(inputs.Order));
    }
    if (!fitted_.Ok()) {
        Say(QString::fromStdString(fitted_.Error->Text()));
    } else if (!fitted_.ModelFits) {
        // No analytic design: the search matches the load from its data alone.
        Say(QString::fromStdString(NoModelSuitsText(fitted_.Fit, fitted_.SourceOhms)), false);
    } else {
        Say(QString());
    }
    ShowFits();
}

void LoadWindow::ShowFits() {
    const bool fitted = !fitted_.BandSamples.empty();
    Fits->setRowCount(static_cast<int>(Models.size()));
    const QBrush grey = Fits->palette().brush(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < Fits->rowCount(); ++row) {
        const LoadModel model = Models[static_cast<std::size_t>(row)];
        const LoadModelFit& fit = fitted_.Fit.Of(model);
        Fits->setItem(row, FitModelColumn, Cell(QString("%1 (%2)").arg(ModelCaption(model), LoadModelName(model)),
                                                std::nullopt, Qt::AlignLeft));
        const bool values = fitted && fit.Standing != FitStanding::NotFitted;
        Fits->setItem(row, FitResistanceColumn,
                      values ? Cell(Value(fit.ResistanceOhms), fit.ResistanceOhms) : Cell(fitted ? "-" : ""));
        // The one element of an absorbable model is the cell's value; an R-L-C model's two are its text.
        Fits->setItem(row, FitElementColumn,
                      !values                ? Cell(fitted ? "-" : "")
                      : AbsorbableLoad(model) ? Cell(ElementsText(fit), fit.Element())
                                              : Cell(ElementsText(fit)));
        Fits->setItem(row, FitErrorColumn,
                      values ? Cell(QString::number(fit.FitError, 'f', 4), fit.FitError) : Cell(fitted ? "-" : ""));
        QString standing;
        if (fitted) {
            standing = fit.Standing == FitStanding::Candidate
                           ? (fitted_.Fit.Best == model ? "candidate, the best" : "candidate")
                           : OneLine(QString::fromStdString(FitStandingText(fit, fitted_.SourceOhms)));
        }
        Fits->setItem(row, FitStandingColumn, Cell(standing, std::nullopt, Qt::AlignLeft));
        Fits->item(row, FitStandingColumn)->setToolTip(standing);
        // A model that cannot be designed analytically keeps its numbers, greyed.
        if (fitted && !Designable(fit)) {
            for (int column = 0; column < FitColumnCount; ++column) Fits->item(row, column)->setForeground(grey);
        }
    }

    // The best route and the models that can be designed are offered; the
    // user's pick stands while it can be, else the best candidate is chosen,
    // else the best route.
    const QSignalBlocker block(ModelChoice);
    ModelChoice->clear();
    ModelChoice->addItem("Best route (the route search decides)", -1);
    for (LoadModel model : Models) {
        if (fitted && Designable(fitted_.Fit.Of(model))) {
            ModelChoice->addItem(QString("%1 (%2)").arg(ModelCaption(model), LoadModelName(model)),
                                 static_cast<int>(model));
        }
    }
    std::optional<LoadModel> choice;
    if (bestRoutePicked_) {
        choice.reset();
    } else if (fitted && picked_ && Designable(fitted_.Fit.Of(*picked_))) {
        choice = picked_;
    } else if (fitted) {
        choice = fitted_.Fit.Best;
    }
    ModelChoice->setCurrentIndex(std::max(0, ModelChoice->findData(choice ? static_cast<int>(*choice) : -1)));
    DesignButton->setEnabled(CurrentLoad() != nullptr && !run_);
}

// ---- The design, beside the windows

void LoadWindow::Design() {
    if (run_) return;
    const MeasuredLoad* load = CurrentLoad();
    if (!load) {
        QString refusal;
        if (FromTyped->isChecked()) ReadTyped(&refusal);
        Say(refusal.isEmpty() ? QString("No design: there is no load to match.") : "No design: " + refusal);
        return;
    }
    // The working folder, and so its report file, may have changed since the load was read.
    if (!FromTyped->isChecked() && IsReportFile(path_)) {
        Say(QString("No design: %1 is now the report file, which the Calculate would write over.")
                .arg(QFileInfo(path_).fileName()));
        return;
    }
    QString refusal;
    if (!ReadLimits(&refusal)) {
        Say("No design: " + refusal);
        return;
    }
    auto run = std::make_unique<Run>();
    run->Id = ++runs_;
    run->Job = main_.Controller().PrepareMeasuredDesign(
        *load, FromTyped->isChecked() ? std::filesystem::path() : std::filesystem::path(path_.toStdString()),
        Inputs());
    const ElementLimits limits = *ReadLimits(nullptr);
    LoadMatchSettings& search = run->Job.Request.Search;
    search.Limits = limits;
    search.LargestOrder = LargestOrder->value();
    if (FamilyChoice->currentIndex() > 0) search.Family = AllLadderFamilies[FamilyChoice->currentIndex() - 1];
    if (const StrictNumber target = ReadStrictNumber(TargetReturnLoss->text()); target.Value) {
        search.TargetReturnLossDb = target.Value;
    }
    Run* r = run.get();
    // The run reports to the window through its event queue alone: each
    // report is posted, and the window waits for the thread before it goes.
    r->Thread = QThread::create([this, r] {
        const int id = r->Id;
        RunControl control;
        control.Threads = WindowRunThreads();
        control.Cancel = &r->Cancel;
        control.Progress = [this, id](std::size_t done, std::size_t total) {
            QMetaObject::invokeMethod(this, [this, id, done, total] { OnRunProgress(id, done, total); },
                                      Qt::QueuedConnection);
        };
        std::shared_ptr<MeasuredDesign> measured = DesignController::RunMeasuredDesign(r->Job, control);
        QMetaObject::invokeMethod(this, [this, id, measured] { OnRunEnded(id, measured); }, Qt::QueuedConnection);
    });
    run_ = std::move(run);
    DesignButton->setEnabled(false);
    CancelButton->setEnabled(true);
    Progress->setRange(0, 0);  // busy until the run says how far it is
    Say("Designing...", false);
    r->Thread->start();
}

void LoadWindow::CancelDesign() {
    if (!run_) return;
    run_->Cancel.store(true, std::memory_order_relaxed);
    CancelButton->setEnabled(false);
    Say("Cancelling the design...", false);
}

void LoadWindow::OnRunProgress(int id, std::size_t done, std::size_t total) {
    if (!run_ || run_->Id != id || total == 0) return;
    Progress->setRange(0, static_cast<int>(total));
    Progress->setValue(static_cast<int>(std::min(done, total)));
}

void LoadWindow::OnRunEnded(int id, std::shared_ptr<MeasuredDesign> measured) {
    if (!run_ || run_->Id != id) return;
    run_->Thread->wait();
    delete run_->Thread;
    const bool cancelled = run_->Cancel.load(std::memory_order_relaxed);
    const MeasuredDesignJob job = std::move(run_->Job);
    run_.reset();
    Progress->setRange(0, 1);
    Progress->setValue(0);
    CancelButton->setEnabled(false);
    DesignButton->setEnabled(CurrentLoad() != nullptr);
    if (cancelled || !measured) {
        Say("Design cancelled: nothing changed.", false);
        return;
    }
    if (!measured->Ok()) {
        Say("No design: " + QString::fromStdString(measured->Error->Text()));
        return;
    }
    Say({});
    typedRefined_.reset();
    selectedRoute_ = -1;
    designed_ = true;
    if (measured->ModelFits) {
        // The main window types and calculates the analytic design, and the
        // windows follow it as the last design.
        searchOnly_.reset();
        main_.Controller().FinishMeasuredDesign(job, measured);
    } else {
        // The search's alone: the main window's panel and report file stay,
        // and every window takes it as the last design.
        searchOnly_ = measured;
        main_.Controller().KeepSearchedDesign(measured);
        Say({});  // the windows' following it fits the load again, which says nothing new
        ShowRoutes();
        ShowNetworks();
    }
}

const MeasuredDesign* LoadWindow::Showing() const {
    if (typedRefined_) return typedRefined_.get();
    if (searchOnly_) return searchOnly_.get();
    return shown_.get();
}

void LoadWindow::ShowDesign(const DesignSnapshot& design) {
    shown_ = design.Measured;
    // A refinement of the main window's absorption belongs to the Calculate it refined.
    typedRefined_.reset();
    selectedRoute_ = -1;
    Refit();
    ShowRoutes();
    ShowNetworks();
    ShowRefineOffer();
}

// ---- The routes and the network to build

namespace {

// The elements a route dropped, in words: "C 0.05 pF shunt, L 2 nH series".
QString DroppedText(const std::vector<Branch>& dropped) {
    QStringList parts;
    for (const Branch& b : dropped) {
        parts << QString("%1 %2 %3 %4")
                     .arg(QChar(b.Kind), Value(b.Value), ElementUnit(b.Kind == 'L'),
                          ShownName(ToText(BranchPlacementNames, b.Placement)));
    }
    return parts.join(", ");
}

}  // namespace

void LoadWindow::ShowRoutes() {
    routes_.clear();
    const MeasuredDesign* m = Showing();
    // The analytic design of the model, when it is part of the design: the
    // route the main window calculated, its values refined branch for branch.
    if (m && m->Match.Analytic) {
        ShownRoute route;
        if (const std::optional<LoadType> load = AbsorbableLoad(m->Model)) {
            route.Family = LadderFamilyName(LadderFamilyOfModel(*load));
        }
        route.Kind = AnalyticRouteName(*m);
        route.Analytic = &*m->Match.Analytic;
        route.Built = m->Match.Refined ? &*m->Match.Refined : &*m->Match.Analytic;
        route.Elements = static_cast<int>(route.Built->Network.Branches.size());
        if (typedRefined_ && typedRefinement_) {
            route.Standing = &typedRefinement_->Standing;
            route.Dropped = DroppedText(typedRefinement_->Dropped);
            route.Chosen = true;
        }
        routes_.push_back(route);
    }
    if (m && !typedRefined_) {
        for (std::size_t i = 0; i < m->Routes.Routes.size(); ++i) {
            const RouteOutcome& outcome = m->Routes.Routes[i];
            if (!outcome.Network) continue;  // no start was found for it
            ShownRoute route;
            route.Family = LadderFamilyName(outcome.Family);
            route.Kind = MatchRouteName(outcome.Route);
            route.Built = &*outcome.Network;
            route.Elements = static_cast<int>(outcome.Network->Network.Branches.size());
            route.Chosen = m->Routes.Chosen == i;
            route.Search = true;
            route.Standing = &outcome.Standing;
            route.Dropped = DroppedText(outcome.Dropped);
            routes_.push_back(route);
        }
        // Without a search, the analytic design's network is the one handed on.
        if (!routes_.empty() && !m->Routes.ChosenRoute()) routes_.front().Chosen = true;
    }
    if (selectedRoute_ < 0 || selectedRoute_ >= static_cast<int>(routes_.size())) {
        selectedRoute_ = -1;
        for (std::size_t i = 0; i < routes_.size(); ++i) {
            if (routes_[i].Chosen) selectedRoute_ = static_cast<int>(i);
        }
    }
    const QSignalBlocker block(Routes);
    Routes->clearContents();
    Routes->setRowCount(static_cast<int>(routes_.size()));
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        const ShownRoute& route = routes_[i];
        const int row = static_cast<int>(i);
        const double gamma = route.Built->Evaluation.GammaMax;
        Routes->setItem(row, RouteChosenColumn,
                        Cell(route.Chosen ? QString::fromUtf8("\u2714") : QString(), std::nullopt, Qt::AlignHCenter));
        Routes->item(row, RouteChosenColumn)->setToolTip(route.Chosen ? "The route the design chose" : QString());
        Routes->setItem(row, RouteFamilyColumn, Cell(route.Family, std::nullopt, Qt::AlignLeft));
        Routes->setItem(row, RouteElementsColumn, Cell(QString::number(route.Elements), route.Elements));
        Routes->setItem(row, RouteKindColumn, Cell(route.Kind, std::nullopt, Qt::AlignLeft));
        Routes->setItem(row, RouteGammaColumn, Cell(ReflectionOf(gamma), gamma));
        Routes->setItem(row, RouteReturnLossColumn, Cell(ReturnLossOf(gamma), -20 * std::log10(gamma)));
        if (route.Chosen) {
            for (int column = 0; column < RouteColumnCount; ++column) {
                QFont font = Routes->item(row, column)->font();
                font.setBold(true);
                Routes->item(row, column)->setFont(font);
            }
        }
    }
    if (selectedRoute_ >= 0) {
        Routes->selectRow(selectedRoute_);
        Routes->scrollToItem(Routes->item(selectedRoute_, 0));
    }
}

const MatchedNetwork* LoadWindow::SelectedNetwork() const {
    if (selectedRoute_ < 0 || selectedRoute_ >= static_cast<int>(routes_.size())) return nullptr;
    return routes_[static_cast<std::size_t>(selectedRoute_)].Built;
}

void LoadWindow::ShowNetworks() {
    const MeasuredDesign* shown = Showing();
    const MatchedNetwork* built = SelectedNetwork();
    // The selected route's network drawn on the tab beside its table.
    if (shown && built) {
        const QString load = typedRefined_ ? QString("main window's load")
                             : shown->LoadFile.empty()
                                 ? QString("typed load")
                                 : OneLine(QString::fromStdString(shown->LoadFile.filename().string()));
        const ShownRoute& selected = routes_[static_cast<std::size_t>(selectedRoute_)];
        NetworkSchematic->Show(
            MatchSchematic(built->Network, shown->SourceOhms, load,
                           (selected.Chosen ? QString("The chosen network to build: the %1 route")
                                            : QString("The %1 route's network to build"))
                               .arg(selected.Kind)),
            shown->LoadFile, main_.Controller().LastDesign().DesignFile);
    } else {
        Schematic none;
        none.Absent = "Design the match to see the network to build.";
        NetworkSchematic->Show(std::move(none));
    }
    for (QPushButton* button : {ExportSpiceButton, ExportTouchstoneButton, ExportTableButton}) {
        button->setEnabled(built != nullptr);
    }
    Network->clearContents();
    Network->setRowCount(0);
    for (int row = 0; row < FigureRowCount; ++row) {
        for (int column = 0; column < MatchFigureColumnCount; ++column) Figures->setItem(row, column, Cell(""));
    }
    SetTextColour(NetworkNote, Black);
    if (!shown) {
        NetworkNote->setText(designed_
                                 ? "The main window's last design is not this load's: Design makes its network again."
                                 : "Design matches the load: the chosen model's automatic absorption, calculated in "
                                   "the main window, or the best route; the routes tried and the network to build "
                                   "show here.");
        return;
    }
    const MeasuredDesign& m = *shown;
    const MeasuredMatch& match = m.Match;
    auto figures = [this](int row, double gamma, double vswr) {
        Figures->setItem(row, MatchGammaColumn, Cell(ReflectionOf(gamma), gamma));
        Figures->setItem(row, MatchVswrColumn, Cell(VswrText(vswr), vswr));
        Figures->setItem(row, MatchReturnLossColumn, Cell(ReturnLossOf(gamma), -20 * std::log10(gamma)));
    };
    if (match.Limit) figures(FigureBoundRow, match.Limit->Bound.Gamma, match.Limit->Bound.Vswr);
    // The bound is the fitted model's; a model that does not describe the
    // load bounds nothing of the data.
    const LoadModelFit& fitted = m.Fit.Of(m.Model);
    const bool bounds = fitted.FitError <= MeaningfulFitError;
    Figures->verticalHeaderItem(FigureBoundRow)
        ->setText(QString::fromUtf8("Bode\u2013Fano bound of the fitted %1").arg(LoadModelName(m.Model)));
    Figures->verticalHeaderItem(FigureBoundRow)
        ->setToolTip(bounds ? QString("No lossless network matches the fitted %1 model (fit error %2) with a "
                                      "smaller largest in-band reflection")
                                  .arg(LoadModelName(m.Model), QString::number(fitted.FitError, 'f', 4))
                            : QString("The fitted %1 model (fit error %2) does not describe the load: its bound "
                                      "is no bound for the data")
                                  .arg(LoadModelName(m.Model), QString::number(fitted.FitError, 'f', 4)));
    if (!bounds) {
        for (int column = 0; column < MatchFigureColumnCount; ++column) {
            Figures->item(FigureBoundRow, column)
                ->setForeground(Figures->palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    const QString loadName = typedRefined_ ? QString("the main window's typed load")
                             : m.LoadFile.empty()
                                 ? QString("the typed load")
                                 : OneLine(QString::fromStdString(m.LoadFile.filename().string()));
    const QString model = QString("%1 (%2) fitted to %3").arg(ModelCaption(m.Model), LoadModelName(m.Model), loadName);
    if (!built) {
        const DesignSnapshot& last = main_.Controller().LastDesign();
        const QString status = QString::fromStdString(OutcomeStatus(last.Result.Outcome, last.Result.Mode)).trimmed();
        SetTextColour(NetworkNote, Red);
        // What would absorb the load, in the engine's words, as the Response window says it.
        const std::optional<QTooLargeAdvice> advice = AdviceFor(last);
        NetworkNote->setText(
            QString("No network was designed for the %1: the design stopped (%2).")
                .arg(model, status.isEmpty() ? QString("no ladder") : status) +
            (advice ? " " + QString::fromStdString(QTooLargeAdviceText(*advice, last.Request, last.State)) : QString()));
        return;
    }
    const ShownRoute& route = routes_[static_cast<std::size_t>(selectedRoute_)];
    const zembro::Network& network = built->Network;
    const zembro::Network* analytic = route.Analytic ? &route.Analytic->Network : nullptr;
    QString refused;
    const ElementLimits limits = ReadLimits(&refused).value_or(ElementLimits{});
    int atLimit = 0;
    Network->setRowCount(static_cast<int>(network.Branches.size()));
    for (std::size_t i = 0; i < network.Branches.size(); ++i) {
        const Branch& b = BranchFromLoad(network, i);
        const int row = static_cast<int>(i);
        const QString unit = ElementUnit(b.Kind == 'L');
        Network->setItem(row, NetworkPositionColumn, Cell(QString::number(i + 1), double(i + 1), Qt::AlignHCenter));
        Network->setItem(row, NetworkKindColumn,
                         Cell(b.Kind == 'L' ? "L (inductor)" : "C (capacitor)", std::nullopt, Qt::AlignLeft));
        Network->setItem(row, NetworkConnectionColumn,
                         Cell(ShownName(ToText(BranchPlacementNames, b.Placement)), std::nullopt, Qt::AlignLeft));
        if (analytic && i < analytic->Branches.size()) {
            const double v = BranchFromLoad(*analytic, i).Value;
            Network->setItem(row, NetworkAnalyticColumn, Cell(Value(v) + " " + unit, v));
        }
        Network->setItem(row, NetworkRefinedColumn, Cell(Value(b.Value) + " " + unit, b.Value));
        // A part held at a bound of its values (the match wanted it beyond),
        // as the search says, else against the limits as typed.
        LimitStanding standing = LimitStanding::Inside;
        const std::size_t fromSource = network.Branches.size() - 1 - i;
        if (route.Standing && fromSource < route.Standing->size()) {
            standing = (*route.Standing)[fromSource];
        } else if (b.Value <= LeastValue(limits, b.Kind) * (1 + 1e-9)) {
            standing = LimitStanding::AtLeast;
        } else if (b.Value >= LargestValue(limits, b.Kind) * (1 - 1e-9)) {
            standing = LimitStanding::AtLargest;
        }
        QString limit;
        if (standing == LimitStanding::AtLeast) limit = "least";
        if (standing == LimitStanding::AtLargest) limit = "largest";
        if (!limit.isEmpty()) ++atLimit;
        Network->setItem(row, NetworkLimitColumn, Cell(limit, std::nullopt, Qt::AlignLeft));
        if (!limit.isEmpty()) {
            Network->item(row, NetworkLimitColumn)
                ->setToolTip(QString("At the %1 value allowed: %2 %3")
                                 .arg(limit, Value(standing == LimitStanding::AtLeast ? LeastValue(limits, b.Kind)
                                                                                       : LargestValue(limits, b.Kind)),
                                      unit));
        }
    }
    if (route.Analytic) {
        figures(FigureAnalyticRow, route.Analytic->Evaluation.GammaMax, route.Analytic->Evaluation.VswrMax);
    }
    if (built != route.Analytic) figures(FigureRefinedRow, built->Evaluation.GammaMax, built->Evaluation.VswrMax);

    QString limitsNote;
    if (atLimit > 0) limitsNote = QString(" %1 element%2 at a value limit.").arg(atLimit).arg(atLimit == 1 ? "" : "s");
    if (!route.Dropped.isEmpty()) limitsNote += " Dropped as idle: " + route.Dropped + ".";
    const QString source = QString::number(m.SourceOhms, 'g', 6) + QString::fromUtf8(" \u03A9");
    if (!route.Analytic) {
        // With a model whose absorption stopped, the search's routes stand in for it.
        QString stopped;
        if (m.ModelFits && !match.Analytic && !typedRefined_) {
            const DesignSnapshot& last = main_.Controller().LastDesign();
            const QString status =
                QString::fromStdString(OutcomeStatus(last.Result.Outcome, last.Result.Mode)).trimmed();
            stopped = QString("No analytic network was designed for the %1: the design stopped (%2). ")
                          .arg(model, status.isEmpty() ? QString("no ladder") : status);
            if (const std::optional<QTooLargeAdvice> advice = AdviceFor(last)) {
                stopped += QString::fromStdString(QTooLargeAdviceText(*advice, last.Request, last.State)) + " ";
            }
        }
        SetTextColour(NetworkNote, stopped.isEmpty() ? Black : Red);
        const QString lead = route.Chosen ? QString("The chosen network: the %1 route, a %2 ladder")
                                          : QString("The %1 route: a %2 ladder");
        NetworkNote->setText(stopped +
                             QString(lead + " of %3 elements between the load (position 1 at its terminals) and the %4 "
                                            "source, refined against %5 at %6 frequencies in the band.%7")
                                 .arg(route.Kind, route.Family)
                                 .arg(route.Elements)
                                 .arg(source, loadName)
                                 .arg(m.BandSamples.size())
                                 .arg(limitsNote));
        return;
    }
    QString end;
    switch (match.EndElement) {
    case EndElementFate::Absorbed: end = "the ladder's end element is the load's own reactance and is not built"; break;
    case EndElementFate::Remains:
        end = "the ladder's end element exceeds the load's own reactance: position 1 is the difference";
        break;
    case EndElementFate::ShortOfLoad:
        end = "the load's reactance exceeds the ladder's end element (a minimum Q design): the surplus stays unmatched";
        break;
    }
    const QString lead = route.Chosen ? QString("The chosen network: the %1 route's, between")
                                      : QString("The %1 route's network between");
    NetworkNote->setText(QString(lead + " the load (position 1 at its terminals) and the %2 source, for the %3 (%4 "
                                        "frequencies in the band); %5.%6")
                             .arg(route.Kind, source, model)
                             .arg(m.BandSamples.size())
                             .arg(end)
                             .arg(limitsNote));
}

// ---- The main window's typed absorption, refined against its own load

void LoadWindow::ShowRefineOffer() {
    const DesignSnapshot& last = main_.Controller().LastDesign();
    const bool offered = last.Listed() && !last.Measured && last.Result.Mode == DesignMode::AutomaticAbsorption;
    RefineTypedButton->setEnabled(offered && !typedRefined_);
}

void LoadWindow::RefineTypedDesign() {
    const DesignSnapshot& last = main_.Controller().LastDesign();
    if (!last.Listed() || last.Measured || last.Result.Mode != DesignMode::AutomaticAbsorption) {
        Say("Nothing to refine: the last Calculate is not a completed automatic absorption.");
        return;
    }
    QString refusal;
    const std::optional<ElementLimits> limits = ReadLimits(&refusal);
    if (!limits) {
        Say("No refinement: " + refusal);
        return;
    }
    const std::optional<AbsorbedLoad> absorbed = AbsorbedLoadOf(last.Request, last.State);
    std::optional<TypedRefinement> refinement = zembro::RefineTypedDesign(last.Result, *limits);
    if (!absorbed || !refinement) {
        Say("No refinement: the design has no network to build.");
        return;
    }
    // The design as a load's match: its own load (the typed termination and
    // element) over the band, the analytic network and its refinement.
    const DesignInputs& in = last.Result.Inputs;
    const bool series = IsSeriesLoad(absorbed->Load);
    auto m = std::make_shared<MeasuredDesign>();
    m->Model = ModelOfLoad(absorbed->Load);
    m->SourceOhms = series ? in.HighZOhms : in.LowZOhms;
    m->Load.Options.Ports = 1;
    m->Load.Samples = zembro::TypedLoadSamples(last.Result);
    m->BandSamples = m->Load.Samples;
    m->Fit = FitLoadModels(m->BandSamples, m->SourceOhms);
    m->Request = last.Request;
    m->State = last.State;
    m->Calculation = last.Result;
    m->Match = MatchMeasuredLoad(m->BandSamples, last.Result.Ladder, last.Request, last.Result.Inputs, last.State,
                                 last.Result.Outcome, false);
    m->Match.Analytic = refinement->Analytic;
    m->Match.Refined = refinement->Refined;
    typedRefinement_ = std::move(refinement);
    typedRefined_ = std::move(m);
    selectedRoute_ = -1;
    ShowRoutes();
    ShowNetworks();
    ShowRefineOffer();
    Say(QString("The main window's absorption refined against its own load: worst |%1| %2 analytic, %3 refined.")
            .arg(QString::fromUtf8("\u0393"), ReflectionOf(typedRefined_->Match.Analytic->Evaluation.GammaMax),
                 ReflectionOf(typedRefined_->Match.Refined->Evaluation.GammaMax)),
        false);
}

// ---- Exports

void LoadWindow::Export(NetworkExportFormat format) {
    const MeasuredDesign* shown = Showing();
    const MatchedNetwork* built = SelectedNetwork();
    if (!shown || !built) {
        Say(ExportStatus(ExportOutcome::NoDesign));
        return;
    }
    struct Form {
        const char* Caption;
        const char* Suggestion;
        const char* Filter;
        const char* What;
    };
    const Form form = format == NetworkExportFormat::SpiceNetlist
                          ? Form{"Export the network as SPICE", "zembro_match.cir", "SPICE netlists (*.cir *.sp *.net)",
                                 "SPICE subcircuit"}
                      : format == NetworkExportFormat::Touchstone
                          ? Form{"Export the network as Touchstone", "zembro_match.s2p",
                                 "Touchstone two-ports (*.s2p *.ts)", "Touchstone two-port"}
                          : Form{"Export the network's elements", "zembro_match.csv", "CSV tables (*.csv)",
                                 "element table"};
    const QString chosen = chooseFile_(form.Caption, form.Suggestion, form.Filter);
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused = RefusedTarget(file, QDir::current().filePath(ReportFileName).toStdString(), shown)) {
        Say(ExportStatus(*refused) + ": nothing written.");
        return;
    }
    const MeasuredDesign& m = *shown;
    const ExportText text =
        MakeNetworkExport(format, built->Network, m.Fit.Of(m.Model), MatchExportFrequenciesGHz(m.Load));
    if (text.Refused()) {
        Say(ExportStatus(ExportOutcome::BeyondRange) + ": " +
            QString::fromStdString(std::string(ExportRefusalText(text.Refusal))));
        return;
    }
    const WholeFileResult written = WriteExportFile(file, text.Text);
    if (!written.Written()) {
        Say(ExportStatus(ExportOutcome::NotWritten) + ": " + QString::fromStdString(WholeFileFaultText(written)));
        return;
    }
    Say(QString("The %1 route's %2 is in %3.").arg(routes_[static_cast<std::size_t>(selectedRoute_)].Kind, form.What, chosen),
        false);
}

// ---- Placement

void PlaceLoadWindow(LoadWindow& window, MainWindow& main) {
    PlaceAnalysisWindow(window, main, LoadWindow::PreferredSize());
}

}  // namespace zembro::ui
