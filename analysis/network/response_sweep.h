#pragma once

// The sweep of the Response window: where it starts and stops, how many
// frequencies it holds and whether they are evenly spaced on a linear or a
// logarithmic frequency axis; and the figures of the listed ladder over such a
// sweep as CSV.

#include <span>
#include <string>
#include <vector>

#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro {

enum class FrequencyScale { Linear, Logarithmic };

struct SweepRange {
    double StartGHz = 0;
    double StopGHz = 1;
    int Points = 401;
    FrequencyScale Scale = FrequencyScale::Linear;

    bool operator==(const SweepRange&) const = default;
};

inline constexpr int FewestSweepPoints = 2;
inline constexpr int MostSweepPoints = 20001;

inline constexpr int DefaultSweepPoints = 401;

// The first sweep of a design, on a linear axis of DefaultSweepPoints: the
// sweep of the exports and zembro-batch (ResponseSweepGHz), from one bandwidth
// below F1 but not below a quarter of F1 to one bandwidth above F2.
SweepRange DefaultSweepRange(const DesignRequest& request, const DesignState& state);

// A sweep that can be run from any settings: the point count held within
// FewestSweepPoints..MostSweepPoints, start and stop not below 0 and in
// order, a stop above the start (an empty span widened by a thousandth of the
// stop, or to 1 GHz from 0), and on a logarithmic axis a start above 0: a
// thousandth of the stop where the start was 0. Settings that are not numbers
// give the sweep from 0 to 1 GHz.
SweepRange RunnableSweep(SweepRange sweep);

// The frequencies of a runnable sweep, GHz: the first exactly its start, the
// last exactly its stop, evenly spaced in frequency or in its logarithm.
std::vector<double> SweepFrequencies(const SweepRange& sweep);

}  // namespace zembro
