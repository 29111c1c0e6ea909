#include "ui/design_build.h"

#include "analysis/bill_of_materials.h"
#include "analysis/exports.h"
#include "analysis/network_exports.h"
#include "design/measured_design.h"
#include "report/whole_file.h"

namespace zembro::ui {

const MatchedNetwork* MeasuredNetworkToBuild(const DesignSnapshot& design) {
    if (!design.Listed() || !design.Measured) return nullptr;
    return NetworkToExport(design.Measured->Match);
}

std::optional<std::string> UnbuildableDesign(const DesignSnapshot& design) {
    if (!MeasuredNetworkToBuild(design)) return std::nullopt;
    if (const LoadSample* s = UnbuildableSample(design.Measured->BandSamples)) {
        return "the measured load's resistance at " + QString::number(s->FrequencyGHz, 'g', 6).toStdString() +
               " GHz is not above 0 ohm, which real parts cannot be analysed against";
    }
    return std::nullopt;
}

BuildAnalysis AnalyseSnapshotBuild(const DesignSnapshot& design, const BuildSettings& settings,
                                   const RunControl& control) {
    if (const MatchedNetwork* network = MeasuredNetworkToBuild(design)) {
        return AnalyseMeasuredBuild(network->Network, design.Measured->SourceOhms, design.Measured->BandSamples,
                                    settings, control);
    }
    return AnalyseDesignBuild(design.Request, design.State, design.ElementValues, settings, control);
}

LadderNetwork BuiltNetwork(const DesignSnapshot& design, const BuildAnalysis& analysis) {
    const std::vector<BuiltElement>& elements = analysis.Elements;
    if (const MatchedNetwork* network = MeasuredNetworkToBuild(design)) {
        // The elements are counted from the load, the ladder's branches from the source.
        LadderNetwork ladder = SourceToLoadLadder(network->Network, MatchLoadPortOhms);
        const std::size_t n = ladder.Branches.size();
        for (std::size_t i = 0; i < n && n - 1 - i < elements.size(); ++i) {
            ladder.Branches[i].Value = elements[n - 1 - i].Built;
        }
        return ladder;
    }
    LadderNetwork ladder = ListedNetwork(design.Request, design.State, design.ElementValues);
    for (std::size_t i = 0; i < ladder.Branches.size() && i < elements.size(); ++i) {
        ladder.Branches[i].Value = elements[i].Built;
    }
    return ladder;
}

ExportOutcome ExportBillOfMaterials(const DesignBuild& build, const DesignExporter::FileChooser& chooseFile,
                                    const std::filesystem::path& reportFile, const MeasuredSnapshot* measured) {
    const QString chosen = chooseFile("Export bill of materials", "zembro-bom.csv", "CSV tables (*.csv)");
    if (chosen.isEmpty()) return ExportOutcome::Cancelled;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused = RefusedTarget(file, reportFile, measured)) return *refused;
    const ExportText text = BillOfMaterialsCsv(build.Analysis, build.Settings);
    if (text.Refused()) return ExportOutcome::BeyondRange;
    return WriteExportFile(file, text.Text).Written() ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
