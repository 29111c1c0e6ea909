#pragma once

// A measured load designed in one call, from a one-port file of the load
// sampled at evenly spaced frequencies, its report into a folder of its own.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/measured_design.h"
#include "support/load_data.h"
#include "support/test_doubles.h"

namespace zembro::testing {

struct MeasuredRun {
    TempDir Folder;
    MeasuredDesign Design;

    MeasuredRun(const std::function<Complex(double)>& load, const char* f1, const char* f2, int order, double from,
                double to, int points = 201, std::string source = "50", bool refine = true) {
        MeasuredDesignRequest request;
        request.Inputs.LowerFreqText = f1;
        request.Inputs.UpperFreqText = f2;
        request.Inputs.SourceText = std::move(source);
        request.Inputs.Order = order;
        request.Refine = refine;
        // The search over ladder families and sizes has tests of its own; here
        // it runs at its least extent beside the analytic design.
        request.Search.LargestOrder = 2;
        Design = DesignMeasuredLoad(OnePortFile(load, Frequencies(from, to, points)), "load.s1p", request,
                                    Folder.Path());
        EXPECT_TRUE(Design.Ok()) << Design.Error->Text();
    }
};

}  // namespace zembro::testing
