#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/measured/measured_match.h"
#include "analysis/network/network_exports.h"
#include "design/measured_design.h"
#include "io/touchstone_reader.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

class MainWindow;

// The rows of the fit table, one per load model in the order of LoadType.
enum FitColumn { FitModelColumn, FitResistanceColumn, FitElementColumn, FitErrorColumn, FitStandingColumn,
                 FitColumnCount };
// The network table: one row per branch from the load's terminals.
enum NetworkColumn { NetworkPositionColumn, NetworkKindColumn, NetworkConnectionColumn, NetworkAnalyticColumn,
                     NetworkRefinedColumn, NetworkColumnCount };
// The figures table: the analytic and the refined network on the measured
// load, and the gain-bandwidth bound of the fitted model.
enum FigureRow { FigureAnalyticRow, FigureRefinedRow, FigureBoundRow, FigureRowCount };
enum MatchFigureColumn { MatchGammaColumn, MatchVswrColumn, MatchReturnLossColumn, MatchFigureColumnCount };

// A load measured by a network analyser, matched: the file's load at its
// first port, its frequencies in the main window's band (F1 to F2, the order
// N beside them), the four absorbable models fitted to them with their fit
// errors and whether each suits the source's resistance, and the model to
// design. "Design" has the design controller fill the main window with the
// automatic absorption of that model as if typed and calculate it as the
// Calculate button does; the window then lists the network to build between
// the load and the source, as designed and as refined against the data, with
// the worst reflection of each on the measured load beside the gain-bandwidth
// bound of the model.
// The networks belong to that Calculate: after any other design they go.
class LoadWindow : public QWidget {
public:
    // Asks where an export goes: a file name, or empty when the user cancels.
    using FileChooser =
        std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;

    explicit LoadWindow(MainWindow& main);

    // Reads the file as the load. A file that cannot be read, or the report
    // file of the working folder (which every Calculate rewrites), leaves the
    // load that was open (if any) and says why in the window; false then.
    bool OpenFile(const QString& path);
    bool HasLoad() const { return load_.has_value(); }

    // The fits over the main window's band for the source as typed.
    void Refit();
    // The analytic design of the chosen model through the main window, and
    // its refinement; none while the load's file is the report file.
    void Design();
    // The last design, after every Calculate: its networks when it is this
    // window's design, none otherwise. The fits follow the main window's band.
    // A window without a load that shows a design's networks names that
    // design's load file.
    void ShowDesign(const DesignSnapshot& design);
    // The measured design the window shows, when the last design is one.
    const std::shared_ptr<const MeasuredDesign>& ShownDesign() const { return shown_; }

    // The model to design: the user's pick, else the best candidate.
    std::optional<LoadType> ChosenModel() const;

    // The refined network into a file that the user chooses, written whole;
    // never onto the report file or the data of the shown design's load. The
    // window says what became of it.
    void Export(NetworkExportFormat format);
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The size the window opens with where the screen has room.
    static QSize PreferredSize() { return {680, 620}; }

private:
    QLabel* FileName;
    QLabel* BandNote;
    QLineEdit* SourceText;  // ohms
    QTableWidget* Fits;
    QComboBox* ModelChoice;  // the items in the order of LoadType
    QPushButton* DesignButton;
    QLabel* Message;  // why nothing could be read or designed, one line
    QLabel* NetworkNote;
    QTableWidget* Network;
    QTableWidget* Figures;
    QPushButton* ExportSpiceButton;
    QPushButton* ExportTouchstoneButton;
    QPushButton* ExportTableButton;

    MeasuredLoadInputs Inputs() const;
    void ShowFits();
    void ShowNetworks();
    // A line in the window: red for what went wrong, black for what was done.
    void Say(const QString& text, bool fault = true);

    MainWindow& main_;
    QString path_;
    std::optional<MeasuredLoad> load_;
    MeasuredDesign fitted_;                         // the fits as the table shows them
    std::optional<LoadType> picked_;                // the model the user picked
    std::shared_ptr<const MeasuredDesign> shown_; // the last design, when it is this window's
    bool designed_ = false;                         // a Design ran for the load that is open
    FileChooser chooseFile_;
};

// Puts the Load window on the main window's screen clear of the
// main, Absorption, Manual placement and About windows and of the Response
// window while it shows.
void PlaceLoadWindow(LoadWindow& window, MainWindow& main);

// A message for one line: each control character (a line feed in a quoted
// name or text) shows as "?".
QString OneLine(const QString& text);

}  // namespace zembro::ui
