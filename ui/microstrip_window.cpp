#include "ui/microstrip_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "analysis/microstrip/layout_writers.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_analysis.h"
#include "core/option_numbers.h"
#include "io/whole_file.h"
#include "report/design_report.h"
#include "ui/file_dialogs.h"
#include "ui/look.h"
#include "ui/microstrip_curves.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"

namespace zembro::ui {

namespace {

const QColor LumpedColour(0, 0, 192);

QLineEdit* Box(const char* name, QWidget* parent, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(48);
    box->setAlignment(Qt::AlignRight);
    box->setToolTip(tip);
    return box;
}

QString NumberText(double value) { return QString::number(value, 'g', 12); }

// A box's number by the settings' rule (ReadOptionNumber): the whole text one
// decimal number; otherwise the box's own sentence, the first of them.
double ReadNumberBox(const QLineEdit* box, const char* what, std::optional<std::string>& problem) {
    const std::optional<double> value = ReadOptionNumber(box->text().toStdString());
    if (!value && !problem) {
        problem = std::string(what) + ": \"" + box->text().trimmed().toStdString() + "\" is not a number";
    }
    return value.value_or(0);
}

QTableWidgetItem* Cell(const QString& text, std::optional<double> value = std::nullopt) {
    auto* item = new QTableWidgetItem(text);
    if (value) item->setData(Qt::UserRole, *value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem* Word(const QString& text) {
    QTableWidgetItem* item = Cell(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QString GammaText(double gamma) { return QString::number(gamma, 'f', 4); }

double ReturnLossDb(double gamma) { return -20 * std::log10(gamma); }

// What each export offers in its file dialog and says once written.
struct ExportForm {
    const char* Caption;
    const char* Suggestion;
    const char* Filter;
    const char* What;
};

ExportForm FormOf(MicrostripExport kind) {
    switch (kind) {
    case MicrostripExport::Footprint:
        return {"Export the copper as a KiCad footprint", "zembro_microstrip.kicad_mod",
                "KiCad footprints (*.kicad_mod)", "Footprint"};
    case MicrostripExport::Dxf:
        return {"Export the copper as DXF", "zembro_microstrip.dxf", "DXF drawings (*.dxf)", "DXF drawing"};
    case MicrostripExport::SectionsCsv:
        return {"Export the sections as CSV", "zembro_microstrip.csv", "CSV tables (*.csv)", "Sections table"};
    case MicrostripExport::Spice:
        return {"Export the sections as a SPICE subcircuit", "zembro_microstrip.cir",
                "SPICE netlists (*.cir *.sp *.net)", "SPICE subcircuit"};
    }
    return {"", "", "", ""};
}

}  // namespace

MicrostripWindow::MicrostripWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName("Microstrip");
    setWindowTitle("Zembro Microstrip");
    setWindowIcon(QIcon(ZembroPicture()));

    auto* board = new QGroupBox("Substrate and sections", this);
    board->setObjectName("BoardBox");
    Laminate = new QComboBox(board);
    Laminate->setObjectName("Laminate");
    for (const zembro::Laminate& l : ShippedLaminates()) Laminate->addItem(QString::fromStdString(l.Name));
    Laminate->addItem("typed substrate");
    Laminate->setToolTip("A laminate shipped with the program fills the four boxes; a number typed makes it a typed substrate");
    Permittivity = Box("Permittivity", board, "The dielectric's relative permittivity, 1 or more");
    HeightMm = Box("HeightMm", board, "The dielectric's height between strip and ground, mm");
    CopperUm = Box("CopperUm", board, "The copper's thickness, um, 0 or more and below the height");
    LossTangent = Box("LossTangent", board, "The dielectric's loss tangent, from 0 to below 1");
    ZMin = Box("ZMin", board, "The shunt capacitors' line impedance, ohm");
    ZMax = Box("ZMax", board, "The series inductors' line impedance, ohm");
    WidthMin = Box("WidthMin", board, "The narrowest line the etching holds, mm");
    RealiseButton = new QPushButton("Realise", board);
    RealiseButton->setObjectName("RealiseButton");
    RealiseButton->setDefault(true);
    auto* grid = new QGridLayout(board);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    const auto label = [board](const QString& text) { return new QLabel(text, board); };
    grid->addWidget(label("Laminate"), 0, 0);
    grid->addWidget(Laminate, 0, 1, 1, 3);
    grid->addWidget(RealiseButton, 0, 6, 1, 2);
    grid->addWidget(label(QString::fromUtf8("\u03B5r")), 1, 0);
    grid->addWidget(Permittivity, 1, 1);
    grid->addWidget(label("h (mm)"), 1, 2);
    grid->addWidget(HeightMm, 1, 3);
    grid->addWidget(label(QString::fromUtf8("t (\u00B5m)")), 1, 4);
    grid->addWidget(CopperUm, 1, 5);
    grid->addWidget(label(QString::fromUtf8("tan \u03B4")), 1, 6);
    grid->addWidget(LossTangent, 1, 7);
    grid->addWidget(label(QString::fromUtf8("Z min (\u03A9)")), 2, 0);
    grid->addWidget(ZMin, 2, 1);
    grid->addWidget(label(QString::fromUtf8("Z max (\u03A9)")), 2, 2);
    grid->addWidget(ZMax, 2, 3);
    grid->addWidget(label("W min (mm)"), 2, 4);
    grid->addWidget(WidthMin, 2, 5);
    for (int column : {1, 3, 5, 7}) grid->setColumnStretch(column, 1);

    Figures = new QLabel(this);
    Figures->setObjectName("Figures");
    Figures->setWordWrap(true);
    Figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Figures->setFixedHeight(2 * Figures->fontMetrics().lineSpacing() + 2);

    Caution = new QLabel(this);
    Caution->setObjectName("Caution");
    Caution->setWordWrap(true);
    Caution->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetTextColour(Caution, Red);
    // Room for its lines whether or not it has a text: nothing below it moves.
    Caution->setFixedHeight(2 * Caution->fontMetrics().lineSpacing() + 2);

    Copper = new CopperDrawing(this);
    Copper->setObjectName("Copper");

    Sections = new QTableWidget(0, MicrostripSectionColumnCount, this);
    Sections->setObjectName("Sections");
    Sections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sections->setSelectionBehavior(QAbstractItemView::SelectRows);
    Sections->verticalHeader()->setVisible(false);
    Sections->verticalHeader()->setDefaultSectionSize(Sections->fontMetrics().height() + 4);
    Sections->setHorizontalHeaderLabels({"#", "Kind", "Connection", "For", QString::fromUtf8("Z0 (\u03A9)"),
                                         QString::fromUtf8("\u03B5eff"), "W (mm)", "L (mm)"});
    Sections->horizontalHeaderItem(SectionElementColumn)->setToolTip("The lumped element the section stands for");
    Sections->horizontalHeaderItem(SectionZ0Column)->setToolTip("The line's impedance at the band's centre");
    Sections->horizontalHeaderItem(SectionEpsEffColumn)
        ->setToolTip("The line's effective permittivity at the band's centre");
    Sections->horizontalHeaderItem(SectionLengthColumn)
        ->setToolTip("The copper's length; a stub's from the path's centre line");
    Sections->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Sections->horizontalHeader()->setMinimumSectionSize(30);
    for (int column : {SectionPositionColumn, SectionElementColumn}) {
        Sections->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    auto* response = new QWidget(this);
    Quantity = new QComboBox(response);
    Quantity->setObjectName("Quantity");
    Quantity->addItems({QString::fromUtf8("|\u0393| at port 1"), "Return loss at port 1"});
    Chart = new ResponseChart(response);
    Chart->setObjectName("StripChart");
    Chart->setMinimumSize(260, 160);
    auto* responseLayout = new QVBoxLayout(response);
    responseLayout->setContentsMargins(2, 2, 2, 2);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(new QLabel("Show", response));
    quantityRow->addWidget(Quantity);
    quantityRow->addStretch();
    responseLayout->addLayout(quantityRow);
    responseLayout->addWidget(Chart, 1);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName("MicrostripTabs");
    Tabs->addTab(Sections, "Sections");
    Tabs->addTab(response, "Response over the band");
    // The drawing and the tabs share the height by their stretch, not by what the table would take.
    Tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    Tabs->setMinimumHeight(170);

    ExportFootprintButton = new QPushButton("Footprint...", this);
    ExportFootprintButton->setObjectName("ExportFootprintButton");
    ExportFootprintButton->setToolTip("The copper as a KiCad footprint (.kicad_mod) with pads at the two ports");
    ExportDxfButton = new QPushButton("DXF...", this);
    ExportDxfButton->setObjectName("ExportDxfButton");
    ExportDxfButton->setToolTip("The copper as a DXF drawing in mm, the pads on a layer of their own");
    ExportCsvButton = new QPushButton("Sections CSV...", this);
    ExportCsvButton->setObjectName("ExportCsvButton");
    ExportCsvButton->setToolTip("The sections as a CSV table");
    ExportSpiceButton = new QPushButton("SPICE...", this);
    ExportSpiceButton->setObjectName("ExportSpiceButton");
    ExportSpiceButton->setToolTip("The sections as a SPICE subcircuit of lossy lines, with a test bench in comments");
    Message = new QLabel(this);
    Message->setObjectName("Message");
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Message->setFixedHeight(Message->fontMetrics().lineSpacing() + 6);

    auto* exports = new QHBoxLayout;
    exports->addWidget(new QLabel("Export:", this));
    for (QPushButton* button : {ExportFootprintButton, ExportDxfButton, ExportCsvButton, ExportSpiceButton}) {
        exports->addWidget(button);
    }
    exports->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(board);
    layout->addWidget(Figures);
    layout->addWidget(Caution);
    layout->addWidget(Copper, 3);
    layout->addWidget(Tabs, 2);
    layout->addLayout(exports);
    layout->addWidget(Message);
    // It fits the room beside the layout's windows on a 1366 x 768 screen.
    setMinimumSize(440, 560);
    resize(PreferredSize());

    chooseFile_ = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return ChooseSaveFile(this, caption, suggestion, filter);
    };
    connect(Laminate, &QComboBox::activated, this, &MicrostripWindow::LaminateChosen);
    const int typed = Laminate->count() - 1;
    for (QLineEdit* box : {Permittivity, HeightMm, CopperUm, LossTangent}) {
        // A number typed over a laminate's makes the board a typed one.
        connect(box, &QLineEdit::textEdited, this, [this, typed] { Laminate->setCurrentIndex(typed); });
    }
    for (QLineEdit* box : {Permittivity, HeightMm, CopperUm, LossTangent, ZMin, ZMax, WidthMin}) {
        connect(box, &QLineEdit::returnPressed, this, &MicrostripWindow::Realise);
    }
    connect(RealiseButton, &QPushButton::clicked, this, &MicrostripWindow::Realise);
    connect(Quantity, &QComboBox::currentIndexChanged, this, &MicrostripWindow::ShowChart);
    connect(ExportFootprintButton, &QPushButton::clicked, this, [this] { Export(MicrostripExport::Footprint); });
    connect(ExportDxfButton, &QPushButton::clicked, this, [this] { Export(MicrostripExport::Dxf); });
    connect(ExportCsvButton, &QPushButton::clicked, this, [this] { Export(MicrostripExport::SectionsCsv); });
    connect(ExportSpiceButton, &QPushButton::clicked, this, [this] { Export(MicrostripExport::Spice); });
    // The run is looked at from this thread, never called back from its own.
    poll_.setInterval(15);
    connect(&poll_, &QTimer::timeout, this, &MicrostripWindow::Poll);

    MicrostripSettings defaults;
    const std::vector<zembro::Laminate> laminates = ShippedLaminates();
    if (!laminates.empty()) {
        defaults.Laminate = laminates.front().Name;
        defaults.Board = laminates.front().Substrate;
    }
    SetSettings(defaults);
    ShowDesign({});
}

MicrostripWindow::~MicrostripWindow() {
    poll_.stop();
    run_.reset();  // waits for its thread
}

void MicrostripWindow::closeEvent(QCloseEvent* event) {
    poll_.stop();
    run_.reset();
    discard_ = again_ = false;
    event->accept();
}

// ---- The settings

void MicrostripWindow::SetSettings(const MicrostripSettings& s) {
    const int shipped = Laminate->findText(QString::fromStdString(s.Laminate));
    Laminate->setCurrentIndex(!s.Laminate.empty() && shipped >= 0 ? shipped : Laminate->count() - 1);
    Permittivity->setText(NumberText(s.Board.RelativePermittivity));
    HeightMm->setText(NumberText(s.Board.HeightMm));
    CopperUm->setText(NumberText(s.Board.CopperUm));
    LossTangent->setText(NumberText(s.Board.LossTangent));
    ZMin->setText(NumberText(s.Limits.ZMinOhm));
    ZMax->setText(NumberText(s.Limits.ZMaxOhm));
    WidthMin->setText(NumberText(s.Limits.WMinMm));
    for (QLineEdit* box : {Permittivity, HeightMm, CopperUm, LossTangent, ZMin, ZMax, WidthMin}) {
        box->setCursorPosition(0);
    }
}

void MicrostripWindow::LaminateChosen(int index) {
    const std::vector<zembro::Laminate> laminates = ShippedLaminates();
    if (index < 0 || index >= static_cast<int>(laminates.size())) return;
    MicrostripSettings s = ReadSettings().Settings;
    s.Laminate = laminates[static_cast<std::size_t>(index)].Name;
    s.Board = laminates[static_cast<std::size_t>(index)].Substrate;
    // The limits stay as typed, texts the settings cannot read among them.
    const QString limits[] = {ZMin->text(), ZMax->text(), WidthMin->text()};
    SetSettings(s);
    ZMin->setText(limits[0]);
    ZMax->setText(limits[1]);
    WidthMin->setText(limits[2]);
    Realise();
}

MicrostripSettingsReading MicrostripWindow::ReadSettings() const {
    MicrostripSettingsReading r;
    MicrostripSettings& s = r.Settings;
    const std::vector<zembro::Laminate> laminates = ShippedLaminates();
    const int index = Laminate->currentIndex();
    if (index >= 0 && index < static_cast<int>(laminates.size())) {
        s.Laminate = laminates[static_cast<std::size_t>(index)].Name;
        s.Board.Conductivity = laminates[static_cast<std::size_t>(index)].Substrate.Conductivity;
    } else {
        s.Board.Conductivity = CopperConductivity;
    }
    std::optional<std::string> box;
    s.Board.RelativePermittivity = ReadNumberBox(Permittivity, "the relative permittivity", box);
    s.Board.HeightMm = ReadNumberBox(HeightMm, "the substrate's height", box);
    s.Board.CopperUm = ReadNumberBox(CopperUm, "the copper's thickness", box);
    s.Board.LossTangent = ReadNumberBox(LossTangent, "the loss tangent", box);
    s.Limits.ZMinOhm = ReadNumberBox(ZMin, "the least impedance", box);
    s.Limits.ZMaxOhm = ReadNumberBox(ZMax, "the largest impedance", box);
    s.Limits.WMinMm = ReadNumberBox(WidthMin, "the least width", box);
    if (box) {
        r.Problem = box;
    } else if (std::optional<std::string> board = SubstrateProblem(s.Board)) {
        r.Problem = board;
    } else if (std::string limits = MicrostripLimitsProblem(s.Limits); !limits.empty()) {
        r.Problem = limits;
    }
    return r;
}

// ---- The design and its realisation

void MicrostripWindow::ShowDesign(const DesignSnapshot& design, std::shared_ptr<const DesignMicrostrip> realised) {
    design_ = design;
    subject_ = MicrostripSubjectOf(design_);
    shown_.reset();
    // A run of the last design ends on its own; its result is not this design's.
    if (Realising()) {
        discard_ = true;
        again_ = false;
    }
    if (realised && !subject_.Problem) {
        shown_ = std::move(realised);
        SetSettings(shown_->Settings);
        ShowRealisation();
        Say("The last realisation of this design.");
        RefreshControls();
        return;
    }
    ShowRealisation();
    RefreshControls();
    if (subject_.Problem) {
        Say(QString::fromStdString(*subject_.Problem) + ".");
        return;
    }
    Realise();
}

void MicrostripWindow::Realise() {
    if (subject_.Problem) {
        Say(QString::fromStdString(*subject_.Problem) + ".");
        return;
    }
    const MicrostripSettingsReading reading = ReadSettings();
    if (reading.Problem) {
        Say("Not realised: " + QString::fromStdString(*reading.Problem) + ".", true);
        return;
    }
    if (Realising()) {
        // The run that goes ends first; then these settings run.
        discard_ = true;
        again_ = true;
        return;
    }
    try {
        run_ = std::make_unique<MicrostripRun>(subject_, reading.Settings);
    } catch (const std::system_error&) {
        Say("Not realised: the system gives no thread to realise it on.", true);
        return;
    }
    Say("Realising...");
    poll_.start();
    RefreshControls();
}

void MicrostripWindow::Poll() {
    if (!run_) {
        poll_.stop();
        return;
    }
    if (run_->Finished()) Finish();
}

void MicrostripWindow::Finish() {
    poll_.stop();
    std::shared_ptr<DesignMicrostrip> realised = run_->Take();
    const std::string failure = run_->Failure();
    run_.reset();
    if (discard_) {
        // Settings or a design came meanwhile: this result is not theirs.
        discard_ = false;
        if (again_) {
            again_ = false;
            Realise();
        } else {
            RefreshControls();
        }
        return;
    }
    if (!realised) {
        Say("Not realised: " + QString::fromStdString(failure) + ".", true);
        RefreshControls();
        return;
    }
    if (!realised->Realisation.Made()) {
        Say("Not realised: " + QString::fromStdString(realised->Realisation.Problem) + ".", true);
        shown_.reset();
        ShowRealisation();
        RefreshControls();
        if (handler_) handler_(nullptr);
        return;
    }
    shown_ = std::move(realised);
    ShowRealisation();
    Say(QString("Realised on %1 in %2 sections.")
            .arg(shown_->Settings.Laminate.empty() ? QString("the typed substrate")
                                                   : QString::fromStdString(shown_->Settings.Laminate))
            .arg(shown_->Realisation.Network.Sections.size()));
    RefreshControls();
    if (handler_) handler_(shown_);
}

void MicrostripWindow::RefreshControls() {
    const bool made = shown_ != nullptr;
    for (QPushButton* button : {ExportFootprintButton, ExportDxfButton, ExportCsvButton, ExportSpiceButton}) {
        button->setEnabled(made);
    }
    RealiseButton->setEnabled(!subject_.Problem);
}

void MicrostripWindow::Say(const QString& text, bool fault) {
    SetTextColour(Message, fault ? Red : Black);
    Message->setText(text);
    Message->setToolTip(text);
}

// ---- What the window shows of a realisation

void MicrostripWindow::ShowRealisation() {
    const MicrostripRealisation* r = shown_ ? &shown_->Realisation : nullptr;
    Sections->clearContents();
    Sections->setRowCount(r ? static_cast<int>(r->Network.Sections.size()) : 0);
    if (r) {
        for (std::size_t k = 0; k < r->Network.Sections.size(); ++k) {
            const MicrostripSection& s = r->Network.Sections[k];
            const int row = static_cast<int>(k);
            Sections->setItem(row, SectionPositionColumn, Cell(QString::number(k + 1), static_cast<double>(k + 1)));
            Sections->setItem(row, SectionKindColumn, Word(s.Kind == SectionKind::Line ? "line" : "open stub"));
            Sections->setItem(row, SectionConnectionColumn, Word(SectionConnectionName(s.Connection)));
            Sections->setItem(row, SectionElementColumn, Word(QString(QChar(s.Element))));
            Sections->setItem(row, SectionZ0Column, Cell(QString::number(s.Z0Ohm, 'f', 2), s.Z0Ohm));
            Sections->setItem(row, SectionEpsEffColumn, Cell(QString::number(s.EpsEff, 'f', 4), s.EpsEff));
            Sections->setItem(row, SectionWidthColumn, Cell(QString::number(s.WidthMm, 'f', 4), s.WidthMm));
            Sections->setItem(row, SectionLengthColumn, Cell(QString::number(s.LengthMm, 'f', 4), s.LengthMm));
        }
        Copper->Show(r->Network);
        const QString caution = CopperCaution(*Copper->Layout());
        Caution->setText(caution);
        Caution->setToolTip(caution);
        Figures->setText(QString::fromUtf8("Worst in-band |\u0393| %1 in microstrip (return loss %2 dB), %3 "
                                           "lumped (%4 dB), over %5 to %6 GHz.")
                             .arg(GammaText(r->GammaMax))
                             .arg(ReturnLossDb(r->GammaMax), 0, 'f', 2)
                             .arg(GammaText(r->LumpedGammaMax))
                             .arg(ReturnLossDb(r->LumpedGammaMax), 0, 'f', 2)
                             .arg(shown_->F1GHz, 0, 'g', 6)
                             .arg(shown_->F2GHz, 0, 'g', 6));
    } else {
        Copper->ShowNote(subject_.Problem ? QString::fromStdString(*subject_.Problem) + "."
                                          : QString("No realisation of this design yet."));
        Figures->clear();
        Caution->clear();
    }
    ShowChart();
}

void MicrostripWindow::ShowChart() {
    ChartContent c;
    const bool gamma = Quantity->currentIndex() == 0;
    c.ValueLabel = gamma ? QString::fromUtf8("|\u0393| at port 1") : QString("Return loss (dB)");
    c.Anchor = 0;
    c.Ceiling = gamma ? 1 : 60;
    if (!shown_) {
        c.Message = subject_.Problem ? QString("No realisation") : QString("Realise the design to see its response");
        Chart->SetContent(std::move(c));
        return;
    }
    const DesignMicrostrip& d = *shown_;
    c.FrequenciesGHz = d.BandGHz;
    c.LowerEdgeGHz = d.F1GHz;
    c.UpperEdgeGHz = d.F2GHz;
    const auto figure = [gamma](double g) { return gamma ? g : ReturnLossDb(g); };
    const auto worst = [&](double g) {
        return gamma ? QString::fromUtf8("worst |\u0393| %1").arg(GammaText(g))
                     : QString("worst %1 dB").arg(ReturnLossDb(g), 0, 'f', 2);
    };
    ChartCurve lumped{"lumped, " + worst(d.Realisation.LumpedGammaMax), QPen(LumpedColour, 1.6), {}};
    ChartCurve strip{"in microstrip, " + worst(d.Realisation.GammaMax), QPen(MicrostripColour, 2), {}};
    for (double g : d.LumpedGamma) lumped.Values.push_back(figure(g));
    for (double g : d.DistributedGamma) strip.Values.push_back(figure(g));
    c.Curves = {lumped, strip};
    const double designed = DesignedWorstReflection(design_.Request, design_.State);
    if (std::isfinite(designed) && designed > 0) {
        c.References = {{"designed worst", QPen(QColor(200, 0, 0), 1.3, Qt::DotLine), figure(designed)}};
    }
    Chart->SetContent(std::move(c));
}

// ---- Exports

void MicrostripWindow::Export(MicrostripExport kind) {
    if (!shown_) {
        Say(ExportStatus(ExportOutcome::NoDesign), true);
        return;
    }
    const ExportForm form = FormOf(kind);
    const QString chosen = chooseFile_(form.Caption, form.Suggestion, form.Filter);
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = chosen.toStdString();
    const std::filesystem::path report = QDir::current().filePath(ReportFileName).toStdString();
    if (const auto refused = RefusedTarget(file, report, design_.Measured.get(), design_.DesignFile)) {
        Say(ExportStatus(*refused) + ": nothing written.", true);
        return;
    }
    const MicrostripNetwork& n = shown_->Realisation.Network;
    std::string text;
    switch (kind) {
    case MicrostripExport::Footprint: {
        const std::string stem = file.stem().string();
        text = MicrostripFootprint(n, stem.empty() ? "zembro_microstrip" : stem);
        break;
    }
    case MicrostripExport::Dxf: text = MicrostripDxf(n); break;
    case MicrostripExport::SectionsCsv: text = MicrostripSectionsCsv(n); break;
    case MicrostripExport::Spice: text = MicrostripSpiceNetlist(n, shown_->F1GHz, shown_->F2GHz); break;
    }
    const WholeFileResult written = WriteExportFile(file, text);
    if (!written.Written()) {
        Say(ExportStatus(ExportOutcome::NotWritten) + ": " + QString::fromStdString(WholeFileFaultText(written)), true);
        return;
    }
    Say(QString("%1 saved: %2").arg(form.What, QFileInfo(chosen).fileName()));
    Message->setToolTip(QFileInfo(chosen).absoluteFilePath());
}

// ---- Placement

void PlaceMicrostripWindow(MicrostripWindow& window, MainWindow& main) {
    PlaceAnalysisWindow(window, main, MicrostripWindow::PreferredSize());
}

}  // namespace zembro::ui
