#include "ui/design_controller.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>

#include "design/calculate.h"
#include "io/design_files.h"
#include "io/whole_file.h"
#include "report/design_report.h"
#include "ui/design_printout.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/microstrip_window.h"
#include "ui/schematic.h"
#include "ui/secondary_windows_state.h"

namespace zembro::ui {

QString DesignFileStatus(DesignFileFault fault) {
    switch (fault) {
    case DesignFileFault::None: return {};
    case DesignFileFault::Unreadable: return "DESIGN FILE CANNOT BE READ";
    case DesignFileFault::TooLarge: return "DESIGN FILE TOO LARGE";
    case DesignFileFault::NotText: return "DESIGN FILE IS NOT TEXT";
    case DesignFileFault::NotADesign: return "NOT A DESIGN FILE";
    case DesignFileFault::UnknownVersion: return "UNKNOWN DESIGN FILE VERSION";
    case DesignFileFault::BadLine: return "BAD LINE IN DESIGN FILE";
    case DesignFileFault::UnknownKey: return "UNKNOWN KEY IN DESIGN FILE";
    case DesignFileFault::MissingKey: return "KEY MISSING IN DESIGN FILE";
    case DesignFileFault::BadValue: return "BAD VALUE IN DESIGN FILE";
    }
    return {};
}

DesignController::DesignController(MainWindow& window, PrinterFactory makePrinter, FileChooser chooseFile,
                                   FileChooser chooseOpenFile)
    : window_(window),
      makePrinter_(std::move(makePrinter)),
      chooseFile_(chooseFile),
      chooseOpenFile_(std::move(chooseOpenFile)) {
    printDialog_ = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &window_);
        dialog.setObjectName("PrintDialog");
        dialog.setWindowTitle("Print the design");
        return dialog.exec() == QDialog::Accepted;
    };
}

void DesignController::Calculate(const DesignRequest& request) {
    DesignResult result = zembro::Calculate(request, workspace_);
    WriteReportFile(result, QDir::currentPath().toStdString());
    ShowSecondaryWindows(request, result);
    Clear();
    for (const std::string& line : result.Panel) AppendLine(line);
    SetStatus(result.Status);
    window_.ShowCommandNote({});
    designStatus_ = result.Status;
    last_ = {result.Request, result.State, result.ElementValues, std::move(result), true, nullptr, designFile_};
    designedInputs_ = request;
    build_.reset();
    strip_.reset();
    ShowLastDesign();
    RefreshStale();
}

void DesignController::CalculateShownDesign() {
    const DesignRequest request = window_.ReadRequest();
    Calculate(request);
    window_.ShowInputsRead(DecideMode(request));
    // The inputs as the design left them in the windows (a corrected offset
    // among them) are those the panel lists.
    designedInputs_ = window_.ReadRequest();
    RefreshStale();
    window_.RefreshCommands();
}

bool DesignController::PanelStale() {
    return last_.Listed() && window_.ReadRequest() != designedInputs_;
}

void DesignController::RefreshStale() {
    // Reading the windows may make one afresh, whose options then report their change.
    if (refreshingStale_) return;
    refreshingStale_ = true;
    window_.MarkPanelStale(PanelStale());
    refreshingStale_ = false;
}

void DesignController::DesignTypedInputs(const SavedDesign& typed) {
    window_.ShowSavedDesign(typed);
    CalculateShownDesign();
}

void DesignController::ShowSecondaryWindows(const DesignRequest& request, const DesignResult& result) {
    const SecondaryWindowsState shown = DeriveSecondaryWindows(request);
    ManualWindow* m = window_.Manual();
    m->ShowRowsOfOrder(shown.ZeroRowsHalfOrder);
    if (result.CorrectedOffsetText) m->ShowOffsetText(QString::fromStdString(*result.CorrectedOffsetText));
    AbsorptionWindow* a = window_.Absorption();
    a->setVisible(shown.AbsorptionShown);
    m->setVisible(shown.ManualShown);
    a->ShowDesign(shown);
}

void DesignController::ShowExportOutcome(ExportOutcome outcome, const QString& what, const QString& file) {
    if (outcome == ExportOutcome::Written) {
        Succeeded(QString("%1 saved: %2").arg(what, QFileInfo(file).fileName()), QFileInfo(file).absoluteFilePath());
    } else if (const QString status = ExportStatus(outcome); !status.isEmpty()) {
        SetStatus(status.toStdString());
        window_.ShowCommandNote({});
    }
}

void DesignController::Succeeded(const QString& note, const QString& tip) {
    // What an earlier command could not do is over: the design's own status again.
    SetStatus(designStatus_);
    window_.ShowCommandNote(note, tip);
}

