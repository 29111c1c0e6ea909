#include "analysis/build/build_analysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/network/network_exports.h"
#include "core/units.h"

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
    if (!std::isfinite(settings.ReturnLossLimitDb)) return std::string("the return-loss limit must be a finite number of dB");
    if (settings.BestCombination && !settings.Series.Any()) {
        return std::string("the best combination needs a series for the inductors or the capacitors");
    }
    const PartModels& parts = settings.Parts;
    if (parts.Recentre && !parts.Any()) {
        return std::string("the re-centring needs the parts' case or a folder of measured parts");
    }
    if (parts.Recentre && !settings.Series.Any()) {
        return std::string("the re-centring needs a series for the inductors or the capacitors");
    }
    if (parts.Case) {
        const CaseParasitics& c = parts.Table.For(*parts.Case);
        for (double figure : {c.Inductor.QAt1GHz, c.Inductor.ParallelPf, c.Capacitor.EslNh, c.Capacitor.EsrOhms}) {
            if (!(figure > 0) || !std::isfinite(figure)) {
                return std::string("every figure of the parts' case must be a finite number above 0");
            }
        }
    }
    return std::nullopt;
}

BuildAnalysis AnalyseBuild(const Network& computed, const BandTermination& band,
                           const BuildSettings& settings, const RunControl& control) {
    BuildAnalysis analysis;
    const QualityFactors lossless;
    Network built = computed;

    const InBandFigures asComputed = AnalyseInBand(computed, lossless, band);
    analysis.WorstReturnLossDb.Computed = asComputed.WorstReturnLossDb;
    analysis.MaxInsertionLossDb.Computed = asComputed.MaxInsertionLossDb;
    if (settings.Series.Any()) {
        built = SnapToStandardValues(computed, settings.Series);
        const InBandFigures standard = AnalyseInBand(built, lossless, band);
        analysis.WorstReturnLossDb.Standard = standard.WorstReturnLossDb;
        analysis.MaxInsertionLossDb.Standard = standard.MaxInsertionLossDb;
    }
    const Network snapped = built;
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
    const Network plain = built;
    if (settings.Parts.Any()) {
        analysis.Parasitics = AnalyseParasitics(computed, built, settings.Series, settings.Q, settings.Parts, band);
        if (const std::optional<Recentring>& r = analysis.Parasitics->Recentred) {
            for (std::size_t i = 0; i < built.Branches.size(); ++i) built.Branches[i].Value = r->Elements[i].Part.Value;
        }
    }

    for (std::size_t i = 0; i < computed.Branches.size(); ++i) {
        const Branch& b = computed.Branches[i];
        BuiltElement e;
        e.Position = i + 1;
        e.Kind = b.Kind;
        e.Placement = b.Placement;
        e.Value = b.Value;
        e.Series = settings.Series.For(b.Kind);
        if (e.Series) e.Standard = snapped.Branches[i].Value;
        if (analysis.Combination) e.Chosen = plain.Branches[i].Value;
        if (analysis.Parasitics && analysis.Parasitics->Recentred) {
            const PartChoice& part = analysis.Parasitics->Recentred->Elements[i].Part;
            e.Recentred = part.Value;
            e.RecentredCase = part.Case;
        }
        e.Built = built.Branches[i].Value;
        analysis.Elements.push_back(e);
    }

    MonteCarloSettings mc;
    mc.Tolerance = settings.Tolerance;
    mc.Q = settings.Q;
    mc.Samples = settings.Samples;
    mc.Seed = settings.Seed;
    mc.ReturnLossLimitDb = settings.ReturnLossLimitDb;
    if (analysis.Parasitics && !analysis.Parasitics->Problem) {
        // The parts built, with their parasitics: the re-centred ones where asked for.
        std::vector<PartChoice> parts = analysis.Parasitics->Parts;
        if (const std::optional<Recentring>& r = analysis.Parasitics->Recentred) {
            for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = r->Elements[i].Part;
        }
        const PartsBandEvaluator evaluator(built, parts, settings.Parts, settings.Q, band);
        const BandEvaluation evaluate = [&evaluator](std::span<const double> values) {
            return evaluator.Evaluate(values);
        };
        if (settings.Samples > 0) analysis.MonteCarlo = RunMonteCarlo(built, evaluate, mc, control);
        analysis.Sensitivity = ReturnLossSensitivities(built, evaluate);
        return analysis;
    }
    if (settings.Samples > 0) analysis.MonteCarlo = RunMonteCarlo(built, band, mc, control);
    analysis.Sensitivity = ReturnLossSensitivities(built, band, settings.Q);
    return analysis;
}

