#include "ui/measured_load_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/enum_names.h"
#include "core/number_parsing.h"
#include "analysis/network/exports.h"
#include "report/design_report.h"
#include "io/whole_file.h"
#include "ui/design_exporter.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"

namespace zembro::ui {

namespace {

// The fit table's rows: every model, the four that can be designed first,
// which are also the model choice's items.
constexpr std::array<LoadModel, 6> Models = AllLoadModels;
constexpr int DesignableModelCount = 4;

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

// A model may be designed when it is a load to absorb on its side of the
// source, however well it fits.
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
    return table;
}

// A table as tall as its header and its rows (at least the given number of
// rows of the default height), so that none scrolls while the window has room.
void FitHeight(QTableWidget* table, int rows) {
    int height = 0;
    for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
    height = std::max(height, rows * table->verticalHeader()->defaultSectionSize());
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + height + 2 * table->frameWidth());
}

QLabel* Note(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Wide enough for every column of the fit table with the longest standing.
constexpr int MinimumTableWidth = 540;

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

}  // namespace

QString OneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = '?';
    }
    return line;
}

MeasuredLoadWindow::MeasuredLoadWindow(MainWindow& main) : QWidget(nullptr, Qt::Window), main_(main) {
    setObjectName("MeasuredLoad");
    setWindowTitle("Zembro Measured Load");
    setWindowIcon(QIcon(ZembroPicture()));

    FileName = Note(this, "LoadFileName");
    QFont bold = FileName->font();
    bold.setBold(true);
    FileName->setFont(bold);
    BandNote = Note(this, "LoadBand");

    SourceText = new QLineEdit("50", this);
    SourceText->setObjectName("SourceText");
    SourceText->setMaximumWidth(90);
    SourceText->setToolTip("The resistance of the source the load is matched to, ohms");

    Fits = Table(this, "Fits", static_cast<int>(Models.size()),
                 {"Model", QString::fromUtf8("R (\u03A9)"), "Element", "Fit error", "For this source"});
    Fits->verticalHeader()->setVisible(false);
    // One line a model; a standing too long for its cell shows whole in its tooltip.
    Fits->setWordWrap(false);
    Fits->horizontalHeader()->setSectionResizeMode(FitStandingColumn, QHeaderView::Stretch);
    for (int column : {FitModelColumn, FitResistanceColumn, FitElementColumn, FitErrorColumn}) {
        Fits->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    Fits->horizontalHeaderItem(FitErrorColumn)
        ->setToolTip(QString::fromUtf8("The largest reflection between the load and the model over the band"));
    FitHeight(Fits, static_cast<int>(Models.size()));

    ModelChoice = new QComboBox(this);
    ModelChoice->setObjectName("ModelChoice");
    for (int row = 0; row < DesignableModelCount; ++row) {
        const LoadModel model = Models[static_cast<std::size_t>(row)];
        ModelChoice->addItem(QString("%1 (%2)").arg(ModelCaption(model), LoadModelName(model)));
    }
    ModelChoice->setToolTip(
        "The model whose automatic absorption is designed; the best candidate unless you pick another");
    DesignButton = new QPushButton("Design", this);
    DesignButton->setObjectName("DesignButton");
    DesignButton->setToolTip("Fill the main window with the chosen model's automatic absorption and calculate it");

    Message = Note(this, "LoadMessage");
    SetTextColour(Message, Red);
    NetworkNote = Note(this, "NetworkNote");

    Network = Table(this, "Network", 0, {"Position", "Element", "Connection", "Analytic", "Refined"});
    Network->verticalHeader()->setVisible(false);
    Network->horizontalHeaderItem(NetworkPositionColumn)->setToolTip("Position 1 is at the load's terminals");
    for (int column : {NetworkPositionColumn, NetworkKindColumn, NetworkConnectionColumn}) {
        Network->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    Figures = Table(this, "Figures", FigureRowCount,
                    {QString::fromUtf8("Worst |\u0393|"), "Worst VSWR", "Worst return loss"});
    Figures->setVerticalHeaderLabels(
        {"Analytic network", "Refined network", QString::fromUtf8("Bode\u2013Fano bound")});
    Figures->verticalHeaderItem(FigureBoundRow)
        ->setToolTip("No lossless network matches the fitted model with a smaller largest in-band reflection");
    FitHeight(Figures, FigureRowCount);
    ExportSpiceButton = new QPushButton("SPICE...", this);
    ExportSpiceButton->setObjectName("ExportSpiceButton");
    ExportSpiceButton->setToolTip("The refined network as a SPICE subcircuit, with a test bench in the fitted model");
    ExportTouchstoneButton = new QPushButton("Touchstone...", this);
    ExportTouchstoneButton->setObjectName("ExportTouchstoneButton");
    ExportTouchstoneButton->setToolTip(
        "The refined network as a Touchstone two-port at the file's frequencies, source side at the source's "
        "resistance, load side at 50 ohm");
    ExportTableButton = new QPushButton("Element table...", this);
    ExportTableButton->setObjectName("ExportTableButton");
    ExportTableButton->setToolTip("The refined network's elements from the load, as CSV");

    auto* source = new QHBoxLayout;
    source->addWidget(new QLabel("Source resistance", this));
    source->addWidget(SourceText);
    source->addWidget(new QLabel(QString::fromUtf8("\u03A9"), this));
    source->addStretch();
    auto* design = new QHBoxLayout;
    design->addWidget(new QLabel("Model to design", this));
    design->addWidget(ModelChoice);
    design->addStretch();
    design->addWidget(DesignButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(FileName);
    layout->addWidget(BandNote);
    layout->addLayout(source);
    layout->addWidget(Fits);
    layout->addLayout(design);
    layout->addWidget(Message);
    layout->addWidget(NetworkNote);
    layout->addWidget(Network);
    layout->addWidget(Figures);
    auto* exports = new QHBoxLayout;
    exports->addWidget(new QLabel("Export the refined network:", this));
    exports->addWidget(ExportSpiceButton);
    exports->addWidget(ExportTouchstoneButton);
    exports->addWidget(ExportTableButton);
    exports->addStretch();
    layout->addLayout(exports);
    layout->addStretch(1);
    // The notes keep room for the lines they wrap to at the narrowest, so that
    // the layout's least height, which counts a wrapped label as one line, holds them.
    const int line = FileName->fontMetrics().lineSpacing();
    BandNote->setMinimumHeight(2 * line);
    NetworkNote->setMinimumHeight(3 * line);
    Message->setMinimumHeight(2 * line);
    // As narrow as the fit table's columns allow, as low as the tables' rows.
    Fits->setMinimumWidth(MinimumTableWidth);
    Network->setMinimumWidth(MinimumTableWidth);
    Figures->setMinimumWidth(MinimumTableWidth);
    resize(PreferredSize());

    chooseFile_ = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QDir::current().filePath(suggestion), filter);
    };

    connect(SourceText, &QLineEdit::editingFinished, this, &MeasuredLoadWindow::Refit);
    connect(ModelChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) picked_ = Models[static_cast<std::size_t>(index)];
    });
    connect(DesignButton, &QPushButton::clicked, this, &MeasuredLoadWindow::Design);
    connect(ExportSpiceButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::SpiceNetlist); });
    connect(ExportTouchstoneButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::Touchstone); });
    connect(ExportTableButton, &QPushButton::clicked, this, [this] { Export(NetworkExportFormat::ElementTable); });
    // The band and the order are the main window's: the fits follow them as they are typed.
    main_.FollowBandAndOrder(this, [this] { Refit(); });
    Refit();
    ShowNetworks();
}