namespace {

// The main window's inputs with the wanted automatic absorption typed over
// them, as a user would type and choose it.
SavedDesign TypedAbsorption(SavedDesign typed, const DesignRequest& wanted) {
    DesignRequest& r = typed.Request;
    r.LowerFreqText = wanted.LowerFreqText;
    r.UpperFreqText = wanted.UpperFreqText;
    r.HighZText = wanted.HighZText;
    r.LowZText = wanted.LowZText;
    r.Order = wanted.Order;
    r.Topology = wanted.Topology;
    r.Absorb = wanted.Absorb;
    r.AbsorbAutomatic = wanted.AbsorbAutomatic;
    r.LoadType = wanted.LoadType;
    r.LoadElementText = wanted.LoadElementText;
    typed.Windows.Absorption = true;
    typed.Windows.Manual = false;
    return typed;
}

bool Cancelled(const RunControl& control) {
    return control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed);
}

}  // namespace

std::shared_ptr<const MeasuredDesign> DesignController::DesignMeasuredLoad(const MeasuredLoad& load,
                                                                          const std::filesystem::path& loadFile,
                                                                          const MeasuredLoadInputs& inputs) {
    const MeasuredDesignJob job = PrepareMeasuredDesign(load, loadFile, inputs);
    std::shared_ptr<MeasuredDesign> measured = RunMeasuredDesign(job, {});
    FinishMeasuredDesign(job, measured);
    return measured;
}

MeasuredDesignJob DesignController::PrepareMeasuredDesign(const MeasuredLoad& load,
                                                          const std::filesystem::path& loadFile,
                                                          const MeasuredLoadInputs& inputs) const {
    MeasuredDesignJob job;
    job.Load = load;
    job.LoadFile = loadFile;
    job.Request.Inputs = inputs;
    job.Request.Refine = true;
    job.Typed = window_.ReadSavedDesign();
    return job;
}

std::shared_ptr<MeasuredDesign> DesignController::RunMeasuredDesign(const MeasuredDesignJob& job,
                                                                    const RunControl& control) {
    MeasuredDesignRequest request = job.Request;
    request.Search.Threads = control.Threads;
    request.Search.Cancel = control.Cancel;
    request.Search.Progress = control.Progress;
    auto measured = std::make_shared<MeasuredDesign>(
        zembro::DesignMeasuredLoad(job.Load, job.LoadFile, request, [&job](MeasuredDesign& design) {
            // Calculate as the Calculate button will run it on these inputs,
            // with the design's own workspace; the report file waits for the
            // windows, which write it when the design is theirs.
            design.Request = TypedAbsorption(job.Typed, design.Request).Request;
            design.Calculation = zembro::Calculate(design.Request, design.Workspace);
            design.State = design.Calculation.State;
        }));
    if (Cancelled(control)) return nullptr;
    return measured;
}

void DesignController::FinishMeasuredDesign(const MeasuredDesignJob& job,
                                            const std::shared_ptr<MeasuredDesign>& measured) {
    if (!measured || !measured->Ok() || !measured->ModelFits) return;
    // The main window's inputs as a user would type and choose them for the
    // model's automatic absorption, then its Calculate: the design as the
    // windows calculated it is the measured design's analytic one.
    DesignTypedInputs(TypedAbsorption(job.Typed, measured->Request));
    MeasuredDesign& design = *measured;
    design.Request = last_.Request;
    design.State = last_.State;
    design.Calculation = last_.Result;
    design.View.Panel = last_.Result.Panel;
    design.View.Status = last_.Result.Status;
    design.ReportFile = QDir::current().filePath(ReportFileName).toStdString();
    KeepMeasuredDesign(measured);
}

void DesignController::KeepSearchedDesign(std::shared_ptr<const MeasuredDesign> measured) {
    if (!measured || !measured->Ok() || measured->ModelFits) return;
    // The Calculate before it is no longer the last design: no window shows
    // its ladder as current, nor exports, builds or prints it as such.
    last_ = {};
    last_.DesignFile = designFile_;
    KeepMeasuredDesign(std::move(measured));
    RefreshStale();
}

void DesignController::KeepMeasuredDesign(std::shared_ptr<const MeasuredDesign> measured) {
    last_.Measured = std::move(measured);
    build_.reset();  // a build of the ladder alone is not the measured network's
    strip_.reset();
    ShowLastDesign();
    window_.RefreshCommands();
}

void DesignController::ShowLastDesign() {
    if (window_.HasResponse()) window_.Response()->ShowDesign(last_);
    if (window_.HasLoad()) window_.Load()->ShowDesign(last_);
    if (window_.HasBuild()) window_.Build()->ShowDesign(last_);
    if (window_.HasMicrostrip()) window_.Microstrip()->ShowDesign(last_);
}