BuildSubject NetworkBuildSubject(const Network& network, BandTermination band) {
    // Port 2 faces the load, whose impedance the band gives at each
    // frequency; the ladder's LoadOhms only names a reference.
    Network ladder = network;
    ladder.LoadOhms = MatchLoadPortOhms;
    return {std::move(ladder), std::move(band), CountedFrom::Load};
}

DesignedBuild DesignedBuildOf(const DesignRequest& request, const DesignState& state) {
    return {state.LowerFreqMHz / units::MhzPerGhz, state.UpperFreqMHz / units::MhzPerGhz,
            AbsorbedLoadOf(request, state)};
}

BuildSubject DesignBuildSubject(const Network& listed, const DesignedBuild& design) {
    const std::optional<BuiltNetwork> built = NetworkToBuild(listed, design.Absorbed);
    if (!built) {
        return {listed, ResistiveBandTermination(listed.SourceOhms, listed.LoadOhms, design.F1GHz, design.F2GHz),
                CountedFrom::LowImpedanceEnd};
    }
    const LoadType load = design.Absorbed->Load;
    const double loadOhms = IsSeriesLoad(load) ? listed.SourceOhms : listed.LoadOhms;
    const double own = design.Absorbed->OwnValue;
    BandTermination band;
    band.SourceOhms = built->Network.SourceOhms;
    band.FrequenciesGHz = InBandFrequenciesGHz(design.F1GHz, design.F2GHz);
    for (double f : band.FrequenciesGHz) band.LoadOhms.push_back(ModelImpedance(load, loadOhms, own, f));
    return NetworkBuildSubject(built->Network, std::move(band));
}

BuildAnalysis AnalyseSubjectBuild(const BuildSubject& subject, const BuildSettings& settings,
                                  const RunControl& control) {
    BuildAnalysis analysis = AnalyseBuild(subject.Ladder, subject.Band, settings, control);
    analysis.Counting = subject.Counting;
    if (subject.Counting == CountedFrom::Load) {
        // The ladder runs from the source; the network, and what is ordered for it, from the load.
        const std::size_t n = analysis.Elements.size();
        std::reverse(analysis.Elements.begin(), analysis.Elements.end());
        for (BuiltElement& e : analysis.Elements) e.Position = n + 1 - e.Position;
        for (ElementSensitivity& s : analysis.Sensitivity) s.Position = n + 1 - s.Position;
        if (analysis.Parasitics) {
            std::reverse(analysis.Parasitics->Parts.begin(), analysis.Parasitics->Parts.end());
            if (std::optional<Recentring>& r = analysis.Parasitics->Recentred) {
                std::reverse(r->Elements.begin(), r->Elements.end());
                for (RecentredElement& e : r->Elements) e.Position = n + 1 - e.Position;
            }
        }
        std::sort(analysis.Sensitivity.begin(), analysis.Sensitivity.end(),
                  [](const ElementSensitivity& a, const ElementSensitivity& b) { return a.Position < b.Position; });
    }
    return analysis;
}

Network BuiltLadder(const BuildSubject& subject, const BuildAnalysis& analysis) {
    Network ladder = subject.Ladder;
    const std::size_t n = ladder.Branches.size();
    for (const BuiltElement& e : analysis.Elements) {
        if (e.Position < 1 || e.Position > n) continue;
        const std::size_t branch = subject.Counting == CountedFrom::Load ? n - e.Position : e.Position - 1;
        ladder.Branches[branch].Value = e.Built;
    }
    return ladder;
}

BuildAnalysis AnalyseDesignBuild(const Network& ladder, const DesignedBuild& design, const BuildSettings& settings,
                                 const RunControl& control) {
    return AnalyseSubjectBuild(DesignBuildSubject(ladder, design), settings, control);
}

}  // namespace zembro
