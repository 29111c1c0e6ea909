#pragma once

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/build/build_analysis.h"
#include "ui/build_run.h"
#include "ui/design_build.h"
#include "ui/design_snapshot.h"
#include "ui/schematic_view.h"

namespace zembro::ui {

// The columns of the element table.
enum BuildElementColumn {
    ElementPositionColumn,
    ElementKindColumn,
    ElementConnectionColumn,
    ElementComputedColumn,
    ElementStandardColumn,
    ElementChosenColumn,
    ElementRecentredColumn,
    BuildElementColumnCount
};

// The columns of the figures table: the ladder as computed, on standard
// values, on the best combination, as built with the parts' losses, as built
// with the parts' parasitics, and re-centred with them; its rows the worst
// in-band return loss and the largest in-band insertion loss. Under the
// elements, the window's width for them all.
enum BuildFigureColumn {
    FigureComputedColumn,
    FigureStandardColumn,
    FigureChosenColumn,
    FigureLossyColumn,
    FigureParasiticColumn,
    FigureRecentredColumn,
    BuildFigureColumnCount
};
enum BuildFigureRow { FigureReturnLossRow, FigureInsertionLossRow, BuildFigureRowCount };

// The settings as the window's controls give them, or why they cannot be run.
struct BuildSettingsReading {
    BuildSettings Settings;
    std::optional<std::string> Problem;
};

// The last design built from real parts: per kind of element the series of
// standard values, the quality factor and the tolerance; the best
// combination of standard values or not; the parts' parasitics (the typical
// figures of a case size, a folder of measured parts, or both: a kind the
// folder measures by its files, the other by the case); the Monte Carlo analysis's samples,
// seed and return-loss limit. Run analyses the design with them on a thread
// of its own, while the window shows its progress and can cancel it; then it
// lists every element as computed, on its standard value and on the chosen
// combination, the worst in-band figures of each ladder, the histogram of the
// samples' worst return loss against the limit with the yield, and each
// element's sensitivity. A new design clears what the window showed of the
// last one, and stops a run of it.
class BuildWindow : public QWidget {
public:
    // Told of each finished run of the design the window shows.
    using BuildHandler = std::function<void(std::shared_ptr<const DesignBuild>)>;
    // Asks for the folder of measured parts: its path, or empty when cancelled.
    using FolderChooser = std::function<QString()>;

    BuildWindow();
    ~BuildWindow() override;

    // The last design of the main window: nothing to build before a completed one.
    void ShowDesign(const DesignSnapshot& design);
    // A finished run of the design shown: its settings into the controls,
    // its figures into the tables and charts.
    void ShowBuild(std::shared_ptr<const DesignBuild> build);
    void SetBuildHandler(BuildHandler handler) { handler_ = std::move(handler); }
    // The folder dialog by default.
    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    // The table of the parts' typical parasitics that a case size reads:
    // the installed one (InstalledPartsTable) by default.
    void SetPartsTableFile(std::filesystem::path file) { partsTable_ = std::move(file); }

    // The settings of the boxes, the case's table and the measured parts read
    // from their files; with recentre, the re-centring asked for.
    BuildSettingsReading ReadSettings(bool recentre = false) const;
    // The settings into the controls.
    void SetSettings(const BuildSettings& settings);
    // Runs the analysis with the settings as the controls give them, unless
    // they make no sense (the message line says why) or a run is going.
    void Run();
    // Runs the analysis as Run does, with the re-centring of the standard
    // values with the parts' parasitics; the Monte Carlo analysis then takes
    // the re-centred parts.
    void Recentre();
    // Asks for the folder of measured parts and puts it into its box.
    void ChooseMeasuredFolder();
    // Stops a run after the batch of samples it is at; the window shows what
    // was analysed without the Monte Carlo analysis.
    void CancelRun();
    bool Running() const { return run_ != nullptr; }
    // What the window shows: the last run of the design, or nothing.
    const std::shared_ptr<const DesignBuild>& Shown() const { return shown_; }

    static QSize PreferredSize() { return {800, 720}; }

private:
    QGroupBox* PartsBox;
    QComboBox* InductorSeries;  // "none", "E6", ..., "E192"
    QComboBox* CapacitorSeries;
    QLineEdit* InductorQ;  // empty or "inf": lossless
    QLineEdit* CapacitorQ;
    QLineEdit* InductorTolerance;  // percent
    QLineEdit* CapacitorTolerance;
    QCheckBox* BestCombination;
    QComboBox* PartsCase;       // "Q only", "0201", "0402", "0603"
    QLineEdit* PartsFolder;     // empty: no measured parts
    QPushButton* FolderButton;
    QGroupBox* MonteCarloBox;
    QLineEdit* Samples;
    QLineEdit* Seed;
    QLineEdit* ReturnLossLimit;  // dB
    QPushButton* RunButton;
    QPushButton* RecentreButton;
    QPushButton* CancelButton;
    QProgressBar* Progress;
    QLabel* Message;
    QTableWidget* Elements;
    QTableWidget* Figures;
    QCustomPlot* Histogram;
    QLabel* YieldText;
    QCustomPlot* Sensitivity;
    QLabel* SensitivityText;
    QTabWidget* ResultTabs;         // the spread and sensitivities, and the parts to buy drawn
    SchematicPane* PartsSchematic;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Start(bool recentre);
    void Poll();
    void Finish();
    void StopRun();
    void ShowResults();
    void RefreshControls();
    void SetMessage(const QString& text);

    DesignSnapshot design_;
    std::unique_ptr<BuildRun> run_;
    std::shared_ptr<const DesignBuild> shown_;
    QTimer poll_;
    BuildHandler handler_;
    FolderChooser chooseFolder_;
    std::filesystem::path partsTable_;
};

class MainWindow;

// Puts the Build window in the largest free area of the main window's screen
// beside the main, Absorption, Manual placement and About windows, and the
// Response window where the screen has room beside it too.
void PlaceBuildWindow(BuildWindow& build, MainWindow& main);

}  // namespace zembro::ui
