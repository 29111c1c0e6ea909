#pragma once

#include <QString>
#include <filesystem>

#include "analysis/build_analysis.h"
#include "analysis/network_analysis.h"
#include "ui/design_exporter.h"
#include "ui/design_snapshot.h"

namespace zembro::ui {

// The last Build run of the last design: the settings it ran with, what the
// engine gave for them, and the ladder that gets built (the chosen
// combination, else the standard values, else the computed values) between
// the design's terminations. It belongs to one design and goes with it.
struct DesignBuild {
    BuildSettings Settings;
    BuildAnalysis Analysis;
    LadderNetwork Built;
};

// The ladder of a build: the design's listed ladder with every element at
// the value the analysis builds.
LadderNetwork BuiltNetwork(const DesignSnapshot& design, const BuildAnalysis& analysis);

// The status text of a bill of materials asked for without a Build run.
inline constexpr const char* NoBuildToExportStatus = "NO BUILD TO EXPORT";

// Asks for a file and writes the build's bill of materials into it, whole,
// never onto reportFile.
ExportOutcome ExportBillOfMaterials(const DesignBuild& build, const DesignExporter::FileChooser& chooseFile,
                                    const std::filesystem::path& reportFile);

}  // namespace zembro::ui
