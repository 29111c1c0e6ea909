#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "core/design_format.h"
#include "core/design_request.h"
#include "ui/about_window.h"
#include "ui/absorption_window.h"
#include "ui/build_window.h"
#include "ui/design_controller.h"
#include "ui/help_window.h"
#include "ui/manual_window.h"
#include "ui/load_window.h"
#include "ui/number_box.h"
#include "ui/response_window.h"

namespace zembro::ui {

class MicrostripWindow;

// The main window: every input of a design but the load and the zero sides,
// Calculate, Print and About, the report panel and the status line, and the
// menu bar. It holds the secondary windows and their click behaviours, reads
// the request from its controls, and hands Calculate, Print and the exports
// to its design controller.
class MainWindow : public QMainWindow {
public:
    // makePrinter gives the printer of a Print; the default printer unless a
    // test hands in another.
    using PrinterFactory = DesignController::PrinterFactory;
    explicit MainWindow(PrinterFactory makePrinter = {});
    ~MainWindow() override;

    // The design behind the window: its state, the last design, the exports.
    DesignController& Controller() { return *controller_; }

    // The secondary windows, created hidden in their initial state on first use.
    AbsorptionWindow* Absorption();
    ManualWindow* Manual();
    AboutWindow* About();
    // The manual (Help > Manual), created on first use.
    HelpWindow* Help();
    ResponseWindow* Response();
    bool HasResponse() const { return response_ != nullptr; }
    LoadWindow* Load();
    bool HasLoad() const { return loadWindow_ != nullptr; }

    // Quitting (Ctrl+Q, File > Quit, the close box) with work not saved asks
    // whether to save it first; Cancel goes on with the program.
    enum class QuitAnswer { Save, Discard, Cancel };
    using QuitQuestion = std::function<QuitAnswer(const QString& unsaved)>;
    void SetQuitQuestion(QuitQuestion question) { askQuit_ = std::move(question); }

    // File > Open load data: the file that the user chooses (empty when
    // cancelled) read into the Load window, which shows.
    void OpenLoadData();
    using FileChooser = DesignController::FileChooser;
    void SetLoadFileChooser(FileChooser chooser) { chooseLoadFile_ = std::move(chooser); }
    // The Build window, created hidden on first use with the last design and
    // its last build; closed with its close box it goes, and its run with it.
    BuildWindow* Build();
    bool HasBuild() const { return build_ != nullptr; }
    // The Microstrip window, created hidden on first use with the last design
    // and its last realisation; closed with its close box it goes.
    MicrostripWindow* Microstrip();
    bool HasMicrostrip() const;
    bool HasAbsorption() const { return absorption_ != nullptr; }
    bool HasManual() const { return manual_ != nullptr; }
    bool HasAbout() const { return about_ != nullptr; }

    // The request as the controls stand.
    DesignRequest ReadRequest();
    // The request and which secondary windows show, for a design file.
    SavedDesign ReadSavedDesign();
    // Every control as a design file's design has it, the secondary windows
    // it names shown and the others hidden, as the clicks that chose it would
    // have left them; no Calculate runs.
    void ShowSavedDesign(const SavedDesign& design);

    // The report panel as its lines, and the status line with what is wrong
    // and where in its tooltip; the design controller's report view.
    void ShowPanel(const QStringList& lines);
    void ShowStatus(const QString& text, const QString& tip = {});
    // What a command (a print, a save, an export) did when it succeeded, at
    // the menu bar's right, the file or printer in its tooltip; empty text
    // clears it. The status line keeps the design's own status.
    void ShowCommandNote(const QString& text, const QString& tip = {});
    // The boxes that a design of the mode read: an empty one says it was read as 0.
    void ShowInputsRead(DesignMode mode);
    // The panel lists a design of other inputs than the windows show: its
    // text in the system's colour of text not current, its tooltip says why.
    void MarkPanelStale(bool stale);
    bool PanelMarkedStale() const { return panelStale_; }