// ---- The load and its fits

bool MeasuredLoadWindow::OpenFile(const QString& path) {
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
    path_ = path;
    load_ = std::move(reading.Load);
    picked_.reset();
    designed_ = false;
    FileName->setText(OneLine(QString("%1: port 1 of %2, %3 frequencies from %4 to %5 GHz")
                                  .arg(name)
                                  .arg(load_->Options.Ports)
                                  .arg(load_->Samples.size())
                                  .arg(QString::number(load_->Samples.front().FrequencyGHz, 'g', 6),
                                       QString::number(load_->Samples.back().FrequencyGHz, 'g', 6))));
    FileName->setToolTip(path);
    Refit();
    // The networks of the load that was open before belong to it, not to this one.
    if (main_.Controller().LastDesign().Measured) main_.Controller().ForgetMeasuredDesign();
    ShowNetworks();
    return true;
}

MeasuredLoadInputs MeasuredLoadWindow::Inputs() const {
    MeasuredLoadInputs inputs;
    inputs.LowerFreqText = main_.LowerFreqText();
    inputs.UpperFreqText = main_.UpperFreqText();
    inputs.SourceText = SourceText->text().toStdString();
    inputs.Order = main_.SelectedOrder();
    inputs.Model = ChosenModel();
    return inputs;
}

