#pragma once

// The design as it gets built: every element on its standard value, or on the
// best combination of standard values; the worst in-band figures as
// computed, as snapped, as chosen and with the parts' losses; the yield of
// toleranced parts and the elements the match depends on most. One call gives
// all of it, for the Build window and for zembro-batch.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/build/best_combination.h"
#include "analysis/build/lossy_analysis.h"
#include "analysis/build/parasitic_analysis.h"
#include "analysis/build/part_models.h"
#include "analysis/measured/measured_match.h"
#include "analysis/network/network_analysis.h"
#include "analysis/build/standard_values.h"
#include "analysis/build/tolerance_analysis.h"
#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro {

struct BuildSettings {
    SeriesPerKind Series;           // standard values per kind, or none
    bool BestCombination = false;   // choose among the two standard neighbours of every element
    QualityFactors Q;               // per kind, infinity for lossless parts
    TolerancesPercent Tolerance;    // per kind, percent
    std::size_t Samples = 0;        // Monte Carlo samples; 0 runs none
    std::uint64_t Seed = 1;
    double ReturnLossLimitDb = 10;  // the yield's limit on the worst in-band return loss
    PartModels Parts;               // the parts' parasitics, and the re-centring; none by default
};

// What makes the settings unusable, in a sentence for the user, or nothing:
// a Q that is not above 0 (infinity is lossless), a tolerance outside 0 to
// below 100 percent, more samples than MostMonteCarloSamples, a limit that is
// not a finite number, the best combination without a series to choose from,
// the re-centring without parts that have parasitics or without a series.
std::optional<std::string> BuildSettingsProblem(const BuildSettings& settings);

// One element of the ladder as built, counted from the end the analysis names.
struct BuiltElement {
    std::size_t Position = 0;  // 1, 2, ...
    char Kind = 'L';           // 'L' (nH) or 'C' (pF)
    BranchPlacement Placement = BranchPlacement::Series;
    double Value = 0;                // as computed
    std::optional<ESeries> Series;   // its kind's series
    std::optional<double> Standard;  // the nearest standard value, with a series
    std::optional<double> Chosen;    // the best combination's value, when asked for
    std::optional<double> Recentred;          // the re-centring's value, when asked for
    std::optional<CaseSize> RecentredCase;    // and its case, for a part of the table
    double Built = 0;                // what is built: Recentred, else Chosen, else Standard, else Value
};

// One figure of the ladder as computed, with standard values, with the best
// combination and as built with the parts' losses.
struct BuildFigure {
    double Computed = 0;
    std::optional<double> Standard;  // with a series
    std::optional<double> Chosen;    // with the best combination
    double Lossy = 0;                // the values built, with the losses
};

// Which end of the ladder position 1 is.
enum class CountedFrom {
    LowImpedanceEnd,  // a design's ladder between its terminations
    Load,             // a measured load's network, from the load's terminals to the source
};

struct BuildAnalysis {
    std::vector<BuiltElement> Elements;
    // Of Elements and Sensitivity; Combination's network stays the ladder
    // analysed, from its port 1 (a measured load's: from the source).
    CountedFrom Counting = CountedFrom::LowImpedanceEnd;
    BuildFigure WorstReturnLossDb;   // the smaller of the two ports', dB
    BuildFigure MaxInsertionLossDb;  // dB
    InBandFigures Lossy;             // the values built with the losses, in full
    // With the best combination asked for; nothing where more than
    // MostCombinationElements elements have a choice (the standard values are built then).
    std::optional<BestCombination> Combination;
    // With parts that have parasitics: the values built before re-centring
    // with them, and the re-centred set. The Monte Carlo analysis and the
    // sensitivities then take the parts built (the re-centred ones where
    // asked for) with their parasitics (PartsBandEvaluator).
    std::optional<ParasiticBuild> Parasitics;
    std::optional<MonteCarloResult> MonteCarlo;     // with samples
    std::vector<ElementSensitivity> Sensitivity;   // of the values built, with the losses
};

// The analysis of the computed ladder over the band with the settings, which
// must have no BuildSettingsProblem. The Monte Carlo analysis runs under the
// control's threads, cancel flag and progress.
BuildAnalysis AnalyseBuild(const Network& computed, const BandTermination& band,
                           const BuildSettings& settings, const RunControl& control = {});

// What gets built: a ladder from its port 1, what it works between over the
// band, and which end its elements are counted from.
struct BuildSubject {
    Network Ladder;
    BandTermination Band;
    CountedFrom Counting = CountedFrom::LowImpedanceEnd;
};

// A completed design's: its listed ladder, as computed, between its
// terminations over F1 to F2; for an automatic absorption the network to
// build instead (NetworkToBuild: the ladder without the load's own
// reactance, which is the load's and no part), from the source against the
// absorbed load, its resistance with its reactance, counted from the load.
// What the build of a designed ladder needs beside it: its band F1 to F2 in
// GHz and the load an automatic absorption took in.
struct DesignedBuild {
    double F1GHz = 0;
    double F2GHz = 0;
    std::optional<AbsorbedLoad> Absorbed;
};
DesignedBuild DesignedBuildOf(const DesignRequest& request, const DesignState& state);

BuildSubject DesignBuildSubject(const Network& ladder, const DesignedBuild& design);

// A matching network's: from the source, against the load over the band
// (band.SourceOhms the source's resistance), counted from the load.
BuildSubject NetworkBuildSubject(const Network& network, BandTermination band);

// AnalyseBuild of the subject, its elements and sensitivities counted as the subject counts them.
BuildAnalysis AnalyseSubjectBuild(const BuildSubject& subject, const BuildSettings& settings,
                                  const RunControl& control = {});

// The subject's ladder with every element at the value the analysis builds.
Network BuiltLadder(const BuildSubject& subject, const BuildAnalysis& analysis);

// AnalyseSubjectBuild of DesignBuildSubject.
BuildAnalysis AnalyseDesignBuild(const Network& ladder, const DesignedBuild& design, const BuildSettings& settings,
                                 const RunControl& control = {});

}  // namespace zembro
