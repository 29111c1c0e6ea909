#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <complex>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/network/absorption_limit.h"
#include "analysis/network/network_analysis.h"
#include "analysis/network/response_sweep.h"
#include "ui/build_curves.h"
#include "ui/design_build.h"
#include "ui/design_snapshot.h"
#include "ui/microstrip_curves.h"
#include "ui/response_chart.h"
#include "ui/schematic_view.h"
#include "ui/smith_chart.h"
#include "ui/tuning_panel.h"

namespace zembro::ui {

// What the window plots, in the order of its View list.
enum class ResponseView { InsertionLoss, ReturnLoss, Vswr, Phase, GroupDelay, Smith };

// The columns of the marker table.
enum MarkerColumn { MarkerFrequencyColumn, MarkerLossColumn, MarkerReturnLossColumn, MarkerVswrColumn,
                    MarkerPhaseColumn, MarkerDelayColumn, MarkerColumnCount };

// The response of exactly the network the report lists, between its two
// terminations, for the element values as computed and as printed (what gets
// built): insertion loss, return loss, VSWR, S21 phase or group delay against
// frequency, with the band highlighted between its edges and the designed
// ripple and offset as reference lines; or the reflection at each port on a
// Smith chart, normalised to that port's termination. The sweep is set by
// start, stop, point count and axis; the user zooms, pans and places
// markers, whose figures a table lists; the chart saves as PNG, SVG or PDF
// and the sweep as CSV. For an absorbed load it tells the gain-bandwidth
// limit, and for a stopped design why it stopped.
class ResponseWindow : public QWidget {
public:
    // Asks where a picture or the sweep goes: a file name, or empty when the user cancels.
    using FileChooser = std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;

    ResponseWindow();
    ~ResponseWindow() override;

    // The last design as its Calculate left it. A new band (or family) starts
    // the design's own sweep and clears the markers; the same band keeps the
    // sweep, the zoom in frequency and the markers, so designs compare.
    void ShowDesign(const DesignSnapshot& design);
    // A Build run of the design shown: its ladder as built, lossless and
    // with the parts' Q's, joins the insertion and return loss. No build
    // takes the curves away, as the next design does.
    void ShowBuild(std::shared_ptr<const DesignBuild> build);
    // The design shown realised in microstrip: the sections between the
    // ladder's terminations join the insertion loss, return loss and VSWR,
    // and their S11 the Smith chart.
    // Nothing takes the curve away, as the next design does.
    void ShowMicrostrip(std::shared_ptr<const DesignMicrostrip> strip);
    void SetView(ResponseView view);
    ResponseView View() const { return static_cast<ResponseView>(ViewChoice->currentIndex()); }
    // The sweep as the controls would set it; the controls follow.
    void SetSweep(const SweepRange& sweep);
    const SweepRange& Sweep() const { return sweep_; }
    const std::vector<double>& Frequencies() const { return frequencies_; }

    void AddMarker(double frequencyGHz);
    void ClearMarkers();
    const std::vector<double>& MarkerFrequencies() const { return markers_; }

    // The figures of the view's quantity at a frequency, for both element sets.
    QString ReadoutAt(double frequencyGHz) const;
    // The readout as the pointer at that frequency shows it.
    void PointAt(double frequencyGHz);

    // The chart of the view as PNG, SVG or PDF, by the file's suffix.
    bool SavePicture(const QString& path);
    // The sweep's figures as CSV.
    bool SaveSweep(const QString& path);
    // The chart of the view as the window would show it at size (pixels),
    // drawn scale times as fine: for a printout.
    QImage ChartImage(QSize size, double scale);
    // Asks for a file and saves the chart or, for a .csv name, the sweep;
    // never onto the report file nor the measured load's data of the design.
    void Save();
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The live tuning of the shown network, its own small window beside
    // this one, made when first asked for; its curves join the charts while it shows.
    TuningPanel* Tuning();
    bool HasTuning() const { return tuning_ != nullptr; }

    // The network the window shows, which its schematic draws and its Smith
    // chart's element path walks: the tuned network while an element stands
    // tuned (until Reset to design or the next design), else a measured
    // load's network to build against the load, else the listed ladder
    // between its terminations. Nothing without a listed design.
    std::optional<TuningSubject> ShownSubject() const;
    Schematic ShownSchematic() const;

    // The size the window opens with where the screen has room.
    static QSize PreferredSize() { return {800, 720}; }

private:
    QComboBox* ViewChoice;
    QPushButton* BandZoom;
    QPushButton* WholeSweep;
    QPushButton* SaveButton;
    QPushButton* TuneButton;
    QStackedWidget* Charts;
    QTabWidget* Tabs;               // the charts, and the schematic of the network they show
    SchematicPane* SchematicTab;
    ResponseChart* Chart;
    SmithView* SmithPanel;
    SmithChart* Smith;
    QDoubleSpinBox* SweepStart;
    QDoubleSpinBox* SweepStop;
    QSpinBox* SweepPoints;
    QCheckBox* LogFrequency;
    QPushButton* DefaultSweep;
    QLabel* Readout;
    QLineEdit* MarkerEntry;
    QPushButton* AddMarkerButton;
    QPushButton* RemoveMarkerButton;
    QPushButton* ClearMarkersButton;
    QComboBox* MarkerElements;  // the element values the table reads: as computed, as printed
    QTableWidget* Markers;
    QLabel* Limit;

    void ApplySweepControls();
    void ShowSweepInControls();
    void Recompute();
    void Redraw(bool keepFrequencies);
    void RenewTexts();
    void RefreshMarkers();
    void AddTypedMarker();
    void RemoveSelectedMarkers();
    ChartContent ContentOfView() const;
    // The exported picture's heading: the view and the design's data.
    QString PictureTitle() const;
    SmithContent SmithContentOfSweep() const;
    const Network& MarkerNetwork() const;
    // The measured load's design when the last design is it and has networks.
    const MeasuredDesign* ShownMeasured() const;
    // Why path takes no picture or sweep: the report file, or the data of the design's measured load.
    std::optional<ExportOutcome> Refused(const QString& path) const;

    DesignSnapshot design_;
    std::optional<QTooLargeAdvice> advice_;
    SweepRange sweep_;
    // The band and family the sweep was started for.
    double sweepLowerMHz_ = -1;
    double sweepUpperMHz_ = -1;
    Topology sweepTopology_ = Topology::QuasiLowpass;
    std::vector<double> frequencies_;
    Network computedNetwork_;
    Network printedNetwork_;
    std::vector<NetworkResponse> computed_;
    std::vector<NetworkResponse> printed_;
    BuiltCurves built_;
    MicrostripCurves strip_;
    std::vector<double> markers_;
    std::vector<int> markerNumbers_;  // each marker keeps the number it was placed with
    int nextMarker_ = 1;
    std::optional<double> pointer_;  // the frequency the pointer last read
    FileChooser chooseFile_;
    TuningPanel* tuning_ = nullptr;
    // The tuned response while the tuning shows or an element stands tuned.
    const TunedResponse* ShownTuning() const;
    // The schematic tab as the shown network stands.
    void ShowSchematic();
    // The tuned curve of the chart shown drawn anew alone, while an element
    // moves; false where the whole chart is to be drawn.
    bool ReplotTuned();
};

}  // namespace zembro::ui
