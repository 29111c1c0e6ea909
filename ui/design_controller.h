#pragma once

#include <QPrinter>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/design_format.h"
#include "core/design_request.h"
#include "core/design_state.h"
#include "design/calculate.h"
#include "design/measured_design.h"
#include "analysis/build/tolerance_analysis.h"
#include "report/print_report.h"
#include "report/report_view.h"
#include "synthesis/workspace.h"
#include "ui/design_build.h"
#include "ui/design_exporter.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

class MainWindow;
struct DesignMicrostrip;

// The status text of a design file that could not be opened; what is wrong
// and where shows in the status line's tooltip.
QString DesignFileStatus(DesignFileFault fault);
// The status text of a design that could not be saved.
inline constexpr const char* DesignNotSavedStatus = "DESIGN FILE NOT WRITTEN";

// A measured design as the windows hand it to its run: the load, its file
// (empty for a typed load), the request with its search over ladder families
// and orders (whose Cancel, Progress and Threads are the run's), and the main
// window's inputs as they stood, which the analytic design types over with
// its absorption.
struct MeasuredDesignJob {
    MeasuredLoad Load;
    std::filesystem::path LoadFile;
    MeasuredDesignRequest Request;
    SavedDesign Typed;
};

// The windows' side of a design: it runs Calculate with its own synthesis
// workspace, writes the report file, shows the result on the main window's
// panel and status line and the Absorption and Manual placement windows as
// the request leaves them, keeps the last design for the Response window and
// the exports, and prints the report file.
class DesignController : public ReportView {
public:
    // makePrinter gives the printer of a Print; the default printer unless a
    // test hands in another.
    using PrinterFactory = std::function<std::unique_ptr<PrintSink>()>;
    // chooseFile asks where an export or a saved design goes, chooseOpenFile
    // which design file to open; either gives an empty text when cancelled.
    using FileChooser = DesignExporter::FileChooser;
    DesignController(MainWindow& window, PrinterFactory makePrinter, FileChooser chooseFile,
                     FileChooser chooseOpenFile);

    // One design from the request as the controls stood: the panel, the status
    // line, the report file, the secondary windows and the Response window follow it.
    void Calculate(const DesignRequest& request);
    // Calculate of the request as the windows show it, as the Calculate
    // button does it: the main window's boxes and the entries of the
    // secondary windows also say which of them the design read.
    void CalculateShownDesign();
    // The inputs of a design into the windows, every control as a user would
    // type and choose them, and its Calculate as the windows show them.
    void DesignTypedInputs(const SavedDesign& typed);
    // The report file of the working folder to the printer; a failure shows
    // in the status line, a print clears an earlier fault from it.
    void Print();
    // The print dialog (the printer, copies, print to PDF), then the
    // design's printout: the report, the schematic and the response plots,
    // with the design's inputs, the date and the files. Nothing when the
    // dialog is cancelled.
    void PrintDesign();
    // Shows the print dialog for printer: true when the user asked to print.
    using PrintDialog = std::function<bool(QPrinter& printer)>;
    void SetPrintDialog(PrintDialog dialog) { printDialog_ = std::move(dialog); }
    void Export(ExportKind kind);
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetOpenFileChooser(FileChooser chooser) { chooseOpenFile_ = std::move(chooser); }

    // The design as the windows stand into a file that the user chooses,
    // written whole, never onto the report file nor the last design's load
    // data; the status line says when it could not be. The design file it
    // was opened from may take it: that is the design's own file.
    // True when the design was written.
    bool SaveDesign();
    // What quitting now would lose, in words for the user: inputs changed
    // since they were last saved (or opened; since the start before either),
    // a measured design made since the last save. Empty when nothing.
    QString UnsavedWork();
    // The design of a file that the user chooses into the windows, every
    // control as it was saved, without a Calculate: the panel, the status line
    // and the last design are emptied, as no design of these inputs has been
    // calculated. A file that is no design changes nothing but the status line;
    // nor does the report file, which is never read as a design. The file
    // opened is the design's own from then on: no export replaces it.
    void OpenDesign();

    // Whether the panel lists a design of other inputs than the windows
    // show: an input changed since its Calculate. The main window marks it.
    bool PanelStale();
    void RefreshStale();

    // An order chosen: the Manual placement window shows the zero rows of it.
    void ChooseOrder(const DesignRequest& request);

