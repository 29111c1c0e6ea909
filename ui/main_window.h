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

#include "core/design_state.h"
#include "design/design_windows.h"
#include "report/print_report.h"
#include "report/report_view.h"
#include "synthesis/workspace.h"
#include "ui/about_window.h"
#include "ui/absorption_window.h"
#include "ui/design_snapshot.h"
#include "ui/manual_window.h"
#include "ui/response_window.h"

namespace zembro::ui {

// The main window: every input of a design but the load and the zero sides,
// Calculate, Print and About, the report panel and the status line. It owns
// the design's state, steers the two secondary windows, and is the report's
// view and the windows that Calculate prepares.
class MainWindow : public QMainWindow, public ReportView, public DesignWindows {
public:
    // makePrinter gives the printer of a Print; the default printer unless a
    // test hands in another.
    using PrinterFactory = std::function<std::unique_ptr<PrintSink>()>;
    explicit MainWindow(PrinterFactory makePrinter = {});

    // Asks where an export goes: a file name, or empty when the user cancels.
    using FileChooser = std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    ~MainWindow() override;

    // The secondary windows, created hidden in their initial state on first use.
    AbsorptionWindow* Absorption();
    ManualWindow* Manual();
    AboutWindow* About();
    ResponseWindow* Response();
    bool HasResponse() const { return response_ != nullptr; }
    const DesignSnapshot& LastDesign() const { return last_; }
    bool HasAbsorption() const { return absorption_ != nullptr; }
    bool HasManual() const { return manual_ != nullptr; }

    const DesignState& State() const { return state_; }

    // ReportView
    void AppendLine(const std::string& text) override;
    void Clear() override;
    void SetStatus(const std::string& text) override;

    // DesignWindows
    void ShowAbsorptionWindow(bool visible) override;
    void ShowManualWindow(bool visible) override;
    void SetLoadCaption(const std::string& caption) override;
    void SetLoadEntryShade(EntryShade shade) override;
    void ClearLoadEntry() override;
    void SetOffsetText(const std::string& text) override;
    void RefreshZeroRows(int halfOrder) override;
    void CollectZeroSides(const DesignRequest& request, DesignState& state) override;

    // The request as the controls stand.
    DesignRequest ReadRequest();

    QWidget* Client;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* PrintOut;
    QLineEdit* F1_text;
    QLineEdit* F2_text;
    QLineEdit* Zhigh_text;
    QLineEdit* Zlow_text;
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

    // The menu bar, above the client area.
    QAction* ActionPrint;
    QAction* ActionExportSpice;
    QAction* ActionExportTouchstone;
    QAction* ActionExportTable;
    QAction* ActionQuit;
    QAction* ActionResponse;
    QAction* ActionAbout;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Calculate();
    void Print();
    void OnAbsorbYes();
    void OnAbsorbNo();
    void OnOrder();
    void OnTopology(QRadioButton* option, Topology topology);
    void ApplyTopologyToLoads(Topology topology);
    void ShowLoadEntry(const QString& caption);
    void OnAutomatic();
    void OnManual();
    void GreyLoadEntry();
    int SelectedHalfOrder() const;
    void WireAbsorption();
    void BuildMenus();
    enum class ExportKind { Spice, Touchstone, ElementTable };
    void Export(ExportKind kind);

    DesignState state_;
    SynthesisWorkspace workspace_;
    PrinterFactory makePrinter_;
    QStringList panelLines_;
    QPointer<AbsorptionWindow> absorption_;
    QPointer<ManualWindow> manual_;
    QPointer<AboutWindow> about_;
    QPointer<ResponseWindow> response_;
    DesignSnapshot last_;
    FileChooser chooseFile_;
};

}  // namespace zembro::ui
