#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/worst_figures.h"

namespace zembro {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A figure that is not a number is the worst of any pair, in either place;
// of two numbers the choice is std::max's and std::min's, the sign of a zero
// included, so that finite results stay as they were.
TEST(WorstFigures, ANotANumberIsWorseThanAnyNumberAndNumbersChooseAsBefore) {
    const double numbers[] = {0.0, -0.0, 1.0, -2.5, 1e308, -Inf, Inf};
    for (const double a : numbers) {
        EXPECT_TRUE(std::isnan(WorseLarger(a, NaN))) << a;
        EXPECT_TRUE(std::isnan(WorseLarger(NaN, a))) << a;
        EXPECT_TRUE(std::isnan(WorseSmaller(a, NaN))) << a;
        EXPECT_TRUE(std::isnan(WorseSmaller(NaN, a))) << a;
        for (const double b : numbers) {
            EXPECT_EQ(WorseLarger(a, b), std::max(a, b)) << a << " " << b;
            EXPECT_EQ(std::signbit(WorseLarger(a, b)), std::signbit(std::max(a, b))) << a << " " << b;
            EXPECT_EQ(WorseSmaller(a, b), std::min(a, b)) << a << " " << b;
            EXPECT_EQ(std::signbit(WorseSmaller(a, b)), std::signbit(std::min(a, b))) << a << " " << b;
        }
    }
    EXPECT_TRUE(std::isnan(WorseLarger(NaN, NaN)));
}

}  // namespace
}  // namespace zembro