    // A measured load's design (zembro::DesignMeasuredLoad) through the
    // windows: the main window's boxes filled with the automatic absorption of
    // the fitted model as a user would type and choose them, calculated as the
    // Calculate button does (report file, panel and status line), then the
    // network to build matched against the data and kept with that Calculate
    // as the last design, which the Response and Load windows follow.
    // When the design's Error is set nothing was calculated or kept.
    // It runs in three steps so that its work can leave the windows' thread:
    // PrepareMeasuredDesign and FinishMeasuredDesign on it, RunMeasuredDesign
    // on any thread; DesignMeasuredLoad runs the three in turn.
    std::shared_ptr<const MeasuredDesign> DesignMeasuredLoad(const MeasuredLoad& load,
                                                             const std::filesystem::path& loadFile,
                                                             const MeasuredLoadInputs& inputs);
    // What a measured design needs of the windows, read as they stand.
    MeasuredDesignJob PrepareMeasuredDesign(const MeasuredLoad& load, const std::filesystem::path& loadFile,
                                            const MeasuredLoadInputs& inputs) const;
    // The analytic design is calculated as the Calculate button will, from
    // the main window's inputs as the job holds them, without a file written
    // or a window touched; then the routes are searched. A load that no
    // model suits is matched by the search alone (ModelFits false): nothing
    // is calculated. Nothing when the control's Cancel was set before the run
    // ended.
    static std::shared_ptr<MeasuredDesign> RunMeasuredDesign(const MeasuredDesignJob& job, const RunControl& control);
    // A design that ran to its end, into the windows: the main window typed
    // and calculated as the design's analytic route says, the design kept as
    // the last. A design with its Error set, or without an analytic design
    // (no model suits the load), changes nothing.
    void FinishMeasuredDesign(const MeasuredDesignJob& job, const std::shared_ptr<MeasuredDesign>& measured);
    // A measured load that no model suits, matched by the route search alone
    // (ModelFits false): the last design from now on, in every window,
    // though nothing was calculated for it; the main window's panel and
    // report file stay as they are. Nothing for another design.
    void KeepSearchedDesign(std::shared_ptr<const MeasuredDesign> measured);
    // The last Calculate stays the last design without its measured load's
    // networks, which belong to a load no longer open.
    void ForgetMeasuredDesign() { KeepMeasuredDesign(nullptr); }

    // The derived parameters of the last design; all zero before one.
    const DesignState& State() const { return last_.State; }
    const DesignSnapshot& LastDesign() const { return last_; }
    // The last Build run of the last design: nothing before one, and again
    // after every new design. A run hands its build in; the Response window
    // and the bill of materials follow it.
    const std::shared_ptr<const DesignBuild>& LastBuild() const { return build_; }
    void SetBuild(std::shared_ptr<const DesignBuild> build);
    // The last realisation in microstrip of the last design, from the
    // Microstrip window: nothing before one, and again after every new
    // design. The Response window follows it.
    const std::shared_ptr<const DesignMicrostrip>& LastMicrostrip() const { return strip_; }
    void SetMicrostrip(std::shared_ptr<const DesignMicrostrip> strip);
    // The last build's bill of materials into a file that the user chooses,
    // never onto the report file nor the load data of the design built; the
    // status line says when it is not written.
    void ExportBillOfMaterials();

    // ReportView: the panel Zembro_Out and the status line Error_text.
    void AppendLine(const std::string& text) override;
    void Clear() override;
    void SetStatus(const std::string& text) override;

private:
    // The Absorption and Manual placement windows as the request leaves them,
    // with the corrected offset text of the result.
    void ShowSecondaryWindows(const DesignRequest& request, const DesignResult& result);
    // The Response and Load windows follow the last design.
    void ShowLastDesign();
    // The measured load's design of the last Calculate, which was its
    // analytic design; the Response and Load windows follow it.
    void KeepMeasuredDesign(std::shared_ptr<const MeasuredDesign> measured);
    // An export's fault in the status line, or after a file written the
    // last design's own status again and what was written in the command note.
    void ShowExportOutcome(ExportOutcome outcome, const QString& what = {}, const QString& file = {});
    // A command that succeeded: the status line back to the design's own
    // status (a fault of an earlier command is over) and what it did noted.
    void Succeeded(const QString& note, const QString& tip);

    MainWindow& window_;
    PrinterFactory makePrinter_;
    PrintDialog printDialog_;
    FileChooser chooseFile_;
    FileChooser chooseOpenFile_;
    SynthesisWorkspace workspace_;
    DesignSnapshot last_;
    std::string designStatus_;  // the status line as the last Calculate left it
    DesignRequest designedInputs_;
    DesignRequest savedInputs_;  // as last saved or opened; a fresh window's before
    std::weak_ptr<const MeasuredDesign> savedMeasured_;  // the measured design of the last save  // the inputs as the windows showed them after the last Calculate
    bool refreshingStale_ = false;
    std::filesystem::path designFile_;  // the design file opened or last saved; empty before one
    std::shared_ptr<const DesignBuild> build_;
    std::shared_ptr<const DesignMicrostrip> strip_;
    QStringList panelLines_;
};

}  // namespace zembro::ui
