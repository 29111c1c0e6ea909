#include "ui/design_build.h"

#include "analysis/build/bill_of_materials.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"
#include "design/measured_design.h"
#include "io/whole_file.h"

namespace zembro::ui {

const MatchedNetwork* MeasuredNetworkToBuild(const DesignSnapshot& design) {
    if (!design.Listed() || !design.Measured) return nullptr;
    return NetworkToExport(design.Measured->Match);
}

QString AnalyticRouteName(const MeasuredDesign& design) {
    return QString("analytic (%1, N=%2)").arg(LoadModelName(design.Model)).arg(design.Request.Order);
}

QString ChosenNetworkName(const MeasuredDesign& design) {
    const MatchedNetwork* chosen = NetworkToExport(design);
    if (chosen == nullptr) return {};
    // The search's choice, else the analytic design (refined where it ran),
    // which the routes table lists first.
    QString family;
    QString route;
    if (const RouteOutcome* searched = design.Routes.ChosenRoute(); searched && design.Match.Chosen) {
        family = LadderFamilyName(searched->Family);
        route = MatchRouteName(searched->Route);
    } else {
        if (const std::optional<LoadType> load = AbsorbableLoad(design.Model)) {
            family = LadderFamilyName(LadderFamilyOfModel(*load));
        }
        route = AnalyticRouteName(design);
    }
    const auto elements = static_cast<int>(chosen->Network.Branches.size());
    return QString("the chosen network (%1%2 element%3, the %4 route)")
        .arg(family.isEmpty() ? QString() : family + ", ")
        .arg(elements)
        .arg(elements == 1 ? "" : "s")
        .arg(route);
}

std::optional<std::string> UnbuildableDesign(const DesignSnapshot& design) {
    if (!MeasuredNetworkToBuild(design)) return std::nullopt;
    if (const LoadSample* s = UnbuildableSample(design.Measured->BandSamples)) {
        return UnbuildableSampleText(*s);
    }
    return std::nullopt;
}

BuildSubject SnapshotBuildSubject(const DesignSnapshot& design) {
    if (const MatchedNetwork* network = MeasuredNetworkToBuild(design)) {
        return NetworkBuildSubject(network->Network,
                                   MeasuredBandTermination(design.Measured->SourceOhms, design.Measured->BandSamples));
    }
    return DesignBuildSubject(design.Result.Ladder, DesignedBuildOf(design.Request, design.State));
}

BuildAnalysis AnalyseSnapshotBuild(const DesignSnapshot& design, const BuildSettings& settings,
                                   const RunControl& control) {
    return AnalyseSubjectBuild(SnapshotBuildSubject(design), settings, control);
}

Network BuiltNetwork(const DesignSnapshot& design, const BuildAnalysis& analysis) {
    return BuiltLadder(SnapshotBuildSubject(design), analysis);
}

std::vector<PartChoice> BuiltParts(const DesignBuild& build) {
    const std::optional<ParasiticBuild>& p = build.Analysis.Parasitics;
    const std::size_t n = build.Built.Branches.size();
    if (!p || p->Problem || p->Parts.size() != n) return {};
    // The analysis counts its parts as it counts its elements; the ladder runs from port 1.
    const bool fromLoad = build.Analysis.Counting == CountedFrom::Load;
    const auto branchOf = [&](std::size_t position) { return fromLoad ? n - position : position - 1; };
    std::vector<PartChoice> parts(n);
    for (std::size_t i = 0; i < n; ++i) parts[branchOf(i + 1)] = p->Parts[i];
    if (p->Recentred) {
        if (p->Recentred->Elements.size() != n) return {};
        for (const RecentredElement& e : p->Recentred->Elements) {
            if (e.Position < 1 || e.Position > n) return {};
            parts[branchOf(e.Position)] = e.Part;
        }
    }
    return parts;
}

ExportOutcome ExportBillOfMaterials(const DesignBuild& build, const DesignExporter::FileChooser& chooseFile,
                                    const std::filesystem::path& reportFile, const MeasuredDesign* measured,
                                    const std::filesystem::path& designFile) {
    const QString chosen = chooseFile("Export bill of materials", "zembro-bom.csv", "CSV tables (*.csv)");
    if (chosen.isEmpty()) return ExportOutcome::Cancelled;
    const std::filesystem::path file = chosen.toStdString();
    if (const auto refused = RefusedTarget(file, reportFile, measured, designFile)) return *refused;
    const ExportText text = BillOfMaterialsCsv(build.Analysis, build.Settings);
    if (text.Refused()) return ExportOutcome::BeyondRange;
    return WriteExportFile(file, text.Text).Written() ? ExportOutcome::Written : ExportOutcome::NotWritten;
}

}  // namespace zembro::ui
