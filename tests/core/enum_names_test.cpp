// The tables of the enums' names: every enumerator named once in every
// column, every name read back as its enumerator, and nothing else read as
// one.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/enum_names.h"

namespace zembro {
namespace {

// Each enumerator from 0 up to the last, by its underlying value, has a row;
// every column's names are distinct, not empty, and read back.
template <std::size_t Column, typename E, std::size_t Rows, std::size_t Columns>
void ExpectNamesEveryEnumeratorOnce(const EnumNames<E, Rows, Columns>& table, E last) {
    ASSERT_EQ(Rows, static_cast<std::size_t>(last) + 1) << "a row for every enumerator";
    std::set<std::string_view> seen;
    for (std::size_t k = 0; k < Rows; ++k) {
        const E value = static_cast<E>(k);
        const std::string_view text = ToText<Column>(table, value);
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(text.empty()) << "enumerator " << k;
        EXPECT_TRUE(seen.insert(text).second) << "a name given twice";
        EXPECT_EQ(FromText<Column>(table, text), value);
    }
    EXPECT_EQ(AllTexts<Column>(table).size(), Rows);
}

TEST(EnumNames, EveryTableNamesEveryEnumeratorOnceAndReadsItBack) {
    ExpectNamesEveryEnumeratorOnce<0>(TopologyNames, Topology::QuasiHighpass);
    ExpectNamesEveryEnumeratorOnce<0>(LoadTypeNames, LoadType::PRC);
    ExpectNamesEveryEnumeratorOnce<0>(OffsetUnitNames, OffsetUnit::Vswr);
    ExpectNamesEveryEnumeratorOnce<DesignModeEnumerator>(DesignModeNames, DesignMode::ManualPlacement);
    ExpectNamesEveryEnumeratorOnce<DesignModeOption>(DesignModeNames, DesignMode::ManualPlacement);
    ExpectNamesEveryEnumeratorOnce<0>(OutcomeNames, Outcome::SearchNotConverged);
}

// The names scripts and files hold: a changed one breaks every saved design
// and every script that reads the JSON.
TEST(EnumNames, NamesAreTheOnesFilesAndScriptsHold) {
    EXPECT_EQ(ToText(TopologyNames, Topology::QuasiHighpass), "highpass");
    EXPECT_EQ(ToText(LoadTypeNames, LoadType::PRL), "PRL");
    EXPECT_EQ(ToText(OffsetUnitNames, OffsetUnit::Decibel), "db");
    EXPECT_EQ(ToText<DesignModeOption>(DesignModeNames, DesignMode::AutomaticAbsorption), "auto");
    EXPECT_EQ(ToText<DesignModeEnumerator>(DesignModeNames, DesignMode::AutomaticAbsorption), "AutomaticAbsorption");
    EXPECT_EQ(OutcomeName(Outcome::TerminationsTooClose), "TerminationsTooClose");
    EXPECT_EQ(OutcomeName(static_cast<Outcome>(static_cast<int>(Outcome::SearchNotConverged) + 1)), "Unknown");
}

TEST(EnumNames, OnlyAnExactNameIsRead) {
    const struct {
        const char* Text;
    } cases[] = {{""}, {"srl"}, {"SRL "}, {" SRL"}, {"SR"}, {"SRLL"}, {"lowpass"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FromText(LoadTypeNames, c.Text), std::nullopt);
    }
    // A name of another column is not one of this column's.
    EXPECT_EQ(FromText<DesignModeOption>(DesignModeNames, "NoAbsorption"), std::nullopt);
    EXPECT_EQ(FromText<DesignModeEnumerator>(DesignModeNames, "none"), std::nullopt);
}

}  // namespace
}  // namespace zembro
