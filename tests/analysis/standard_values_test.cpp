// Standard values: every value of the series' tables over several decades is
// its own standard value, the halfway points between neighbours (on a
// logarithmic scale) divide the values that go down from those that go up,
// and each kind of element takes its own series.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/build/standard_values.h"
#include "support/e_series_tables.h"

namespace zembro {
namespace {

using testing::E12Table;
using testing::E192Runs;
using testing::E24Table;
using testing::E48Runs;
using testing::E6Table;
using testing::E96Runs;
using testing::TableValue;
using testing::TableValues;

// From 1 fF or 1 pH to below 100 nF or 100 uH, in the listing's pF and nH.
constexpr int LowestDecade = -3;
constexpr int HighestDecade = 4;

// Either side of a halfway point on the logarithmic scale, far beyond rounding.
constexpr double Nudge = 1e-9;

// What a value between two neighbouring standard values a < b snaps to: a
// below their geometric mean, b above it; and its neighbours are a and b.
void ExpectHalfwayBetween(ESeries series, double a, double b) {
    SCOPED_TRACE(std::string(SeriesName(series)) + " between " + std::to_string(a) + " and " + std::to_string(b));
    const double halfway = std::sqrt(a * b);
    EXPECT_EQ(NearestStandardValue(halfway * (1 - Nudge), series), a);
    EXPECT_EQ(NearestStandardValue(halfway * (1 + Nudge), series), b);
    EXPECT_EQ(NearestStandardValue(a * (1 + Nudge), series), a);
    EXPECT_EQ(NearestStandardValue(b * (1 - Nudge), series), b);
    for (const double inside : {a * (1 + Nudge), halfway, b * (1 - Nudge)}) {
        EXPECT_EQ(NeighbouringStandardValues(inside, series), (StandardNeighbours{a, b})) << inside;
    }
}

struct WholeTable {
    ESeries Series;
    const std::vector<std::string>* Table;
};

// E6, E12 and E24 whole over eight decades: each value snaps to itself, is its
// own pair of neighbours, and between each value and the next (the next
// decade's 1.0 after the last) the halfway point divides them. Together these
// say the engine's series holds exactly the table's values, no more, no fewer.
TEST(StandardValues, EveryValueOfE6E12AndE24IsStandardAndHalfwayPointsDivideNeighbours) {
    for (const WholeTable& t : {WholeTable{ESeries::E6, &E6Table}, WholeTable{ESeries::E12, &E12Table},
                                WholeTable{ESeries::E24, &E24Table}}) {
        const std::vector<double> values = TableValues(*t.Table, LowestDecade, HighestDecade + 1);
        for (std::size_t i = 0; i + 1 < values.size(); ++i) {
            EXPECT_EQ(NearestStandardValue(values[i], t.Series), values[i]) << SeriesName(t.Series) << " " << values[i];
            EXPECT_EQ(NeighbouringStandardValues(values[i], t.Series), (StandardNeighbours{values[i], values[i]}));
            ExpectHalfwayBetween(t.Series, values[i], values[i + 1]);
        }
    }
}

struct Runs {
    ESeries Series;
    const std::vector<std::vector<std::string>>* Table;
};

// Runs of consecutive values of E48, E96 and E192 (among them E192's 9.20,
// which the rounded formula would make 9.19) in every decade.
TEST(StandardValues, RunsOfE48E96AndE192AreStandardAndHalfwayPointsDivideThem) {
    for (const Runs& r : {Runs{ESeries::E48, &E48Runs}, Runs{ESeries::E96, &E96Runs}, Runs{ESeries::E192, &E192Runs}}) {
        for (int e = LowestDecade; e <= HighestDecade; ++e) {
            for (const std::vector<std::string>& run : *r.Table) {
                for (std::size_t i = 0; i < run.size(); ++i) {
                    const double v = TableValue(run[i], e);
                    EXPECT_EQ(NearestStandardValue(v, r.Series), v) << SeriesName(r.Series) << " " << v;
                    if (i + 1 < run.size()) ExpectHalfwayBetween(r.Series, v, TableValue(run[i + 1], e));
                }
            }
        }
    }
}

// The series the tables name and the values that are no standard value: a
// value that is not positive and finite stays as it is.
TEST(StandardValues, SeriesAreNamedAndValuesWithoutNeighboursStay) {
    const struct {
        const char* Name;
        std::optional<ESeries> Series;
    } names[] = {{"E6", ESeries::E6},   {"e12", ESeries::E12}, {"E24", ESeries::E24}, {"E48", ESeries::E48},
                 {"E96", ESeries::E96}, {"e192", ESeries::E192}, {"E3", std::nullopt}, {"E1920", std::nullopt},
                 {"", std::nullopt},    {"12", std::nullopt},   {" E12", std::nullopt}};
    for (const auto& n : names) {
        EXPECT_EQ(SeriesNamed(n.Name), n.Series) << n.Name;
        if (n.Series) {
            EXPECT_EQ(SeriesNamed(SeriesName(*n.Series)), n.Series);
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : {0.0, -4.7, inf}) {
        EXPECT_EQ(NearestStandardValue(v, ESeries::E12), v);
        EXPECT_EQ(NeighbouringStandardValues(v, ESeries::E12), (StandardNeighbours{v, v}));
    }
    EXPECT_TRUE(std::isnan(NearestStandardValue(std::nan(""), ESeries::E12)));
}

// Each kind on its own series, and a kind without one keeps its values.
TEST(StandardValues, EachKindSnapsToItsOwnSeries) {
    const Network computed{{{BranchPlacement::Series, 'L', 0.833},
                                  {BranchPlacement::Shunt, 'C', 2.9083},
                                  {BranchPlacement::Series, 'L', 1.8177},
                                  {BranchPlacement::Shunt, 'C', 1.3328}},
                                 12.5,
                                 50};
    const struct {
        SeriesPerKind Series;
        double Expected[4];
    } cases[] = {
        {{ESeries::E12, ESeries::E24}, {0.82, 3.0, 1.8, 1.3}},
        {{ESeries::E6, ESeries::E6}, {1.0, 3.3, 2.2, 1.5}},
        {{ESeries::E96, std::nullopt}, {0.825, 2.9083, 1.82, 1.3328}},
        {{std::nullopt, ESeries::E192}, {0.833, 2.91, 1.8177, 1.33}},
        {{}, {0.833, 2.9083, 1.8177, 1.3328}},
    };
    for (const auto& c : cases) {
        const Network snapped = SnapToStandardValues(computed, c.Series);
        ASSERT_EQ(snapped.Branches.size(), 4u);
        EXPECT_EQ(snapped.SourceOhms, computed.SourceOhms);
        EXPECT_EQ(snapped.LoadOhms, computed.LoadOhms);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(snapped.Branches[i].Value, c.Expected[i]) << i;
            EXPECT_EQ(snapped.Branches[i].Kind, computed.Branches[i].Kind);
            EXPECT_EQ(snapped.Branches[i].Placement, computed.Branches[i].Placement);
        }
    }
}

}  // namespace
}  // namespace zembro
