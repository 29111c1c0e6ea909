#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/matching/element_limits.h"
#include "analysis/matching/ladder_family.h"
#include "analysis/measured/measured_match.h"
#include "analysis/network/network_exports.h"
#include "design/load_matching.h"
#include "design/measured_design.h"
#include "io/touchstone_reader.h"
#include "ui/design_controller.h"
#include "ui/design_snapshot.h"
#include "ui/schematic_view.h"

namespace zembro::ui {

class MainWindow;

// The rows of the fit table, one per load model in the order of LoadType.
enum FitColumn { FitModelColumn, FitResistanceColumn, FitElementColumn, FitErrorColumn, FitStandingColumn,
                 FitColumnCount };
// The routes table: one row per route the design tried.
enum RouteColumn { RouteChosenColumn, RouteFamilyColumn, RouteElementsColumn, RouteKindColumn, RouteGammaColumn,
                   RouteReturnLossColumn, RouteColumnCount };
// The network table: one row per branch from the load's terminals.
enum NetworkColumn { NetworkPositionColumn, NetworkKindColumn, NetworkConnectionColumn, NetworkAnalyticColumn,
                     NetworkRefinedColumn, NetworkLimitColumn, NetworkColumnCount };
// The figures table: the analytic and the refined network on the load, and
// the gain-bandwidth bound of the fitted model.
enum FigureRow { FigureAnalyticRow, FigureRefinedRow, FigureBoundRow, FigureRowCount };
enum MatchFigureColumn { MatchGammaColumn, MatchVswrColumn, MatchReturnLossColumn, MatchFigureColumnCount };

// A typed load: a resistance with an inductance and a capacitance, all in
// series or all in parallel; an element left out is not there (a series C
// of infinite capacitance, a parallel L of infinite inductance). Its samples
// are the model's (ModelSamples) of the circuit it is.
struct TypedLoad {
    bool Parallel = false;
    double ResistanceOhms = 0;
    std::optional<double> InductanceNh;
    std::optional<double> CapacitancePf;

    LoadModel Model() const;
};

// A number box's text read as exactly one number (blanks around it aside):
// the value, or the reason it is refused, in words for the user.
struct StrictNumber {
    std::optional<double> Value;
    QString Refusal;  // empty when the text is one number
};
StrictNumber ReadStrictNumber(const QString& text);

// The load to match, from a file measured by a network analyser or typed as
// an R-L-C: its samples over the main window's band (F1 to F2, the order N
// beside them), the models fitted to them with their fit errors and whether
// each can be designed analytically, and the model to design or the best
// route. "Design" runs beside the windows, with a progress bar and Cancel:
// where an analytic model is designed, it fills the main window with that
// automatic absorption as if typed and calculates it as the Calculate button
// does; the window then lists the routes tried, the chosen one marked, and
// the network of the selected route to build between the load and the
// source, with the worst reflection of each on the load beside the
// gain-bandwidth bound of the model.
// The networks belong to that Calculate: after any other design they go.
// The last Calculate's automatic absorption, typed in the main window, can be
// refined against its own load here too, leaving the report and the panel.
class LoadWindow : public QWidget {
public:
    // Asks where an export goes: a file name, or empty when the user cancels.
    using FileChooser =
        std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;

    explicit LoadWindow(MainWindow& main);
    ~LoadWindow() override;

    // Reads the file as the load. A file that cannot be read, or the report
    // file of the working folder (which every Calculate rewrites), leaves the
    // load that was open (if any) and says why in the window; false then.
    bool OpenFile(const QString& path);
    // Whether there is a load to design: a file read, or a typed load whose
    // boxes each hold one number.
    bool HasLoad() const { return CurrentLoad() != nullptr; }

    // The fits over the main window's band for the source as typed.
    void Refit();
    // The design of the chosen model or the best route, started beside the
    // windows; none while the load's file is the report file or a box is
    // refused. The window says what became of it when it ends.
    void Design();
    // Asks the running design to stop: nothing shown changes.
    void CancelDesign();
    bool Designing() const { return run_ != nullptr; }
    // The last design, after every Calculate: its networks when it is this
    // window's design, none otherwise. The fits follow the main window's band.
    // A window without a load that shows a design's networks names that
    // design's load file.
    void ShowDesign(const DesignSnapshot& design);
    // The measured design the window shows, when the last design is one.
    const std::shared_ptr<const MeasuredDesign>& ShownDesign() const { return shown_; }

    // The model to design: the user's pick, else the best candidate; nothing
    // for the best route.
    std::optional<LoadModel> ChosenModel() const;

    // The last Calculate's automatic absorption refined against its own load
    // (the typed termination and element) within the value limits: the
    // analytic and refined networks shown here, the report and the panel left
    // as the analytic design; the exports take the refined network.
    void RefineTypedDesign();

    // The network to build of the selected route, the one the exports write;
    // nothing without a design.
    const MatchedNetwork* SelectedNetwork() const;

