#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "ui/design_snapshot.h"

namespace zembro::ui {

// The formats the last design is exported in: Touchstone with each port
// referred to its termination (2.0), or to 50 ohm (1.1).
enum class ExportKind { Spice, Touchstone, Touchstone50Ohm, ElementTable };

enum class ExportOutcome {
    Written,              // the file holds the whole export
    Cancelled,            // the user chose no file: nothing written
    NoDesign,             // no completed design to export
    NotWritten,           // the chosen file could not be written whole: it holds what it held
    WouldReplaceReport,   // the chosen file is the report file: nothing written
    WouldReplaceLoadData, // the chosen file is the measured load's data of the last design: nothing written
    WouldReplaceDesignFile, // the chosen file is the design file the design came from: nothing written
    BeyondRange,          // a number of the export would not be finite: nothing written
};

// The status text of an export; empty when there is nothing to tell.
QString ExportStatus(ExportOutcome outcome);

// Why a file chosen for an export or a save of the windows takes nothing: it
// is reportFile, the report of the working folder, or the data file of the
// measured load whose design is the last design (measured, when it is one),
// or the design file that design came from (designFile, unless empty), by
// any name of it; nothing when it may be written.
std::optional<ExportOutcome> RefusedTarget(const std::filesystem::path& file, const std::filesystem::path& reportFile,
                                           const MeasuredDesign* measured,
                                           const std::filesystem::path& designFile = {});

// Writes the last design into a file that the user chooses.
class DesignExporter {
public:
    // Asks where an export goes: a file name, or empty when the user cancels.
    using FileChooser = std::function<QString(const QString& caption, const QString& suggestion, const QString& filter)>;
    explicit DesignExporter(FileChooser chooser) : chooseFile_(std::move(chooser)) {}
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // Asks for a file only when the design was listed, then writes the export
    // into it, unless it is reportFile, the report of the design, or the
    // measured load's data of the design.
    ExportOutcome Export(const DesignSnapshot& design, ExportKind kind, const std::filesystem::path& reportFile) const;

private:
    FileChooser chooseFile_;
};

}  // namespace zembro::ui
