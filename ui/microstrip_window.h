#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/design_exporter.h"
#include "ui/design_snapshot.h"
#include "ui/microstrip_drawing.h"
#include "ui/microstrip_run.h"
#include "ui/response_chart.h"

namespace zembro::ui {

// The columns of the sections table, as the JSON's sections list them.
enum MicrostripSectionColumn {
    SectionPositionColumn,
    SectionKindColumn,
    SectionConnectionColumn,
    SectionElementColumn,
    SectionZ0Column,
    SectionEpsEffColumn,
    SectionWidthColumn,
    SectionLengthColumn,
    MicrostripSectionColumnCount
};

// The files the copper and the sections are exported as.
enum class MicrostripExport { Footprint, Dxf, SectionsCsv, Spice };

// The settings as the window's boxes give them, or why they cannot be realised.
struct MicrostripSettingsReading {
    MicrostripSettings Settings;
    std::optional<std::string> Problem;
};

// The last design of the main window built in microstrip: the substrate (a
// shipped laminate or typed), the sections' impedance limits and least
// width; the copper drawn to scale, the table of sections, the response of
// the lumped ladder and of the sections over the band with the worst
// figure of each; the copper as a KiCad footprint or a DXF drawing, the
// sections as CSV or a SPICE subcircuit. Each design is realised as it
// comes, and again with new settings by Realise (or Enter in a box), on a
// thread of its own beside the windows.
class MicrostripWindow : public QWidget {
public:
    // Told of each realisation of the design the window shows.
    using RealisedHandler = std::function<void(std::shared_ptr<const DesignMicrostrip>)>;
    using FileChooser = DesignExporter::FileChooser;

    MicrostripWindow();
    ~MicrostripWindow() override;

    // The last design of the main window, realised with the settings as the
    // boxes stand; or, where realised is that design's realisation, shown
    // with its settings, without a new run.
    void ShowDesign(const DesignSnapshot& design, std::shared_ptr<const DesignMicrostrip> realised = nullptr);
    void SetRealisedHandler(RealisedHandler handler) { handler_ = std::move(handler); }
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    MicrostripSettingsReading ReadSettings() const;
    void SetSettings(const MicrostripSettings& settings);
    // Realises the design shown with the settings as the boxes give them,
    // unless they make no sense (the message line says why); a run that is
    // going ends first, and its result then gives way to the new one.
    void Realise();
    bool Realising() const { return run_ != nullptr; }
    // What the window shows: the last realisation of the design, or nothing.
    const std::shared_ptr<const DesignMicrostrip>& Shown() const { return shown_; }
    // Asks for a file and writes the export into it, whole; the message line says what became of it.
    void Export(MicrostripExport kind);

    static QSize PreferredSize() { return {800, 720}; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* Laminate;  // the shipped laminates, and a substrate typed
    QLineEdit* Permittivity;
    QLineEdit* HeightMm;
    QLineEdit* CopperUm;
    QLineEdit* LossTangent;
    QLineEdit* ZMin;
    QLineEdit* ZMax;
    QLineEdit* WidthMin;
    QPushButton* RealiseButton;
    QLabel* Figures;  // the worst in-band figures, lumped and in microstrip
    QLabel* Caution;  // where the copper is not the network modelled
    CopperDrawing* Copper;
    QTabWidget* Tabs;  // the sections, and the response
    QTableWidget* Sections;
    QComboBox* Quantity;  // |Gamma| or return loss
    ResponseChart* Chart;
    QPushButton* ExportFootprintButton;
    QPushButton* ExportDxfButton;
    QPushButton* ExportCsvButton;
    QPushButton* ExportSpiceButton;
    QLabel* Message;

    void Poll();
    void Finish();
    void ShowRealisation();
    void ShowChart();
    void RefreshControls();
    void Say(const QString& text, bool fault = false);
    void LaminateChosen(int index);

    DesignSnapshot design_;
    MicrostripSubject subject_;
    std::unique_ptr<MicrostripRun> run_;
    bool discard_ = false;  // the run that goes is of settings or a design no longer shown
    bool again_ = false;    // and new settings wait for it to end
    std::shared_ptr<const DesignMicrostrip> shown_;
    QTimer poll_;
    RealisedHandler handler_;
    FileChooser chooseFile_;
};

class MainWindow;

// Puts the Microstrip window where the analysis windows go (PlaceAnalysisWindow).
void PlaceMicrostripWindow(MicrostripWindow& window, MainWindow& main);

}  // namespace zembro::ui