std::optional<LoadModel> MeasuredLoadWindow::ChosenModel() const {
    const int index = ModelChoice->currentIndex();
    if (index < 0 || index >= DesignableModelCount) return std::nullopt;
    return Models[static_cast<std::size_t>(index)];
}

void MeasuredLoadWindow::Say(const QString& text, bool fault) {
    SetTextColour(Message, fault ? Red : Black);
    Message->setText(OneLine(text));
    Message->setVisible(!text.isEmpty());
}

void MeasuredLoadWindow::Refit() {
    if (!load_) {
        fitted_ = {};
        if (shown_) {
            // A window opened after the design: its networks are of that design's load.
            FileName->setText(OneLine(QString("%1: the load of the last design; File > Open load data... reads "
                                              "it again to fit it.")
                                          .arg(QString::fromStdString(shown_->LoadFile.filename().string()))));
            FileName->setToolTip(QString::fromStdString(shown_->LoadFile.string()));
        } else {
            FileName->setText("No load data: File > Open load data... reads a Touchstone file (.s1p, .s2p, ...).");
            FileName->setToolTip({});
        }
        BandNote->setText("The band (F1 to F2) and the order are the main window's.");
        ShowFits();
        return;
    }
    MeasuredLoadInputs inputs = Inputs();
    inputs.Model.reset();
    fitted_ = FitMeasuredLoad(*load_, path_.toStdString(), inputs);
    const QString band = QString("%1 to %2 GHz")
                             .arg(OneLine(QString::fromStdString(inputs.LowerFreqText)).trimmed(),
                                  OneLine(QString::fromStdString(inputs.UpperFreqText)).trimmed());
    if (fitted_.BandSamples.empty()) {
        BandNote->setText(QString("The band %1 and the order N=%2 are the main window's F1, F2 and Net.Order.")
                              .arg(band)
                              .arg(inputs.Order));
    } else {
        BandNote->setText(QString("%1 of the file's frequencies lie in the band %2, F1 to F2 of the main window; "
                                  "the design takes its order N=%3 (Net.Order) too.")
                              .arg(fitted_.BandSamples.size())
                              .arg(band)
                              .arg(inputs.Order));
    }
    if (!fitted_.Ok()) {
        Say(QString::fromStdString(fitted_.Error->Text()));
    } else if (!fitted_.ModelFits) {
        // No analytic design: the design matches the load from its data alone.
        Say(QString::fromStdString(NoModelSuitsText(fitted_.Fit, fitted_.SourceOhms)), false);
    } else {
        Say(QString());
    }
    ShowFits();
}

