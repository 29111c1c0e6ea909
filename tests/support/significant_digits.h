#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace zembro::testing {

// The worked examples quote values to three significant digits: the computed
// value must round to the quoted one.
inline ::testing::AssertionResult RoundsTo3(double actual, double quoted) {
    char a[32];
    char q[32];
    std::snprintf(a, sizeof a, "%.2e", actual);
    std::snprintf(q, sizeof q, "%.2e", quoted);
    if (std::string(a) == q) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " does not round to " << quoted;
}

}  // namespace zembro::testing
