#include "ui/design_exporter.h"

#include "analysis/exports.h"

namespace zembro::ui {

QString ExportStatus(ExportOutcome outcome) {
    switch (outcome) {
    case ExportOutcome::Written:
    case ExportOutcome::Cancelled: return {};
    case ExportOutcome::NoDesign: return "NO DESIGN TO EXPORT";
    case ExportOutcome::NotWritten: return "EXPORT FILE NOT WRITTEN";
    }
    return {};
}

namespace {

// What the file dialog offers for each export, and the text it writes.
struct ExportForm {
    const char* Caption;
    const char* Suggestion;
    const char* Filter;
    std::string (*Text)(const DesignRequest&, const DesignState&, std::span<const double>);
};

ExportForm FormOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Spice:
        return {"Export SPICE netlist", "zembro.cir", "SPICE netlists (*.cir *.sp *.net)",
                [](const DesignRequest& r, const DesignState& s, std::span<const double> g) {
                    return SpiceSubcircuit(r, s, g);
                }};
    case ExportKind::Touchstone:
        return {"Export Touchstone", "zembro.s2p", "Touchstone two-ports (*.s2p)",
                [](const DesignRequest& r, const DesignState& s, std::span<const double> g) {
                    return TouchstoneFile(r, s, g);
                }};
    case ExportKind::ElementTable:
        return {"Export element table", "zembro.csv", "CSV tables (*.csv)",
                [](const DesignRequest& r, const DesignState& s, std::span<const double> g) {
                    return ElementTableCsv(r, s, g);
                }};
    }
    return {"", "", "", nullptr};
}

}  // namespace

ExportOutcome DesignExporter::Export(const DesignSnapshot& d, ExportKind kind) const {
    if (!d.Listed()) return ExportOutcome::NoDesign;
    const ExportForm form = FormOf(kind);
    const QString path = chooseFile_(form.Caption, form.Suggestion, form.Filter);
    if (path.isEmpty()) return ExportOutcome::Cancelled;
    const std::string text = form.Text(d.Request, d.State, d.ElementValues);
    return WriteExportFile(path.toStdString(), text) ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