void MeasuredLoadWindow::ShowFits() {
    const bool fitted = !fitted_.BandSamples.empty();
    for (int row = 0; row < static_cast<int>(Models.size()); ++row) {
        const LoadModel model = Models[static_cast<std::size_t>(row)];
        const LoadModelFit& fit = fitted_.Fit.Of(model);
        Fits->setItem(row, FitModelColumn, Cell(QString("%1 (%2)").arg(ModelCaption(model), LoadModelName(model)),
                                                std::nullopt, Qt::AlignLeft));
        const bool values = fitted && fit.Standing != FitStanding::NotFitted;
        Fits->setItem(row, FitResistanceColumn,
                      values ? Cell(Value(fit.ResistanceOhms), fit.ResistanceOhms) : Cell(fitted ? "-" : ""));
        // The one element of an absorbable model is the cell's value; an R-L-C model's two are its text.
        QTableWidgetItem* elements = !values                ? Cell(fitted ? "-" : "")
                                     : AbsorbableLoad(model) ? Cell(ElementsText(fit), fit.Element())
                                                             : Cell(ElementsText(fit));
        Fits->setItem(row, FitElementColumn, elements);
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
        // A model that does not describe the load is greyed, its numbers kept.
        if (fitted && !(fit.FitError <= MeaningfulFitError)) {
            for (int column = 0; column < FitColumnCount; ++column) {
                Fits->item(row, column)->setForeground(Fits->palette().brush(QPalette::Disabled, QPalette::Text));
            }
        }
    }

    // The models that can be designed are offered; the user's pick stands
    // while it can be, else the best candidate is chosen.
    const QSignalBlocker block(ModelChoice);
    auto* items = qobject_cast<QStandardItemModel*>(ModelChoice->model());
    for (int row = 0; row < DesignableModelCount; ++row) {
        if (items) {
            items->item(row)->setEnabled(fitted && Designable(fitted_.Fit.Of(Models[static_cast<std::size_t>(row)])));
        }
    }
    std::optional<LoadModel> choice;
    if (fitted && picked_ && Designable(fitted_.Fit.Of(*picked_))) {
        choice = picked_;
    } else if (fitted) {
        choice = fitted_.Fit.Best;
    }
    ModelChoice->setCurrentIndex(choice ? static_cast<int>(*choice) : -1);
    DesignButton->setEnabled(load_.has_value());
}

// ---- The design

void MeasuredLoadWindow::Design() {
    if (!load_) return;
    // The working folder, and so its report file, may have changed since the load was read.
    if (IsReportFile(path_)) {
        Say(QString("No design: %1 is now the report file, which the Calculate would write over.")
                .arg(QFileInfo(path_).fileName()));
        return;
    }
    // The main window designs the model's automatic absorption; the network
    // to build from that design is refined against the data.
    const std::shared_ptr<const MeasuredDesign> measured =
        main_.Controller().DesignMeasuredLoad(*load_, path_.toStdString(), Inputs());
    if (!measured->Ok()) {
        Say("No design: " + QString::fromStdString(measured->Error->Text()));
        return;
    }
    designed_ = true;
}

void MeasuredLoadWindow::ShowDesign(const DesignSnapshot& design) {
    shown_ = design.Measured;
    Refit();
    ShowNetworks();
}

