#include "analysis/build_analysis.h"

#include <cmath>

namespace zembro {

namespace {

std::optional<std::string> QualityProblem(double q, const char* kind) {
    if (!(q > 0)) return std::string("the Q of the ") + kind + " must be a number above 0";
    return std::nullopt;
}

std::optional<std::string> ToleranceProblem(double percent, const char* kind) {
    if (!(percent >= 0 && percent < 100)) {
        return std::string("the tolerance of the ") + kind + " must be at least 0 and below 100 percent";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> BuildSettingsProblem(const BuildSettings& settings) {
    if (auto p = QualityProblem(settings.Q.Inductor, "inductors")) return p;
    if (auto p = QualityProblem(settings.Q.Capacitor, "capacitors")) return p;
    if (auto p = ToleranceProblem(settings.Tolerance.Inductor, "inductors")) return p;
    if (auto p = ToleranceProblem(settings.Tolerance.Capacitor, "capacitors")) return p;
    if (settings.Samples > MostMonteCarloSamples) {
        return "the number of samples must be at most " + std::to_string(MostMonteCarloSamples);
    }
    if (!std::isfinite(settings.ReturnLossLimitDb)) return std::string("the return-loss limit must be a number");
    if (settings.BestCombination && !settings.Series.Any()) {
        return std::string("the best combination needs a series for the inductors or the capacitors");
    }
    return std::nullopt;
}

BuildAnalysis AnalyseBuild(const LadderNetwork& computed, const BandTermination& band,
                           const BuildSettings& settings, const RunControl& control) {
    BuildAnalysis analysis;
    const QualityFactors lossless;
    LadderNetwork built = computed;

    const InBandFigures asComputed = AnalyseInBand(computed, lossless, band);
    analysis.WorstReturnLossDb.Computed = asComputed.WorstReturnLossDb;
    analysis.MaxInsertionLossDb.Computed = asComputed.MaxInsertionLossDb;
    if (settings.Series.Any()) {
        built = SnapToStandardValues(computed, settings.Series);
        const InBandFigures standard = AnalyseInBand(built, lossless, band);
        analysis.WorstReturnLossDb.Standard = standard.WorstReturnLossDb;
        analysis.MaxInsertionLossDb.Standard = standard.MaxInsertionLossDb;
    }
    const LadderNetwork snapped = built;
    if (settings.BestCombination) {
        analysis.Combination = FindBestCombination(computed, settings.Series, band);
        if (analysis.Combination) {
            built = analysis.Combination->Network;
            const InBandFigures chosen = AnalyseInBand(built, lossless, band);
            analysis.WorstReturnLossDb.Chosen = chosen.WorstReturnLossDb;
            analysis.MaxInsertionLossDb.Chosen = chosen.MaxInsertionLossDb;
        }
    }
    analysis.Lossy = AnalyseInBand(built, settings.Q, band);
    analysis.WorstReturnLossDb.Lossy = analysis.Lossy.WorstReturnLossDb;
    analysis.MaxInsertionLossDb.Lossy = analysis.Lossy.MaxInsertionLossDb;

    for (std::size_t i = 0; i < computed.Branches.size(); ++i) {
        const LadderBranch& b = computed.Branches[i];
        BuiltElement e;
        e.Position = i + 1;
        e.Kind = b.Kind;
        e.Placement = b.Placement;
        e.Value = b.Value;
        e.Series = settings.Series.For(b.Kind);
        if (e.Series) e.Standard = snapped.Branches[i].Value;
        if (analysis.Combination) e.Chosen = built.Branches[i].Value;
        e.Built = built.Branches[i].Value;
        analysis.Elements.push_back(e);
    }

    if (settings.Samples > 0) {
        MonteCarloSettings mc;
        mc.Tolerance = settings.Tolerance;
        mc.Q = settings.Q;
        mc.Samples = settings.Samples;
        mc.Seed = settings.Seed;
        mc.ReturnLossLimitDb = settings.ReturnLossLimitDb;
        analysis.MonteCarlo = RunMonteCarlo(built, band, mc, control);
    }
    analysis.Sensitivity = ReturnLossSensitivities(built, band, settings.Q);
    return analysis;
}

BuildAnalysis AnalyseDesignBuild(const DesignRequest& request, const DesignState& state,
                                 std::span<const double> elementValues, const BuildSettings& settings,
                                 const RunControl& control) {
    const LadderNetwork computed = ListedNetwork(request, state, elementValues);
    return AnalyseBuild(computed, DesignBandTermination(computed, state), settings, control);
}

}  // namespace zembro
