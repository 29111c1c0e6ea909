// The best combination of standard values: the same choice as an exhaustive
// search written here (its own table of standard values, its own chain
// matrix, every combination of the two neighbours in turn), never worse than
// plain snapping, and the measured-load case of a complex load.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "analysis/build/best_combination.h"
#include "support/designed_network.h"
#include "support/e_series_tables.h"
#include "support/lossy_ladder.h"

namespace zembro {
namespace {

using Complex = std::complex<double>;
using testing::DesignNetwork;
using testing::Request;

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The test's standard values, from the tables written out in the test support.
const std::vector<std::string>& TableOf(ESeries s) {
    switch (s) {
        case ESeries::E6: return testing::E6Table;
        case ESeries::E12: return testing::E12Table;
        default: return testing::E24Table;
    }
}

// The largest |Gamma|^2 at port 1 of the lossless ladder over the band.
double WorstReflectionSq(const Network& n, const BandTermination& band) {
    return testing::WorstOver(n, Infinity, Infinity, band.SourceOhms, band.FrequenciesGHz, band.LoadOhms)
        .WorstReflectionSq;
}

struct Exhaustive {
    double BestWorstSq = Infinity;
    std::vector<std::vector<double>> Neighbours;  // per element, one or two values
    std::size_t Combinations = 1;
};

// Every combination of the neighbours from the test's tables, one by one.
Exhaustive SearchEveryCombination(const Network& computed, const SeriesPerKind& series,
                                  const BandTermination& band) {
    Exhaustive e;
    for (const Branch& b : computed.Branches) {
        const std::optional<ESeries> s = series.For(b.Kind);
        if (!s) {
            e.Neighbours.push_back({b.Value});
            continue;
        }
        const std::vector<double> rising = testing::TableValues(TableOf(*s), -4, 5);
        const testing::TableNeighbours n = testing::NeighboursIn(rising, b.Value);
        e.Neighbours.push_back(n.Lower == n.Upper ? std::vector<double>{n.Lower} : std::vector<double>{n.Lower, n.Upper});
        e.Combinations *= e.Neighbours.back().size();
    }
    for (std::size_t index = 0; index < e.Combinations; ++index) {
        Network candidate = computed;
        std::size_t rest = index;
        for (std::size_t i = 0; i < candidate.Branches.size(); ++i) {
            candidate.Branches[i].Value = e.Neighbours[i][rest % e.Neighbours[i].size()];
            rest /= e.Neighbours[i].size();
        }
        e.BestWorstSq = std::min(e.BestWorstSq, WorstReflectionSq(candidate, band));
    }
    return e;
}

// The engine's choice is a combination of neighbours and reflects, by the
// test's own analysis, no more than the best the exhaustive search finds;
// the worst reflection it reports is what its choice reflects.
void ExpectTheExhaustiveBest(const Network& computed, const SeriesPerKind& series, const BandTermination& band) {
    const std::optional<BestCombination> best = FindBestCombination(computed, series, band);
    ASSERT_TRUE(best.has_value());
    const Exhaustive e = SearchEveryCombination(computed, series, band);
    EXPECT_EQ(best->Combinations, e.Combinations);
    ASSERT_EQ(best->Network.Branches.size(), computed.Branches.size());
    for (std::size_t i = 0; i < computed.Branches.size(); ++i) {
        const std::vector<double>& n = e.Neighbours[i];
        EXPECT_TRUE(best->Network.Branches[i].Value == n.front() || best->Network.Branches[i].Value == n.back())
            << "element " << i + 1 << " is " << best->Network.Branches[i].Value;
    }
    const double chosen = WorstReflectionSq(best->Network, band);
    EXPECT_LE(chosen, e.BestWorstSq * (1 + 1e-12));
    EXPECT_NEAR(best->WorstReflection, std::sqrt(chosen), 1e-12);
    EXPECT_NEAR(best->WorstReturnLossDb, -10 * std::log10(chosen), 1e-9);
}

struct SearchCase {
    const char* Name;
    DesignRequest Design;
    SeriesPerKind Series;
};

// Orders 2 to 6 of both families, the series of each kind alike and
// different, one kind left as computed.
TEST(BestCombination, EqualsAnExhaustiveSearchOfEveryCombination) {
    const SearchCase cases[] = {
        {"lowpass N2 E12/E12", Request("2", "4", "50", "12.5", 2), {ESeries::E12, ESeries::E12}},
        {"lowpass N4 E12/E24", Request("2", "4", "50", "12.5", 4), {ESeries::E12, ESeries::E24}},
        {"lowpass N6 E6/E24", Request("1", "2", "50", "5", 6), {ESeries::E6, ESeries::E24}},
        {"highpass N4 E24/E6", Request("2", "6", "75", "20", 4, Topology::QuasiHighpass), {ESeries::E24, ESeries::E6}},
        {"highpass N6 E12 capacitors only", Request("1", "3", "50", "10", 6, Topology::QuasiHighpass),
         {std::nullopt, ESeries::E12}},
        {"lowpass N6 E24 inductors only", Request("0", "1.5", "50", "8", 6), {ESeries::E24, std::nullopt}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing::DesignedNetwork d = DesignNetwork(c.Design);
        ExpectTheExhaustiveBest(d.Network, c.Series, DesignBandTermination(d.Network, d.State));
    }
}

// Against a load that is not the design's termination, as a measured one:
// a complex impedance that changes over its own frequencies.
TEST(BestCombination, EqualsTheExhaustiveSearchAgainstAComplexLoad) {
    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    BandTermination measured;
    measured.SourceOhms = 12.5;
    for (int k = 0; k < 201; ++k) {
        const double f = 2 + 0.01 * k;
        measured.FrequenciesGHz.push_back(f);
        measured.LoadOhms.push_back({40 + 4 * f, 15 - 6 * f});
    }
    ExpectTheExhaustiveBest(d.Network, {ESeries::E12, ESeries::E12}, measured);
    ExpectTheExhaustiveBest(d.Network, {ESeries::E24, ESeries::E6}, measured);
}

// Plain snapping is one of the combinations: the best is never worse, at
// every order up to 2^10 combinations and in the finer series as well.
TEST(BestCombination, IsNeverWorseThanPlainSnapping) {
    const SeriesPerKind series[] = {{ESeries::E6, ESeries::E6},   {ESeries::E12, ESeries::E24},
                                    {ESeries::E24, ESeries::E12}, {ESeries::E48, ESeries::E96},
                                    {ESeries::E192, ESeries::E192}};
    for (const Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
        for (int order = 2; order <= 10; order += 2) {
            const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", order, topology));
            const BandTermination band = DesignBandTermination(d.Network, d.State);
            for (const SeriesPerKind& s : series) {
                SCOPED_TRACE("order " + std::to_string(order) + (topology == Topology::QuasiLowpass ? " lowpass " : " highpass ") +
                             std::string(SeriesName(*s.Inductors)) + "/" + std::string(SeriesName(*s.Capacitors)));
                const std::optional<BestCombination> best = FindBestCombination(d.Network, s, band);
                ASSERT_TRUE(best.has_value());
                EXPECT_EQ(best->Combinations, std::size_t{1} << order);
                const double snapped = WorstReflectionSq(SnapToStandardValues(d.Network, s), band);
                EXPECT_LE(WorstReflectionSq(best->Network, band), snapped * (1 + 1e-12));
            }
        }
    }
}

// A band frequency whose figures are not numbers leaves no combination a
// finite worst reflection: the search says so rather than choose one as if
// that frequency reflected nothing.
TEST(BestCombination, AFrequencyWithoutFiguresGivesNoFiniteWorst) {
    const testing::DesignedNetwork d = DesignNetwork(Request("2", "4", "50", "12.5", 4));
    BandTermination band = DesignBandTermination(d.Network, d.State);
    band.LoadOhms[300] = {std::nan(""), 0};
    const std::optional<BestCombination> best = FindBestCombination(d.Network, {ESeries::E12, ESeries::E24}, band);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(std::isnan(best->WorstReturnLossDb)) << best->WorstReturnLossDb;
    EXPECT_TRUE(std::isnan(best->WorstReflection)) << best->WorstReflection;
}

// A ladder of standard values has one combination, itself; more than ten
// elements with a choice are not searched; an empty band gives nothing.
TEST(BestCombination, StandardValuesStayAndTooManyChoicesAreRefused) {
    const Network standard{{{BranchPlacement::Series, 'L', 0.82},
                                  {BranchPlacement::Shunt, 'C', 3.3},
                                  {BranchPlacement::Series, 'L', 1.8},
                                  {BranchPlacement::Shunt, 'C', 1.2}},
                                 12.5,
                                 50};
    const BandTermination band = ResistiveBandTermination(12.5, 50, 2, 4);
    const std::optional<BestCombination> same = FindBestCombination(standard, {ESeries::E12, ESeries::E12}, band);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->Combinations, 1u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(same->Network.Branches[i].Value, standard.Branches[i].Value);

    Network thirteen;
    thirteen.SourceOhms = 12.5;
    thirteen.LoadOhms = 50;
    for (int i = 0; i < 13; ++i) {
        thirteen.Branches.push_back({i % 2 == 0 ? BranchPlacement::Series : BranchPlacement::Shunt,
                                     i % 2 == 0 ? 'L' : 'C', 1.234 + 0.1 * i});
    }
    EXPECT_FALSE(FindBestCombination(thirteen, {ESeries::E12, ESeries::E12}, band).has_value());
    // The same with one element a standard value: twelve choices, as the
    // largest measured-load ladder has, 4096 combinations.
    thirteen.Branches[4].Value = 1.5;
    const std::optional<BestCombination> twelve = FindBestCombination(thirteen, {ESeries::E12, ESeries::E12}, band);
    ASSERT_TRUE(twelve.has_value());
    EXPECT_EQ(twelve->Combinations, 4096u);
    EXPECT_FALSE(FindBestCombination(standard, {ESeries::E12, ESeries::E12}, BandTermination{12.5, {}, {}}));
}

}  // namespace
}  // namespace zembro
