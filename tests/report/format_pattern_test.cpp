#include <gtest/gtest.h>

#include "report/format_pattern.h"

namespace zembro {
namespace {

TEST(FormatPattern, FollowsItsSixRules) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        // The report's own examples.
        {25, "###.##", "25."},
        {0.125, "###.##", ".13"},
        {0.5, "##.####", ".5"},
        {0.0625, "#0.###", "0.063"},
        {2, "#0.###", "2."},
        {0.5, "#0.###", "0.5"},
        {1.5, "##.###", "1.5"},
        // Whole numbers.
        {4, "##", "4"},
        {10, "##", "10"},
        {2.5, "##", "3"},
        {0, "##", "0"},
        // A zero integer part: "0" before the point only for a 0 placeholder.
        {0.5, "###.##", ".5"},
        {0.0004, "#0.###", "0."},
        {0.0004, "##.###", "."},
        {66.666666666666657, "###.##", "66.67"},
        // A large value is written in full, never truncated.
        {123456.7, "#0.####", "123456.7"},
        {1e20, "#0.####", "100000000000000000000."},
        // Carries through the point.
        {9.99996, "#0.####", "10."},
        {0.99995, "###.##", "1."},
        {99.9999, "##.###", "100."},
        // Negative values.
        {-1.25, "#0.###", "-1.25"},
        {-0.125, "###.##", "-.13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.expected);
    }
}

// The decimal text a user reads for a double is rounded, halves away from
// zero, whatever the binary value underneath: printf rounds these the other way.
TEST(FormatPattern, RoundsDecimalHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {0.125, "###.##", ".13"},     // exactly half in binary; printf gives 0.12
        {2.675, "#0.###", "2.675"},
        {2.675, "###.##", "2.68"},     // 2.67499999... in binary
        {1.0005, "#0.###", "1.001"},  // 1.000499999... in binary
        {0.00015, "#0.####", "0.0002"},
        {1.00005, "##.####", "1.0001"},
        {0.045, "###.##", ".05"},      // 0.04499999... in binary
        {-2.675, "###.##", "-2.68"},
        {0.12349, "#0.###", "0.123"},  // below the half stays down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.expected);
    }
}

}  // namespace
}  // namespace zembro
