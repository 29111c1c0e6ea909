#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "analysis/measured/measured_match.h"
#include "analysis/network/network_analysis.h"
#include "ui/design_exporter.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

// The last Build run of the last design: the settings it ran with, what the
// engine gave for them, and the ladder that gets built (the chosen
// combination, else the standard values, else the computed values), from
// the source's side (port 1). It belongs to one design and goes with it.
struct DesignBuild {
    BuildSettings Settings;
    BuildAnalysis Analysis;
    Network Built;
    // For a network built against a load (a measured load's, or an absorbed
    // load's network to build), that load at each in-band frequency; nothing
    // for a ladder between the design's resistive terminations.
    std::optional<BandTermination> LoadBand;
};

// What a design builds: the network a measured load's design hands on
// (NetworkToExport), against the measured load; nothing for a design of
// typed terminations, whose listed ladder is built between them.
const MatchedNetwork* MeasuredNetworkToBuild(const DesignSnapshot& design);

// The route of a measured load's analytic design, as the Load window's
// routes table names it: "analytic (SRL, N=4)".
QString AnalyticRouteName(const MeasuredDesign& design);

// The network a measured load's design hands on (NetworkToExport) in words,
// as every window names it: "the chosen network (bandpass, 12 elements, the
// extended route)"; empty when no network was designed.
QString ChosenNetworkName(const MeasuredDesign& design);

// Why a listed design cannot be built, in a sentence, or nothing: a
// measured load without a resistance above 0 at some band sample.
std::optional<std::string> UnbuildableDesign(const DesignSnapshot& design);

// What the design builds: a measured load's network against the measured
// load, else the design's own (DesignBuildSubject).
BuildSubject SnapshotBuildSubject(const DesignSnapshot& design);

// The engine's build of that subject, its elements counted as the subject counts them.
BuildAnalysis AnalyseSnapshotBuild(const DesignSnapshot& design, const BuildSettings& settings,
                                   const RunControl& control = {});

// The ladder of a build, from its port 1: the subject's ladder with every
// element at the value the analysis builds.
Network BuiltNetwork(const DesignSnapshot& design, const BuildAnalysis& analysis);

// The parts of the built ladder with their parasitics, one per branch from
// its port 1 (the re-centred ones where the run re-centred); nothing for a
// run without parasitics, or whose parasitics could not be analysed.
std::vector<PartChoice> BuiltParts(const DesignBuild& build);

// The status text of a bill of materials asked for without a Build run.
inline constexpr const char* NoBuildToExportStatus = "NO BUILD TO EXPORT";

// Asks for a file and writes the build's bill of materials into it, whole,
// never onto reportFile nor onto the data of the measured load whose design
// was built (measured, when it is one), nor onto the design file it came
// from (designFile, unless empty).
ExportOutcome ExportBillOfMaterials(const DesignBuild& build, const DesignExporter::FileChooser& chooseFile,
                                    const std::filesystem::path& reportFile, const MeasuredDesign* measured,
                                    const std::filesystem::path& designFile = {});

}  // namespace zembro::ui