    // What the Load window takes of the inputs: the band's texts
    // and the order, which its fits follow as they change.
    std::string LowerFreqText() const { return F1_text->Bytes(); }
    std::string UpperFreqText() const { return F2_text->Bytes(); }
    int SelectedOrder() const { return 2 * SelectedHalfOrder(); }
    void FollowBandAndOrder(QObject* receiver, const std::function<void()>& changed) {
        for (QLineEdit* box : {static_cast<QLineEdit*>(F1_text), static_cast<QLineEdit*>(F2_text)}) {
            connect(box, &QLineEdit::textChanged, receiver, [changed] { changed(); });
        }
        for (QRadioButton* order : {N2, N4, N6, N8, N10}) {
            connect(order, &QRadioButton::toggled, receiver, [changed](bool on) {
                if (on) changed();
            });
        }
    }

private:
    QWidget* Client;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* PrintOut;
    NumberBox* F1_text;
    NumberBox* F2_text;
    NumberBox* Zhigh_text;
    NumberBox* Zlow_text;
    QGroupBox* N_Order;
    QRadioButton* N2;
    QRadioButton* N4;
    QRadioButton* N6;
    QRadioButton* N8;
    QRadioButton* N10;
    QGroupBox* Frame1;
    QRadioButton* LC_abs;
    QRadioButton* LC_noabs;
    QGroupBox* Frame2;
    QRadioButton* QLP_select;
    QRadioButton* QHP_select;
    QPushButton* Calc_Zembro;
    QPushButton* GetAboutZembro;
    QPlainTextEdit* Zembro_Out;
    QLineEdit* Error_text;

    // The menu bar, above the client area. Its shortcuts work from every
    // window of the program. Print is offered while the working folder holds
    // a report file, the exports while a design is listed.
    QAction* ActionOpenDesign;
    QAction* ActionSaveDesign;
    QAction* ActionOpenLoad;  // load data measured by a network analyser
    QAction* ActionPrint;        // the report file to the default printer, as the Print button
    QAction* ActionPrintDesign;  // the print dialog: report, schematic and response plots
    QAction* ActionExportSpice;
    QAction* ActionExportTouchstone;    // each port referred to its termination
    QAction* ActionExportTouchstone50;  // both ports referred to 50 ohm
    QAction* ActionExportTable;
    QAction* ActionExportBillOfMaterials;  // offered after a Build run of the design
    QAction* ActionQuit;
    QAction* ActionResponse;
    QAction* ActionBuild;
    QAction* ActionLoad;  // the Load window: a load from a file or typed, matched
    QAction* ActionMicrostrip;  // the ladder in microstrip: its copper, sections and response
    QAction* ActionManual;
    QAction* ActionAbout;
    QLabel* CommandNoteLabel;

public:
    // Offers Print and the exports as far as there is something to print or export.
    void RefreshCommands();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Calculate();
    void FitLoadsToFamily();
    void OnAbsorbYes();
    void OnAbsorbNo();
    void OnOrder();
    void OnTopology(QRadioButton* option, Topology topology);
    void ApplyTopologyToLoads(Topology topology);
    void ShowLoadEntry(LoadType load);
    void OnAutomatic();
    void OnManual();
    void GreyLoadEntry();
    int SelectedHalfOrder() const;
    void WireAbsorption();
    void BuildMenus();

    bool panelStale_ = false;
    std::unique_ptr<DesignController> controller_;
    QPointer<AbsorptionWindow> absorption_;
    QPointer<ManualWindow> manual_;
    QPointer<AboutWindow> about_;
    QPointer<HelpWindow> help_;
    QPointer<ResponseWindow> response_;
    QPointer<LoadWindow> loadWindow_;
    FileChooser chooseLoadFile_;
    QuitQuestion askQuit_;
    QPointer<BuildWindow> build_;
    QPointer<MicrostripWindow> microstrip_;
};

}  // namespace zembro::ui