void DesignController::SetBuild(std::shared_ptr<const DesignBuild> build) {
    build_ = last_.Listed() ? std::move(build) : nullptr;
    if (window_.HasResponse()) window_.Response()->ShowBuild(build_);
    window_.RefreshCommands();
}

void DesignController::SetMicrostrip(std::shared_ptr<const DesignMicrostrip> strip) {
    strip_ = last_.Listed() ? std::move(strip) : nullptr;
    if (window_.HasResponse()) window_.Response()->ShowMicrostrip(strip_);
}

void DesignController::ExportBillOfMaterials() {
    if (!build_) {
        SetStatus(NoBuildToExportStatus);
        return;
    }
    const std::filesystem::path report = QDir::current().filePath(ReportFileName).toStdString();
    QString chosen;
    const auto choose = [&](const QString& caption, const QString& suggestion, const QString& filter) {
        return chosen = chooseFile_(caption, suggestion, filter);
    };
    ShowExportOutcome(zembro::ui::ExportBillOfMaterials(*build_, choose, report, last_.Measured.get(), last_.DesignFile),
                      "Bill of materials", chosen);
}

void DesignController::Print() {
    const std::unique_ptr<PrintSink> printer = makePrinter_();
    const PrintOutcome outcome = PrintReport(QDir::current().filePath(ReportFileName).toStdString(), *printer);
    if (outcome != PrintOutcome::Printed) {
        SetStatus(PrintStatus(outcome));
        window_.ShowCommandNote({});
        return;
    }
    Succeeded("Report printed", QString("%1 went to the default printer").arg(ReportFileName));
}

void DesignController::PrintDesign() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName("Zembro design");
    printer.setCreator("Zembro");
    if (!printDialog_(printer)) return;
    if (!printer.isValid()) {
        SetStatus(PrintStatus(PrintOutcome::PrinterUnavailable));
        window_.ShowCommandNote({});
        return;
    }
    const QString reportPath = QDir::current().filePath(ReportFileName);
    DesignPrintout printout;
    printout.Heading = "Zembro matching network";
    printout.Date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
    printout.Files << (designFile_.empty() ? QString("Design file: none (the design is not saved)")
                                           : "Design file: " + QString::fromStdString(designFile_.string()));
    printout.Files << "Report file: " + reportPath;
    printout.DesignData = DesignDataLines(last_);
    // The report of this design; before one, the report file an earlier session left.
    if (last_.Present) {
        printout.ReportLines = ReportTextLines(last_.Result.ReportText);
    } else if (const WholeFileReading file = ReadWholeFile(reportPath.toStdString(), MaximumReportBytes); file.Read()) {
        printout.ReportLines = ReportTextLines(file.Text);
    }
    // The response plots as a Response window of this design draws them, on
    // the sweep the shown window has; the shown window is left as it is.
    // The network is the one the windows show: as tuned, while an element stands tuned.
    ResponseWindow plots;
    plots.ShowDesign(last_);
    if (last_.Listed()) {
        if (window_.HasResponse()) {
            ResponseWindow& shown = *window_.Response();
            plots.SetSweep(shown.Sweep());
            if (shown.HasTuning() && shown.Tuning()->Tuned()) plots.Tuning()->SetValues(shown.Tuning()->Values());
        }
        const std::pair<ResponseView, const char*> views[] = {{ResponseView::InsertionLoss, "Insertion loss"},
                                                              {ResponseView::ReturnLoss, "Return loss"}};
        for (const auto& shown : views) {
            const ResponseView view = shown.first;
            printout.Charts.push_back({shown.second, [&plots, view](QSize size, double scale) {
                                           plots.SetView(view);
                                           return plots.ChartImage(size, scale);
                                       }});
        }
        // The Smith chart on a page of its own, as tall as it is wide with its legend below.
        PrintedChart smith{QString("Smith chart: the reflection at each port, referred to %1 ohm")
                               .arg(QString::number(last_.Result.Ladder.SourceOhms, 'g', 6)),
                           [&plots](QSize size, double scale) {
                               plots.SetView(ResponseView::Smith);
                               return plots.ChartImage(size, scale);
                           },
                           QSize(640, 720), true};
        printout.Charts.push_back(std::move(smith));
    }
    printout.Network = plots.ShownSchematic();
    if (!PrintDesignPrintout(printer, printout)) {
        SetStatus(PrintStatus(PrintOutcome::PrintFailed));
        window_.ShowCommandNote({});
        return;
    }
    const QString where = printer.outputFileName().isEmpty() ? "on " + printer.printerName()
                                                             : "to " + QFileInfo(printer.outputFileName()).fileName();
    Succeeded("Design printed " + where,
              printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
}

