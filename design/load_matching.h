#pragma once

// Matching any load known at samples over a band: ladders of every family
// and of every number of elements up to the largest allowed, each started
// where a good start is known (the exact design for a load model that fits,
// the real-frequency ladder from the data, the next smaller ladder of its
// family with an element added) and refined against the data within the
// element limits; the best of them, or the smallest that meets a wanted
// return loss, is the one chosen.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "analysis/matching/element_limits.h"
#include "analysis/matching/ladder_family.h"
#include "analysis/measured/load_fit.h"
#include "analysis/measured/measured_match.h"
#include "core/network.h"
#include "design/calculate.h"
#include "io/touchstone_reader.h"

namespace zembro {

// Where a route's refined ladder started.
enum class MatchRoute {
    Analytic,       // the automatic absorption of a load model that fits the load
    RealFrequency,  // the real-frequency ladder designed from the data
    Extended,       // the refined ladder of one element fewer, an element added at one end
};

// The route's name as zembro-batch and the JSON spell it: "analytic",
// "real-frequency", "extended".
const char* MatchRouteName(MatchRoute route);

// The most elements a route's ladder may have.
inline constexpr int LargestRouteOrder = 12;

struct LoadMatchSettings {
    std::optional<LadderFamily> Family;  // nothing: all three families
    int LargestOrder = 10;               // elements, 1 to LargestRouteOrder
    ElementLimits Limits;
    // The wanted least return loss over the band, dB: the smallest ladder
    // that reaches it is chosen.
    std::optional<double> TargetReturnLossDb;
    unsigned Threads = 0;  // 0: every core
    // Set by the caller to stop early: routes not begun are left without a
    // network, those running keep the best they met.
    const std::atomic<bool>* Cancel = nullptr;
    // Called as each route is done, from the thread that did it: the routes
    // done so far and all routes.
    std::function<void(std::size_t done, std::size_t total)> Progress;
};

// One ladder of a family and a number of elements, refined.
struct RouteOutcome {
    LadderFamily Family = LadderFamily::Lowpass;
    int Order = 0;  // the elements it was started with
    MatchRoute Route = MatchRoute::Extended;
    // The refined ladder, source (port 1) to the load's terminals (port 2),
    // and what it does with the load; nothing when no start was found.
    std::optional<MatchedNetwork> Network;
    // Per branch of the network: a value at one of its limits.
    std::vector<LimitStanding> Standing;
    // Elements the refinement found idle and dropped.
    std::vector<Branch> Dropped;
    // The evaluations of the samples' reflections of all its refinements.
    int Evaluations = 0;
};

struct LoadMatch {
    // Family by family (lowpass, highpass, band-pass), each from 1 element
    // to the largest order.
    std::vector<RouteOutcome> Routes;
    // The route chosen: the least worst |Gamma|; with a target return loss,
    // the fewest elements that meet it (then the least worst |Gamma|), else
    // the least worst |Gamma|. Nothing when no route has a network.
    std::optional<std::size_t> Chosen;
    bool Cancelled = false;

    const RouteOutcome* ChosenRoute() const { return Chosen ? &Routes[*Chosen] : nullptr; }
};

// A ladder known before the search for a family, e.g. the network to build
// of an automatic absorption: from the source (port 1) to the load's
// terminals (port 2, LoadOhms = MatchLoadPortOhms). It starts the route of
// its family with as many elements as it has.
struct AnalyticStart {
    LadderFamily Family = LadderFamily::Lowpass;
    zembro::Network Network;
};

// The family of ladders that absorbs a load model.
LadderFamily LadderFamilyOfModel(LoadType model);

// The exact starts a load's fits give: for the named model (when it has a
// fit) and each candidate, the automatic absorption of every even order from
// 2 to 10 whose network to build has at most largestOrder elements, designed
// by Calculate (no report file) as if typed from inputs (band and source
// texts); those that are not completed give none.
std::vector<AnalyticStart> AnalyticStarts(const LoadFit& fit, const MeasuredLoadInputs& inputs, int largestOrder);

// The search over the band's samples for a source of sourceOhms: every
// family of the settings, every order from 1 to the largest, each route
// refined from its starts (the analytic ones of its family and size, the
// real-frequency ladder, the extended smaller route), the best kept. The
// routes run on a pool of threads; the result does not depend on how many.
LoadMatch MatchLoad(std::span<const LoadSample> band, double sourceOhms, const LoadMatchSettings& settings,
                    std::span<const AnalyticStart> analyticStarts = {});

// One route alone, as the search runs it: its starts (those of analyticStarts
// of its family and size, the real-frequency ladder, and the smaller ladder
// extended, when one is given) refined and the best kept, on up to
// settings.Threads threads (0: every core).
RouteOutcome MatchOneRoute(std::span<const LoadSample> band, double sourceOhms, LadderFamily family, int order,
                           const LoadMatchSettings& settings, std::span<const AnalyticStart> analyticStarts = {},
                           const Network* smaller = nullptr);

// The load a typed automatic absorption names (its model, its resistance
// the termination on its side and its element as typed) at
// TypedRefinementSamples frequencies evenly over the band.
inline constexpr int TypedRefinementSamples = 201;
std::vector<LoadSample> TypedLoadSamples(const DesignResult& result);

// A typed automatic absorption's network to build, evaluated against the
// typed load and refined against it within the limits; nothing when the
// design is not a completed automatic absorption.
struct TypedRefinement {
    MatchedNetwork Analytic;
    MatchedNetwork Refined;
    std::vector<LimitStanding> Standing;  // per branch of Refined
    std::vector<Branch> Dropped;
};
std::optional<TypedRefinement> RefineTypedDesign(const DesignResult& result, const ElementLimits& limits = {});

}  // namespace zembro
