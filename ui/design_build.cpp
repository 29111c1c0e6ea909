#include "ui/design_build.h"

#include "analysis/bill_of_materials.h"
#include "analysis/exports.h"
#include "report/whole_file.h"

namespace zembro::ui {

LadderNetwork BuiltNetwork(const DesignSnapshot& design, const BuildAnalysis& analysis) {
    LadderNetwork network = ListedNetwork(design.Request, design.State, design.ElementValues);
    for (std::size_t i = 0; i < network.Branches.size() && i < analysis.Elements.size(); ++i) {
        network.Branches[i].Value = analysis.Elements[i].Built;
    }
    return network;
}

ExportOutcome ExportBillOfMaterials(const DesignBuild& build, const DesignExporter::FileChooser& chooseFile,
                                    const std::filesystem::path& reportFile) {
    const QString chosen = chooseFile("Export bill of materials", "zembro-bom.csv", "CSV tables (*.csv)");
    if (chosen.isEmpty()) return ExportOutcome::Cancelled;
    const std::filesystem::path file = chosen.toStdString();
    if (SameFile(file, reportFile)) return ExportOutcome::WouldReplaceReport;
    const ExportText text = BillOfMaterialsCsv(build.Analysis, build.Settings);
    if (text.Refused()) return ExportOutcome::BeyondRange;
    return WriteExportFile(file, text.Text).Written() ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
