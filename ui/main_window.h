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
#include "core/design_windows.h"
#include "report/print_report.h"
#include "report/report_view.h"
#include "synthesis/workspace.h"
#include "ui/about_window.h"
#include "ui/absorption_window.h"
#include "ui/manual_window.h"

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
    ~MainWindow() override;

    // The secondary windows, created hidden in their initial state on first use.
    AbsorptionWindow* Absorption();
    ManualWindow* Manual();
    AboutWindow* About();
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

    DesignState state_;
    SynthesisWorkspace workspace_;
    PrinterFactory makePrinter_;
    QStringList panelLines_;
    QPointer<AbsorptionWindow> absorption_;
    QPointer<ManualWindow> manual_;
    QPointer<AboutWindow> about_;
};

}  // namespace zembro::ui
