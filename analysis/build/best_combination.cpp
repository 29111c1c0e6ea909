#include "analysis/build/best_combination.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "analysis/build/band_evaluator.h"
#include "core/worst_figures.h"

namespace zembro {

namespace {

// One element's candidates: its nearest standard value first, then the other
// neighbour when there is one, and each one's factor for the band's unit
// immittances.
struct Candidates {
    double Value[2] = {0, 0};
    double Scale[2] = {0, 0};
    int Count = 1;
    std::size_t Stride = 0;  // its weight in the combination's index
};

// The search over every combination, frequency block by frequency block:
// from the load towards the source the ladder's branches are passed one at a
// time, and combinations that agree on the branches nearer the load share the
// waves there, so that each level of the tree is computed once per block.
class CombinationSearch {
public:
    CombinationSearch(const BandEvaluator& evaluator, const std::vector<Candidates>& candidates,
                      std::vector<double>& worst)
        : evaluator_(evaluator), candidates_(candidates), worst_(worst), waves_(candidates.size() + 1) {}

    void Run() {
        for (block_ = 0; block_ < evaluator_.BlockCount(); ++block_) {
            const double* load = evaluator_.Load(block_);
            BandWaves& start = waves_[0];
            for (std::size_t l = 0; l < BandWaves::Lanes; ++l) {
                start.Vr[l] = load[l];
                start.Vi[l] = load[BandWaves::Lanes + l];
                start.Ir[l] = 1;
                start.Ii[l] = 0;
            }
            Descend(0, 0);
        }
    }

private:
    // waves_[depth] holds the waves with the last `depth` branches passed.
    void Descend(std::size_t depth, std::size_t index) {
        const std::size_t n = candidates_.size();
        if (depth == n) {
            Leaf(waves_[depth], index);
            return;
        }
        const std::size_t branch = n - 1 - depth;
        const Candidates& c = candidates_[branch];
        const double* unit = evaluator_.UnitImmittance(block_, branch);
        for (int choice = 0; choice < c.Count; ++choice) {
            if (evaluator_.IsSeries(branch)) {
                StepThroughSeries(waves_[depth], waves_[depth + 1], c.Scale[choice], unit);
            } else {
                StepThroughShunt(waves_[depth], waves_[depth + 1], c.Scale[choice], unit);
            }
            Descend(depth + 1, index + static_cast<std::size_t>(choice) * c.Stride);
        }
    }

    // At the source: the reflection |V - Rs I|^2 / |V + Rs I|^2 of each lane,
    // the block's largest kept for the combination.
    void Leaf(const BandWaves& w, std::size_t index) {
        const double rs = evaluator_.SourceOhms();
        alignas(64) double ratio[BandWaves::Lanes];
        for (std::size_t l = 0; l < BandWaves::Lanes; ++l) {
            const double er = w.Vr[l] + rs * w.Ir[l];
            const double ei = w.Vi[l] + rs * w.Ii[l];
            const double rr = w.Vr[l] - rs * w.Ir[l];
            const double ri = w.Vi[l] - rs * w.Ii[l];
            ratio[l] = (rr * rr + ri * ri) / (er * er + ei * ei);
        }
        double largest = worst_[index];
        for (double r : ratio) largest = WorseLarger(largest, r);
        worst_[index] = largest;
    }

    const BandEvaluator& evaluator_;
    const std::vector<Candidates>& candidates_;
    std::vector<double>& worst_;
    std::vector<BandWaves> waves_;
    std::size_t block_ = 0;
};

}  // namespace

std::optional<BestCombination> FindBestCombination(const Network& computed, const SeriesPerKind& series,
                                                   const BandTermination& band) {
    if (std::min(band.FrequenciesGHz.size(), band.LoadOhms.size()) == 0) return std::nullopt;
    const BandEvaluator evaluator(computed, QualityFactors{}, band);
    const std::size_t n = computed.Branches.size();
    std::vector<Candidates> candidates(n);
    std::size_t combinations = 1;
    std::size_t choosing = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Branch& b = computed.Branches[i];
        Candidates& c = candidates[i];
        c.Value[0] = b.Value;
        if (const std::optional<ESeries> s = series.For(b.Kind)) {
            const StandardNeighbours neighbours = NeighbouringStandardValues(b.Value, *s);
            c.Value[0] = NearestStandardValue(b.Value, *s);
            if (neighbours.Lower != neighbours.Upper) {
                c.Value[1] = c.Value[0] == neighbours.Lower ? neighbours.Upper : neighbours.Lower;
                c.Count = 2;
                if (++choosing > MostCombinationElements) return std::nullopt;
            }
        }
        c.Stride = combinations;
        combinations *= static_cast<std::size_t>(c.Count);
        for (int k = 0; k < c.Count; ++k) c.Scale[k] = evaluator.Scale(i, c.Value[k]);
    }

    std::vector<double> worst(combinations, 0);
    if (evaluator.BlocksInBand()) {
        std::fill(worst.begin(), worst.end(), 1.0);  // DC in the band, blocked by every combination
    } else {
        CombinationSearch(evaluator, candidates, worst).Run();
    }

    // The smallest worst reflection, a combination whose reflection is not
    // a number worse than any; of equals, the fewest elements off their
    // nearest standard value (the index's bits are the elements that take the
    // other neighbour), then the first.
    std::size_t best = 0;
    for (std::size_t index = 1; index < combinations; ++index) {
        if (std::isnan(worst[index])) continue;
        if (worst[index] < worst[best] || std::isnan(worst[best]) ||
            (worst[index] == worst[best] && std::popcount(index) < std::popcount(best))) {
            best = index;
        }
    }
    BestCombination result;
    result.Network = computed;
    for (std::size_t i = 0; i < n; ++i) {
        const Candidates& c = candidates[i];
        result.Network.Branches[i].Value = c.Value[(best / c.Stride) % static_cast<std::size_t>(c.Count)];
    }
    result.WorstReflection = std::sqrt(worst[best]);
    result.WorstReturnLossDb = -10 * std::log10(worst[best]);
    result.Combinations = combinations;
    return result;
}

}  // namespace zembro