    // The network of the selected route into a file that the user chooses,
    // written whole; never onto the report file or the data of the shown
    // design's load. The window says what became of it.
    void Export(NetworkExportFormat format);
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The size the window opens with where the screen has room.
    static QSize PreferredSize() { return {580, 1000}; }

private:
    // The load's source.
    QRadioButton* FromFile;
    QRadioButton* FromTyped;
    QPushButton* OpenFileButton;
    QLabel* FileName;
    QComboBox* TypedCircuit;  // series, parallel
    QLineEdit* TypedR;        // ohms
    QLineEdit* TypedL;        // nH, empty for none
    QLineEdit* TypedC;        // pF, empty for none
    QLabel* BandNote;
    QLineEdit* SourceText;  // ohms
    QTableWidget* Fits;
    QComboBox* ModelChoice;  // the best route, then the models that can be designed
    // The design's settings.
    QComboBox* FamilyChoice;  // auto, lowpass, highpass, bandpass
    QSpinBox* LargestOrder;
    QLineEdit* MinNh;
    QLineEdit* MaxNh;
    QLineEdit* MinPf;
    QLineEdit* MaxPf;
    QLineEdit* TargetReturnLoss;  // dB, empty for none
    QPushButton* DesignButton;
    QPushButton* CancelButton;
    QProgressBar* Progress;
    QTableWidget* Routes;
    QLabel* NetworkNote;
    QTableWidget* Network;
    QTabWidget* NetworkTabs;          // the network's table, and its schematic
    SchematicPane* NetworkSchematic;
    QTableWidget* Figures;
    QPushButton* ExportSpiceButton;
    QPushButton* ExportTouchstoneButton;
    QPushButton* ExportTableButton;
    QPushButton* RefineTypedButton;
    QLabel* Message;  // what went wrong or what was done, one line at the foot

    // A route as the routes table lists it.
    struct ShownRoute {
        QString Family;
        int Elements = 0;
        QString Kind;  // analytic, real-frequency
        const MatchedNetwork* Built = nullptr;
        const MatchedNetwork* Analytic = nullptr;  // the analytic route's ladder before refinement
        bool Chosen = false;
        bool Search = false;  // a route of the search, not the analytic design's own
        const std::vector<LimitStanding>* Standing = nullptr;  // per branch of Built, where the search says
        QString Dropped;  // the elements the route dropped, in words
    };

    MeasuredLoadInputs Inputs() const;
    // The load of the source chosen; nothing for a typed load with a box refused.
    const MeasuredLoad* CurrentLoad() const;
    // The typed load's boxes read: the load, or the first refusal said.
    std::optional<TypedLoad> ReadTyped(QString* refusal) const;
    void ShowTypedLoad();
    std::optional<ElementLimits> ReadLimits(QString* refusal) const;
    void ShowFits();
    void ShowRoutes();
    void ShowNetworks();
    void ShowRefineOffer();
    void OnRunProgress(int id, std::size_t done, std::size_t total);
    void OnRunEnded(int id, std::shared_ptr<MeasuredDesign> measured);
    // The design whose networks the window shows: the typed refinement, the
    // last design of the window's own that no model suited (the search's
    // alone), or the last design when it is this window's.
    const MeasuredDesign* Showing() const;
    // A line in the window: red for what went wrong, black for what was done.
    void Say(const QString& text, bool fault = true);

    MainWindow& main_;
    QString path_;
    std::optional<MeasuredLoad> fileLoad_;
    std::optional<MeasuredLoad> typedLoad_;  // samples over the band, when every typed box holds a number
    MeasuredDesign fitted_;                  // the fits as the table shows them
    std::optional<LoadModel> picked_;        // the model the user picked
    bool bestRoutePicked_ = false;           // the user picked the best route
    std::shared_ptr<const MeasuredDesign> shown_;  // the last design, when it is this window's
    std::shared_ptr<const MeasuredDesign> typedRefined_;  // the refinement of a typed absorption
    std::optional<TypedRefinement> typedRefinement_;      // its networks and their limits
    std::shared_ptr<const MeasuredDesign> searchOnly_;    // the last design, when no model suited the load
    std::vector<ShownRoute> routes_;
    int selectedRoute_ = -1;
    bool designed_ = false;  // a Design ran for the load that is open

    // A design running beside the windows.
    struct Run {
        int Id = 0;
        std::atomic<bool> Cancel{false};
        MeasuredDesignJob Job;
        QThread* Thread = nullptr;
    };
    std::unique_ptr<Run> run_;
    int runs_ = 0;
    FileChooser chooseFile_;
};

// Puts the Load window on the main window's screen clear of the main,
// Absorption, Manual placement and About windows and of the Response window
// while it shows.
void PlaceLoadWindow(LoadWindow& window, MainWindow& main);

// A message for one line: each control character (a line feed in a quoted
// name or text) shows as "?".
QString OneLine(const QString& text);

}  // namespace zembro::ui
