#include "analysis/matching/real_frequency.h"

namespace zembro {

std::optional<Network> RealFrequencyStart(std::span<const LoadSample>, double, LadderFamily, int,
                                          const RealFrequencySettings&) {
    return std::nullopt;
}

}  // namespace zembro
