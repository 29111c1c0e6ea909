#pragma once

// A completed design's listed ladder as a circuit, with the band it was designed for.

#include <gtest/gtest.h>

#include "analysis/network/network_analysis.h"
#include "support/test_doubles.h"

namespace zembro::testing {

struct DesignedNetwork {
    zembro::Network Network;
    DesignState State;
    double F1GHz = 0;
    double F2GHz = 0;
};

inline DesignedNetwork DesignNetwork(const DesignRequest& request) {
    DesignRun run(request);
    EXPECT_EQ(run.Result.Outcome, Outcome::Completed);
    return {run.Result.Ladder, run.State,
            run.State.LowerFreqMHz / 1000, run.State.UpperFreqMHz / 1000};
}

}  // namespace zembro::testing
