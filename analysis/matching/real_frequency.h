#pragma once

// A matching network designed from the load's data itself, where no load
// model describes it: the real-frequency technique. The lossless ladder's
// reflection at its source port is h(p) / g(p) and its transmission
// f(p) / g(p), p the frequency normalised to the band's centre and f = p^k
// (k transmission zeros at DC, the rest at infinity, as the family puts
// them); g follows from h by g(p) g(-p) = h(p) h(-p) + f(p) f(-p). The
// coefficients of h are optimised for the least worst in-band reflection
// against the load, and Darlington's synthesis turns the result into a
// ladder of series and shunt L and C.
//
// The search: random h of every shape the family allows (a band-pass ladder
// of n elements every k from 1 to n - 1, since where the load's own
// reactance puts its zeros decides which split suits it) are screened by
// the worst reflection of their ladders; the best are optimised in h by
// NLopt's SLSQP on the epigraph form over up to 64 of the samples, with the
// slopes of the ladder's values by h through the Hurwitz factor and the
// synthesis, then in their element values within the limits (the synthesis
// fixes the elements at port 2 the less sharply the more elements a ladder
// has), and the best ladder met is the start.

#include <atomic>
#include <optional>
#include <span>
#include <vector>

#include "analysis/matching/element_limits.h"
#include "analysis/matching/ladder_family.h"
#include "core/network.h"
#include "io/touchstone_reader.h"

namespace zembro {

struct RealFrequencySettings {
    ElementLimits Limits;
    const std::atomic<bool>* Cancel = nullptr;
};

// A ladder of `elements` elements (1 to 12) of the family from the source
// (port 1, sourceOhms) to the load's terminals (port 2, LoadOhms =
// MatchLoadPortOhms), its values within the limits, as the start of the
// element refinement; nothing when no ladder of the family can be found.
std::optional<Network> RealFrequencyStart(std::span<const LoadSample> bandSamples, double sourceOhms,
                                          LadderFamily family, int elements,
                                          const RealFrequencySettings& settings = {});

// The same search with the work it took: Evaluations counts the reflection
// functions tried (each a Hurwitz factor, a synthesis and a walk over the
// search's samples).
struct RealFrequencySearch {
    std::optional<zembro::Network> Network;
    int Evaluations = 0;
};
RealFrequencySearch SearchRealFrequencyStart(std::span<const LoadSample> bandSamples, double sourceOhms,
                                             LadderFamily family, int elements,
                                             const RealFrequencySettings& settings = {});

}  // namespace zembro
