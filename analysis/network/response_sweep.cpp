#include "analysis/network/response_sweep.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "analysis/network/network_analysis.h"
#include "core/units.h"

namespace zembro {

SweepRange DefaultSweepRange(const DesignRequest&, const DesignState& state) {
    // The exports' and zembro-batch's sweep, so that the window shows the
    // frequencies of the files it writes.
    const std::vector<double> ends = ResponseSweepGHz(state, 2);
    SweepRange sweep;
    sweep.StartGHz = ends.front();
    sweep.StopGHz = ends.back();
    sweep.Points = DefaultSweepPoints;
    return RunnableSweep(sweep);
}

SweepRange RunnableSweep(SweepRange sweep) {
    if (!std::isfinite(sweep.StartGHz) || !std::isfinite(sweep.StopGHz)) {
        sweep.StartGHz = 0;
        sweep.StopGHz = 1;
    }
    sweep.Points = std::clamp(sweep.Points, FewestSweepPoints, MostSweepPoints);
    sweep.StartGHz = std::max(sweep.StartGHz, 0.0);
    sweep.StopGHz = std::max(sweep.StopGHz, 0.0);
    if (sweep.StopGHz < sweep.StartGHz) std::swap(sweep.StartGHz, sweep.StopGHz);
    if (!(sweep.StopGHz > sweep.StartGHz)) sweep.StopGHz = sweep.StartGHz > 0 ? sweep.StartGHz * 1.001 : 1;
    if (sweep.Scale == FrequencyScale::Logarithmic && !(sweep.StartGHz > 0)) sweep.StartGHz = sweep.StopGHz / 1000;
    return sweep;
}

std::vector<double> SweepFrequencies(const SweepRange& settings) {
    const SweepRange sweep = RunnableSweep(settings);
    const auto count = static_cast<std::size_t>(sweep.Points);
    std::vector<double> f(count);
    const bool logarithmic = sweep.Scale == FrequencyScale::Logarithmic;
    const double ratio = logarithmic ? std::log(sweep.StopGHz / sweep.StartGHz) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        // Linear: the exports' own rounding, start + span i / (count - 1).
        f[i] = logarithmic ? sweep.StartGHz * std::exp(ratio * t)
                           : sweep.StartGHz + (sweep.StopGHz - sweep.StartGHz) * static_cast<double>(i) /
                                                  static_cast<double>(count - 1);
    }
    f.front() = sweep.StartGHz;
    f.back() = sweep.StopGHz;
    return f;
}


}  // namespace zembro
