#include "ui/design_exporter.h"

#include "analysis/exports.h"

namespace zembro::ui {

QString ExportStatus(ExportOutcome outcome) {
    switch (outcome) {
    case ExportOutcome::Written:
    case ExportOutcome::Cancelled: return {};
    case ExportOutcome::NoDesign: return "NO DESIGN TO EXPORT";
    case ExportOutcome::NotWritten: return "EXPORT FILE COULD NOT BE WRITTEN";
    }
    return {};
}

ExportOutcome DesignExporter::Export(const DesignSnapshot& d, ExportKind kind) const {
    if (!d.Listed()) return ExportOutcome::NoDesign;
    QString caption, suggestion, filter;
    std::string text;
    switch (kind) {
    case ExportKind::Spice:
        caption = "Export SPICE netlist";
        suggestion = "zembro.cir";
        filter = "SPICE netlists (*.cir *.sp *.net)";
        text = SpiceSubcircuit(d.Request, d.State, d.ElementValues);
        break;
    case ExportKind::Touchstone:
        caption = "Export Touchstone";
        suggestion = "zembro.s2p";
        filter = "Touchstone two-ports (*.s2p)";
        text = TouchstoneFile(d.Request, d.State, d.ElementValues);
        break;
    case ExportKind::ElementTable:
        caption = "Export element table";
        suggestion = "zembro.csv";
        filter = "CSV tables (*.csv)";
        text = ElementTableCsv(d.Request, d.State, d.ElementValues);
        break;
    }
    const QString path = chooseFile_(caption, suggestion, filter);
    if (path.isEmpty()) return ExportOutcome::Cancelled;
    return WriteExportFile(path.toStdString(), text) ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