void DesignController::Export(ExportKind kind) {
    QString chosen;
    const DesignExporter exporter([&](const QString& caption, const QString& suggestion, const QString& filter) {
        return chosen = chooseFile_(caption, suggestion, filter);
    });
    const char* what = "Element table";
    switch (kind) {
    case ExportKind::Spice: what = "SPICE netlist"; break;
    case ExportKind::Touchstone: what = "Touchstone file"; break;
    case ExportKind::Touchstone50Ohm: what = "Touchstone file at 50 ohm"; break;
    case ExportKind::ElementTable: break;
    }
    ShowExportOutcome(exporter.Export(last_, kind, QDir::current().filePath(ReportFileName).toStdString()), what,
                      chosen);
}

bool DesignController::SaveDesign() {
    const QString chosen = chooseFile_("Save design", "design.zembro", "Zembro designs (*.zembro)");
    if (chosen.isEmpty()) return false;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused =
            RefusedTarget(file, QDir::current().filePath(ReportFileName).toStdString(), last_.Measured.get())) {
        SetStatus(ExportStatus(*refused).toStdString());
        return false;
    }
    const SavedDesign saved = window_.ReadSavedDesign();
    const WholeFileResult written = SaveDesignFile(file, saved);
    if (!written.Written()) {
        window_.ShowStatus(DesignNotSavedStatus, QString::fromStdString(WholeFileFaultText(written)));
        return false;
    }
    // The design now lives in this file: no export of it replaces it.
    designFile_ = file;
    last_.DesignFile = file;
    savedInputs_ = saved.Request;
    savedMeasured_ = last_.Measured;
    Succeeded("Design saved: " + QFileInfo(chosen).fileName(), QFileInfo(chosen).absoluteFilePath());
    return true;
}

QString DesignController::UnsavedWork() {
    QStringList unsaved;
    if (window_.ReadRequest() != savedInputs_) unsaved << "The inputs have changed since they were last saved.";
    if (last_.Measured && last_.Measured != savedMeasured_.lock()) {
        const std::filesystem::path& load = last_.Measured->LoadFile;
        unsaved << (load.empty() ? QString("The typed load's measured design is not saved.")
                                 : QString("The measured design of %1 is not saved.")
                                       .arg(QString::fromStdString(load.filename().string())));
    }
    return unsaved.join(' ');
}

void DesignController::OpenDesign() {
    const QString chosen = chooseOpenFile_("Open design", "", "Zembro designs (*.zembro);;All files (*)");
    if (chosen.isEmpty()) return;
    // Every Calculate rewrites the report file of the working folder: a
    // design kept in it would be lost to the first Calculate.
    if (RefusedTarget(chosen.toStdString(), QDir::current().filePath(ReportFileName).toStdString(), nullptr) ==
        ExportOutcome::WouldReplaceReport) {
        window_.ShowStatus(ExportStatus(ExportOutcome::WouldReplaceReport),
                           QFileInfo(chosen).fileName() +
                               " is the report file, which every Calculate rewrites: it is not opened as a design.");
        return;
    }
    const DesignReading reading = OpenDesignFile(chosen.toStdString());
    if (!reading.Read()) {
        window_.ShowStatus(DesignFileStatus(reading.Fault),
                           QFileInfo(chosen).fileName() + ": " + QString::fromStdString(reading.Message));
        return;
    }
    // No design of the opened inputs has been calculated: nothing listed,
    // nothing to export, no response to show, until Calculate.
    last_ = {};
    savedInputs_ = reading.Design.Request;
    savedMeasured_.reset();
    designFile_ = chosen.toStdString();
    designStatus_.clear();
    build_.reset();
    strip_.reset();
    Clear();
    SetStatus("");
    ShowLastDesign();
    window_.ShowSavedDesign(reading.Design);
    RefreshStale();
}

void DesignController::ChooseOrder(const DesignRequest& request) {
    window_.Manual()->ShowRowsOfOrder(request.Order / 2);
}

// ---- ReportView

void DesignController::AppendLine(const std::string& text) {
    // The panel is set whole from its lines: appending to an empty panel would
    // swallow a leading empty line.
    panelLines_ << QString::fromStdString(text);
    window_.ShowPanel(panelLines_);
}

void DesignController::Clear() {
    panelLines_.clear();
    window_.ShowPanel(panelLines_);
}

void DesignController::SetStatus(const std::string& text) {
    window_.ShowStatus(QString::fromStdString(text));
}

}  // namespace zembro::ui
