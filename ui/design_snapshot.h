#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/measured/load_fit.h"
#include "analysis/measured/measured_match.h"
#include "design/calculate.h"
#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro::ui {

// A measured load's design as the Measured load window made it: the file's
// samples in the band, the source, the fits and the model designed, and the
// networks to build with what they do with the measured load.
struct MeasuredSnapshot {
    // The load's data file, absolute as it was opened: no export or save of
    // the windows replaces it while this is the last design.
    std::filesystem::path LoadFile;
    std::vector<LoadSample> BandSamples;
    double SourceOhms = 0;
    LoadFit Fit;
    LoadType Model = LoadType::SRL;
    MeasuredMatch Match;
    // The file's frequencies the network's exports cover (MatchExportFrequenciesGHz).
    std::vector<double> ExportFrequenciesGHz;
    // The data file's own name, as the windows name the load.
    std::string FileName() const { return LoadFile.filename().string(); }
};

// The last design as its Calculate left it, for the Response window and the exports.
struct DesignSnapshot {
    DesignRequest Request;
    DesignState State;
    ElementArray ElementValues{};
    DesignResult Result{};
    bool Present = false;  // a Calculate has run
    // The measured load's design when the last Calculate was its analytic
    // design; gone with the next Calculate.
    std::shared_ptr<const MeasuredSnapshot> Measured;
    bool Listed() const { return Present && IsCompleted(Result.Outcome); }
};

}  // namespace zembro::ui
