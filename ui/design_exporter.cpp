#include "ui/design_exporter.h"

#include "analysis/network/exports.h"
#include "io/whole_file.h"

namespace zembro::ui {

QString ExportStatus(ExportOutcome outcome) {
    switch (outcome) {
    case ExportOutcome::Written:
    case ExportOutcome::Cancelled: return {};
    case ExportOutcome::NoDesign: return "NO DESIGN TO EXPORT";
    case ExportOutcome::NotWritten: return "EXPORT FILE NOT WRITTEN";
    case ExportOutcome::WouldReplaceReport: return "CHOSEN FILE IS THE REPORT";
    case ExportOutcome::WouldReplaceLoadData: return "CHOSEN FILE IS THE LOAD DATA";
    case ExportOutcome::WouldReplaceDesignFile: return "CHOSEN FILE IS THE DESIGN FILE";
    case ExportOutcome::BeyondRange: return "EXPORT BEYOND RANGE";
    }
    return {};
}

std::optional<ExportOutcome> RefusedTarget(const std::filesystem::path& file, const std::filesystem::path& reportFile,
                                           const MeasuredDesign* measured, const std::filesystem::path& designFile) {
    if (SameFile(file, reportFile)) return ExportOutcome::WouldReplaceReport;
    // The load data stays as the analyser wrote it.
    if (measured && SameFile(file, measured->LoadFile)) return ExportOutcome::WouldReplaceLoadData;
    // So does the design file: an export over it would lose the design.
    if (!designFile.empty() && SameFile(file, designFile)) return ExportOutcome::WouldReplaceDesignFile;
    return std::nullopt;
}

namespace {

// What the file dialog offers for each export, and the format it writes.
struct ExportForm {
    const char* Caption;
    const char* Suggestion;
    const char* Filter;
    ExportFormat Format;
};

ExportForm FormOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Spice:
        return {"Export SPICE netlist", "zembro.cir", "SPICE netlists (*.cir *.sp *.net)", ExportFormat::SpiceNetlist};
    case ExportKind::Touchstone:
        return {"Export Touchstone", "zembro.s2p", "Touchstone two-ports (*.s2p *.ts)", ExportFormat::Touchstone};
    case ExportKind::Touchstone50Ohm:
        return {"Export Touchstone at 50 ohm", "zembro-50ohm.s2p", "Touchstone two-ports (*.s2p)",
                ExportFormat::Touchstone50Ohm};
    case ExportKind::ElementTable:
        return {"Export element table", "zembro.csv", "CSV tables (*.csv)", ExportFormat::ElementTable};
    }
    return {"", "", "", ExportFormat::SpiceNetlist};
}

}  // namespace

ExportOutcome DesignExporter::Export(const DesignSnapshot& d, ExportKind kind,
                                     const std::filesystem::path& reportFile) const {
    if (!d.Listed()) return ExportOutcome::NoDesign;
    const ExportForm form = FormOf(kind);
    const QString chosen = chooseFile_(form.Caption, form.Suggestion, form.Filter);
    if (chosen.isEmpty()) return ExportOutcome::Cancelled;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused = RefusedTarget(file, reportFile, d.Measured.get(), d.DesignFile)) return *refused;
    const ExportText text = MakeExport(form.Format, DesignedLadderOf(d.Result.Ladder, d.Request, d.State, d.ElementValues));
    if (text.Refused()) return ExportOutcome::BeyondRange;
    return WriteExportFile(file, text.Text).Written() ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