void MeasuredLoadWindow::ShowNetworks() {
    const bool exportable = shown_ && shown_->Match.Refined;
    for (QPushButton* button : {ExportSpiceButton, ExportTouchstoneButton, ExportTableButton}) {
        button->setEnabled(exportable);
    }
    Network->clearContents();
    Network->setRowCount(0);
    for (int row = 0; row < FigureRowCount; ++row) {
        for (int column = 0; column < MatchFigureColumnCount; ++column) Figures->setItem(row, column, Cell(""));
    }
    SetTextColour(NetworkNote, Black);
    if (!shown_) {
        NetworkNote->setText(designed_
                                 ? "The main window's last design is not this load's: Design makes its network again."
                                 : "Design fills the main window with the chosen model's automatic absorption, "
                                   "calculates it, and lists here the network to build, as designed and refined.");
        FitHeight(Network, 1);
        return;
    }
    const MeasuredDesign& m = *shown_;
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
    const QString model = QString("%1 (%2) fitted to %3")
                              .arg(ModelCaption(m.Model), LoadModelName(m.Model),
                                   OneLine(QString::fromStdString(m.LoadFile.filename().string())));
    if (!match.Analytic) {
        const DesignSnapshot& last = main_.Controller().LastDesign();
        const QString status = QString::fromStdString(OutcomeStatus(last.Result.Outcome, last.Result.Mode)).trimmed();
        SetTextColour(NetworkNote, Red);
        NetworkNote->setText(QString("No network was designed for the %1: the design stopped (%2). "
                                     "A higher order or a wider band may absorb it.")
                                 .arg(model, status.isEmpty() ? QString("no ladder") : status));
        FitHeight(Network, 1);
        return;
    }
    const zembro::Network& analytic = match.Analytic->Network;
    const zembro::Network* refined = match.Refined ? &match.Refined->Network : nullptr;
    Network->setRowCount(static_cast<int>(analytic.Branches.size()));
    for (std::size_t i = 0; i < analytic.Branches.size(); ++i) {
        const Branch& b = BranchFromLoad(analytic, i);
        const int row = static_cast<int>(i);
        const QString unit = ElementUnit(b.Kind == 'L');
        Network->setItem(row, NetworkPositionColumn, Cell(QString::number(i + 1), double(i + 1), Qt::AlignHCenter));
        Network->setItem(row, NetworkKindColumn,
                         Cell(b.Kind == 'L' ? "L (inductor)" : "C (capacitor)", std::nullopt, Qt::AlignLeft));
        Network->setItem(row, NetworkConnectionColumn,
                         Cell(ShownName(ToText(BranchPlacementNames, b.Placement)), std::nullopt,
                              Qt::AlignLeft));
        Network->setItem(row, NetworkAnalyticColumn, Cell(Value(b.Value) + " " + unit, b.Value));
        if (refined && i < refined->Branches.size()) {
            const double v = BranchFromLoad(*refined, i).Value;
            Network->setItem(row, NetworkRefinedColumn, Cell(Value(v) + " " + unit, v));
        }
    }
    FitHeight(Network, std::max(1, Network->rowCount()));
    figures(FigureAnalyticRow, match.Analytic->Evaluation.GammaMax, match.Analytic->Evaluation.VswrMax);
    if (match.Refined) figures(FigureRefinedRow, match.Refined->Evaluation.GammaMax, match.Refined->Evaluation.VswrMax);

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
    NetworkNote->setText(QString("The network between the load (position 1 at its terminals) and the %1 source, "
                                 "for the %2 (%3 frequencies in the band); %4. Refined in %5 evaluations.")
                             .arg(QString::number(m.SourceOhms, 'g', 6) + QString::fromUtf8(" \u03A9"), model)
                             .arg(m.BandSamples.size())
                             .arg(end)
                             .arg(match.RefinementEvaluations));
}

// ---- Exports

void MeasuredLoadWindow::Export(NetworkExportFormat format) {
    if (!shown_ || !shown_->Match.Refined) {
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
    if (const auto refused =
            RefusedTarget(file, QDir::current().filePath(ReportFileName).toStdString(), shown_.get())) {
        Say(ExportStatus(*refused) + ": nothing written.");
        return;
    }
    const MeasuredDesign& m = *shown_;
    const ExportText text =
        MakeNetworkExport(format, m.Match.Refined->Network, m.Fit.Of(m.Model), MatchExportFrequenciesGHz(m.Load));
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
    Say(QString("The refined network's %1 is in %2.").arg(form.What, chosen), false);
}

// ---- Placement

void PlaceMeasuredLoadWindow(MeasuredLoadWindow& window, MainWindow& main) {
    const QScreen* screen = main.screen();
    if (screen == nullptr) return;
    QList<QRect> occupied = LayoutFrames(main);
    if (main.HasResponse() && main.Response()->isVisible()) occupied << WithFrameAllowance(main.Response()->geometry());
    const QRect frame = WithFrameAllowance(QRect(0, 0, 100, 100));
    const QMargins border(-frame.left(), -frame.top(), frame.right() - 99, frame.bottom() - 99);
    const QSize extra(border.left() + border.right(), border.top() + border.bottom());
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()) + extra;
    const QSize preferred = MeasuredLoadWindow::PreferredSize() + extra;
    QRect placed = PlaceClearOf(screen->availableGeometry(), occupied, minimum, preferred);
    // Where the screen has no such room, the main window at least stays in
    // view: its inputs and panel are what Design fills.
    const bool covers =
        std::any_of(occupied.begin(), occupied.end(), [&](const QRect& r) { return r.intersects(placed); });
    if (covers) placed = PlaceClearOf(screen->availableGeometry(), {occupied.front()}, minimum, preferred);
    window.setGeometry(placed.marginsRemoved(border));
}

}  // namespace zembro::ui
