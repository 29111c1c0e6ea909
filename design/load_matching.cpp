#include "design/load_matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "analysis/matching/real_frequency.h"
#include "analysis/matching/refinement.h"
#include "core/units.h"
#include "core/worker_threads.h"

namespace zembro {

namespace {

// The values an added element starts from before its refinement: its
// reactance (series) or susceptance (shunt) at the band's centre relative to
// the source's resistance (or conductance), from a twentieth to twenty.
constexpr double ExtensionImmittances[] = {0.05, 0.2, 1, 5, 20};
// How many of the added elements, the best after their first refinement, are
// refined again from every trial value.
constexpr std::size_t ExtensionsWidened = 4;

struct Candidate {
    MatchRoute Route = MatchRoute::Extended;
    RefinedMatch Refined;
};

double WorstOf(const Candidate& c) { return c.Refined.Evaluation.GammaMax; }

// A smaller worst |Gamma| wins; a NaN never does.
bool Better(const Candidate& a, const std::optional<Candidate>& b) {
    return !b || WorstOf(a) < WorstOf(*b);
}

std::vector<LimitStanding> StandingOf(const Network& network, const ElementLimits& limits) {
    std::vector<LimitStanding> standing;
    for (const Branch& b : network.Branches) {
        // Within a part in a million of a limit, the value is at it.
        constexpr double AtLimit = 1e-6;
        standing.push_back(b.Value <= LeastValue(limits, b.Kind) * (1 + AtLimit)     ? LimitStanding::AtLeast
                           : b.Value >= LargestValue(limits, b.Kind) * (1 - AtLimit) ? LimitStanding::AtLargest
                                                                                     : LimitStanding::Inside);
    }
    return standing;
}

// The kinds of element a family puts in series and across: series L and
// shunt C in the quasi-lowpass ladder, series C and shunt L in the
// quasi-highpass one, either in the band-pass one.
std::vector<char> KindsFor(LadderFamily family, BranchPlacement placement) {
    const bool series = placement == BranchPlacement::Series;
    switch (family) {
        case LadderFamily::Lowpass: return {series ? 'L' : 'C'};
        case LadderFamily::Highpass: return {series ? 'C' : 'L'};
        case LadderFamily::Bandpass: return {'L', 'C'};
    }
    return {'L'};
}

// The element of a kind and placement whose reactance (series) or
// susceptance (shunt) at omega is x times the reference resistance (or its
// conductance), nH or pF, within the limits.
double ElementForImmittance(BranchPlacement placement, char kind, double x, double omega, double referenceOhms,
                            const ElementLimits& limits) {
    const bool series = placement == BranchPlacement::Series;
    double si = 0;
    if (kind == 'L') {
        // Series: omega L = x R. Shunt: 1 / (omega L) = x / R.
        si = series ? x * referenceOhms / omega : referenceOhms / (x * omega);
        si /= units::HenryPerNanohenry;
    } else {
        // Series: 1 / (omega C) = x R. Shunt: omega C = x / R.
        si = series ? 1 / (x * referenceOhms * omega) : x / (referenceOhms * omega);
        si /= units::FaradPerPicofarad;
    }
    return std::clamp(si, LeastValue(limits, kind), LargestValue(limits, kind));
}

struct SearchContext {
    // The samples the search works on: the band's, thinned where they are
    // denser than a refinement needs; Band is every one, which judges each
    // route's result.
    std::span<const LoadSample> Working;
    std::span<const LoadSample> Band;
    double SourceOhms = 0;
    const LoadMatchSettings* Settings = nullptr;
    double CentreOmega = 0;
    // The threads a route may share its extensions among.
    unsigned ThreadsPerRoute = 1;

    bool Cancelled() const { return Settings->Cancel && Settings->Cancel->load(std::memory_order_relaxed); }

    RefinementSettings Refinement() const {
        RefinementSettings r;
        r.Limits = Settings->Limits;
        r.Cancel = Settings->Cancel;
        return r;
    }
};

// Runs task(i) for every i below count on up to `threads` threads, the
// caller's among them.
template <class Task>
void ParallelFor(std::size_t count, unsigned threads, const Task& task) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i);
    };
    const std::size_t helpers = WorkerThreads(threads, count);
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < helpers; ++t) pool.emplace_back(work);
    work();
}

// The ladder with one element more: at each place along it (either end or
// between two branches), of each placement and each kind the family allows,
// where it does not merge with a neighbour of its own placement and kind.
// Each such element is first refined from the middle trial value; the
// ExtensionsWidened best of them again from every other trial value; the
// best of all is kept (the first of equals, whatever thread refined it).
std::optional<Candidate> Extend(const Network& smaller, LadderFamily family, const SearchContext& context,
                                int& evaluations) {
    struct Addition {
        std::size_t Place;
        BranchPlacement Placement;
        char Kind;
    };
    std::vector<Addition> additions;
    const std::size_t places = smaller.Branches.size() + 1;
    for (std::size_t place = 0; place < places; ++place) {
        for (const BranchPlacement placement : {BranchPlacement::Series, BranchPlacement::Shunt}) {
            for (const char kind : KindsFor(family, placement)) {
                auto merges = [&](std::size_t k) {
                    const Branch& b = smaller.Branches[k];
                    return b.Placement == placement && b.Kind == kind;
                };
                if ((place > 0 && merges(place - 1)) || (place < smaller.Branches.size() && merges(place))) continue;
                additions.push_back({place, placement, kind});
            }
        }
    }
    auto startOf = [&](const Addition& a, double x) {
        Network start = smaller;
        const Branch added{a.Placement, a.Kind,
                           ElementForImmittance(a.Placement, a.Kind, x, context.CentreOmega, context.SourceOhms,
                                                context.Settings->Limits)};
        start.Branches.insert(start.Branches.begin() + static_cast<std::ptrdiff_t>(a.Place), added);
        return start;
    };
    auto refineAll = [&](const std::vector<Network>& starts) {
        std::vector<std::optional<Candidate>> refined(starts.size());
        ParallelFor(starts.size(), context.ThreadsPerRoute, [&](std::size_t i) {
            if (context.Cancelled()) return;
            refined[i] = Candidate{MatchRoute::Extended, RefineMatch(starts[i], context.Working, context.Refinement())};
        });
        for (const std::optional<Candidate>& c : refined) {
            if (c) evaluations += c->Refined.Evaluations;
        }
        return refined;
    };
    constexpr std::size_t middle = std::size(ExtensionImmittances) / 2;
    std::vector<Network> firstStarts;
    for (const Addition& a : additions) firstStarts.push_back(startOf(a, ExtensionImmittances[middle]));
    std::vector<std::optional<Candidate>> first = refineAll(firstStarts);

    // The additions in the order of their first refinement, the best first.
    std::vector<std::size_t> order(additions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto worstOf = [&](std::size_t i) {
        return first[i] ? WorstOf(*first[i]) : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return worstOf(a) < worstOf(b); });
    std::vector<Network> secondStarts;
    for (std::size_t k = 0; k < order.size() && k < ExtensionsWidened; ++k) {
        for (std::size_t v = 0; v < std::size(ExtensionImmittances); ++v) {
            if (v != middle) secondStarts.push_back(startOf(additions[order[k]], ExtensionImmittances[v]));
        }
    }
    std::vector<std::optional<Candidate>> second = refineAll(secondStarts);

    std::optional<Candidate> best;
    for (std::vector<std::optional<Candidate>>* round : {&first, &second}) {
        for (std::optional<Candidate>& c : *round) {
            if (c && Better(*c, best)) best = std::move(c);
        }
    }
    return best;
}

// A route's own starts, which need no other route: the analytic ladders of
// its family and size and the real-frequency one, each refined; the best.
std::optional<Candidate> OwnStarts(RouteOutcome& route, std::span<const AnalyticStart> analyticStarts,
                                   const SearchContext& context) {
    std::optional<Candidate> best;
    for (const AnalyticStart& start : analyticStarts) {
        if (context.Cancelled()) break;
        if (start.Family != route.Family || std::ssize(start.Network.Branches) != route.Order) continue;
        Candidate c{MatchRoute::Analytic, RefineMatch(start.Network, context.Working, context.Refinement())};
        route.Evaluations += c.Refined.Evaluations;
        if (Better(c, best)) best = std::move(c);
    }
    if (!context.Cancelled()) {
        RealFrequencySettings rf;
        rf.Limits = context.Settings->Limits;
        rf.Cancel = context.Settings->Cancel;
        if (std::optional<Network> start =
                RealFrequencyStart(context.Working, context.SourceOhms, route.Family, route.Order, rf)) {
            Candidate c{MatchRoute::RealFrequency, RefineMatch(*start, context.Working, context.Refinement())};
            route.Evaluations += c.Refined.Evaluations;
            if (Better(c, best)) best = std::move(c);
        }
    }
    return best;
}

// The rest of a route once the smaller one is done: its ladder extended and
// refined, the best of all the route's.
void FinishRoute(RouteOutcome& route, std::optional<Candidate> best, const Network* smaller,
                 const SearchContext& context) {
    if (smaller && !context.Cancelled()) {
        if (std::optional<Candidate> c = Extend(*smaller, route.Family, context, route.Evaluations);
            c && Better(*c, best)) {
            best = std::move(c);
        }
    }
    if (!best) return;
    route.Route = best->Route;
    RefinedMatch& refined = best->Refined;
    route.Standing = refined.Standing.size() == refined.Network.Branches.size()
                         ? std::move(refined.Standing)
                         : StandingOf(refined.Network, context.Settings->Limits);
    route.Dropped = std::move(refined.Dropped);
    if (context.Working.size() != context.Band.size()) refined.Evaluation = EvaluateMatch(refined.Network, context.Band);
    route.Network = MatchedNetwork{std::move(refined.Network), std::move(refined.Evaluation)};
}

unsigned ThreadsOf(const LoadMatchSettings& settings) {
    return settings.Threads ? settings.Threads : AvailableCores();
}

SearchContext ContextOf(std::span<const LoadSample> working, std::span<const LoadSample> band, double sourceOhms,
                        const LoadMatchSettings& settings) {
    SearchContext context;
    context.Working = working;
    context.Band = band;
    context.SourceOhms = sourceOhms;
    context.Settings = &settings;
    // The band's geometric centre, where the added elements' trial values are set.
    context.CentreOmega = AngularFrequency(std::sqrt(band.front().FrequencyGHz * band.back().FrequencyGHz));
    if (!(context.CentreOmega > 0)) context.CentreOmega = AngularFrequency(band.back().FrequencyGHz / 2);
    context.ThreadsPerRoute = ThreadsOf(settings);
    return context;
}

std::optional<std::size_t> ChooseRoute(const std::vector<RouteOutcome>& routes, std::optional<double> targetDb) {
    auto worst = [&](std::size_t i) { return routes[i].Network->Evaluation.GammaMax; };
    auto elements = [&](std::size_t i) { return routes[i].Network->Network.Branches.size(); };
    std::optional<std::size_t> best, smallestMeeting;
    const double targetGamma = targetDb ? std::pow(10.0, -*targetDb / 20) : 0;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (!routes[i].Network || !std::isfinite(worst(i))) continue;
        if (!best || worst(i) < worst(*best)) best = i;
        if (targetDb && worst(i) <= targetGamma) {
            if (!smallestMeeting || elements(i) < elements(*smallestMeeting) ||
                (elements(i) == elements(*smallestMeeting) && worst(i) < worst(*smallestMeeting))) {
                smallestMeeting = i;
            }
        }
    }
    return smallestMeeting ? smallestMeeting : best;
}

}  // namespace

const char* MatchRouteName(MatchRoute route) {
    switch (route) {
        case MatchRoute::Analytic: return "analytic";
        case MatchRoute::RealFrequency: return "real-frequency";
        case MatchRoute::Extended: return "extended";
    }
    return "analytic";
}

LadderFamily LadderFamilyOfModel(LoadType model) {
    return FamilyOfModel(model) == Topology::QuasiLowpass ? LadderFamily::Lowpass : LadderFamily::Highpass;
}

std::vector<AnalyticStart> AnalyticStarts(const LoadFit& fit, const MeasuredLoadInputs& inputs, int largestOrder) {
    // The named model first, then every candidate; only the four absorbable
    // models have an analytic design.
    std::vector<LoadType> loads;
    auto take = [&](LoadModel model) {
        const std::optional<LoadType> load = AbsorbableLoad(model);
        if (load && std::find(loads.begin(), loads.end(), *load) == loads.end()) loads.push_back(*load);
    };
    if (inputs.Model) take(*inputs.Model);
    for (const LoadModelFit& f : fit.Models) {
        if (f.Standing == FitStanding::Candidate) take(f.Model);
    }
    std::vector<AnalyticStart> starts;
    SynthesisWorkspace workspace;
    for (const LoadType load : loads) {
        const LoadModelFit& f = fit.Of(load);
        if (!(f.ResistanceOhms > 0) || !(f.Element() > 0)) continue;
        for (int order = 2; order <= 10; order += 2) {
            if (order - 1 > largestOrder) break;
            MeasuredLoadInputs typed = inputs;
            typed.Order = order;
            const DesignResult result = Calculate(AbsorptionRequest(f, typed), workspace);
            if (!IsCompleted(result.Outcome)) continue;
            std::optional<BuiltNetwork> built = NetworkToBuild(result.Ladder, AbsorbedLoadOf(result.Request, result.State));
            if (!built || built->Network.Branches.empty() || std::ssize(built->Network.Branches) > largestOrder) continue;
            starts.push_back({LadderFamilyOfModel(load), std::move(built->Network)});
        }
    }
    return starts;
}

LoadMatch MatchLoad(std::span<const LoadSample> band, double sourceOhms, const LoadMatchSettings& settings,
                    std::span<const AnalyticStart> analyticStarts) {
    LoadMatch match;
    const int largest = std::clamp(settings.LargestOrder, 0, LargestRouteOrder);
    std::vector<LadderFamily> families;
    if (settings.Family) {
        families = {*settings.Family};
    } else {
        families.assign(std::begin(AllLadderFamilies), std::end(AllLadderFamilies));
    }
    for (const LadderFamily family : families) {
        for (int order = 1; order <= largest; ++order) {
            RouteOutcome route;
            route.Family = family;
            route.Order = order;
            match.Routes.push_back(std::move(route));
        }
    }
    if (match.Routes.empty() || band.empty()) return match;

    const std::vector<LoadSample> working = EvenlyChosenSamples(band, RefinementWorkingSamples);
    SearchContext context = ContextOf(working, band, sourceOhms, settings);
    // A route extends the one of its family with an element fewer; the
    // routes are taken smallest first, so that the one a route waits for has
    // always been taken before it.
    const std::size_t perFamily = static_cast<std::size_t>(largest);
    std::vector<std::size_t> sequence;
    for (std::size_t k = 0; k < perFamily; ++k) {
        for (std::size_t f = 0; f < families.size(); ++f) sequence.push_back(f * perFamily + k);
    }
    std::vector<std::promise<void>> finished(match.Routes.size());
    std::vector<std::shared_future<void>> done;
    for (std::promise<void>& p : finished) done.push_back(p.get_future().share());
    // The direct connection: the ladder of no element each family's first route extends.
    const Network direct{{}, sourceOhms, MatchLoadPortOhms};

    std::atomic<std::size_t> next{0};
    std::mutex progressMutex;
    std::size_t routesDone = 0;
    auto work = [&] {
        for (std::size_t taken; (taken = next.fetch_add(1)) < sequence.size();) {
            const std::size_t index = sequence[taken];
            RouteOutcome& route = match.Routes[index];
            try {
                // The route's own starts first, while the smaller route may still run.
                std::optional<Candidate> own;
                if (!context.Cancelled()) own = OwnStarts(route, analyticStarts, context);
                const Network* smaller = &direct;
                if (route.Order > 1) {
                    done[index - 1].wait();
                    const RouteOutcome& before = match.Routes[index - 1];
                    smaller = before.Network ? &before.Network->Network : nullptr;
                }
                FinishRoute(route, std::move(own), smaller, context);
            } catch (...) {
                // Out of memory or a thread that could not start: the route has no network.
                route.Network.reset();
            }
            finished[index].set_value();
            std::lock_guard lock(progressMutex);
            ++routesDone;
            if (settings.Progress) settings.Progress(routesDone, match.Routes.size());
        }
    };
    const unsigned threads = WorkerThreads(settings.Threads, match.Routes.size());
    // The routes of a family wait for each other, so each family's chain may
    // use its share of the threads for the extensions of its ladder.
    context.ThreadsPerRoute = std::max(1u, threads / static_cast<unsigned>(families.size()));
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
    }
    match.Cancelled = context.Cancelled();
    match.Chosen = ChooseRoute(match.Routes, settings.TargetReturnLossDb);
    return match;
}

RouteOutcome MatchOneRoute(std::span<const LoadSample> band, double sourceOhms, LadderFamily family, int order,
                           const LoadMatchSettings& settings, std::span<const AnalyticStart> analyticStarts,
                           const Network* smaller) {
    RouteOutcome route;
    route.Family = family;
    route.Order = order;
    if (band.empty() || order < 1 || order > LargestRouteOrder) return route;
    const std::vector<LoadSample> working = EvenlyChosenSamples(band, RefinementWorkingSamples);
    const SearchContext context = ContextOf(working, band, sourceOhms, settings);
    if (context.Cancelled()) return route;
    FinishRoute(route, OwnStarts(route, analyticStarts, context), smaller, context);
    return route;
}

std::vector<LoadSample> TypedLoadSamples(const DesignResult& result) {
    std::vector<LoadSample> samples;
    const LoadType model = result.Request.LoadType;
    const double resistance = IsSeriesLoad(model) ? result.Inputs.LowZOhms : result.Inputs.HighZOhms;
    const double f1 = result.Inputs.LowerFreqGHz, f2 = result.Inputs.UpperFreqGHz;
    for (int i = 0; i < TypedRefinementSamples; ++i) {
        const double f = f1 + (f2 - f1) * i / (TypedRefinementSamples - 1);
        samples.push_back({f, ModelImpedance(model, resistance, result.Inputs.LoadElement, f), 0});
    }
    return samples;
}

std::optional<TypedRefinement> RefineTypedDesign(const DesignResult& result, const ElementLimits& limits) {
    if (result.Mode != DesignMode::AutomaticAbsorption || !IsCompleted(result.Outcome)) return std::nullopt;
    std::optional<BuiltNetwork> built = NetworkToBuild(result.Ladder, AbsorbedLoadOf(result.Request, result.State));
    if (!built || built->Network.Branches.empty()) return std::nullopt;
    const std::vector<LoadSample> samples = TypedLoadSamples(result);
    const LadderFamily family = LadderFamilyOfModel(result.Request.LoadType);

    // The smaller even orders' designs of the same load start the routes of
    // fewer elements, so that the larger ladder extends the best of them.
    std::vector<AnalyticStart> starts{{family, built->Network}};
    SynthesisWorkspace workspace;
    for (int order = 2; order < result.Request.Order; order += 2) {
        DesignRequest smaller = result.Request;
        smaller.Order = order;
        const DesignResult design = Calculate(smaller, workspace);
        if (!IsCompleted(design.Outcome)) continue;
        if (std::optional<BuiltNetwork> b = NetworkToBuild(design.Ladder, AbsorbedLoadOf(design.Request, design.State));
            b && !b->Network.Branches.empty()) {
            starts.push_back({family, std::move(b->Network)});
        }
    }
    LoadMatchSettings settings;
    settings.Family = family;
    settings.LargestOrder = static_cast<int>(built->Network.Branches.size());
    settings.Limits = limits;
    LoadMatch match = MatchLoad(samples, built->Network.SourceOhms, settings, starts);
    TypedRefinement typed;
    typed.Analytic = MatchedNetwork{built->Network, EvaluateMatch(built->Network, samples)};
    RouteOutcome* chosen = match.Chosen ? &match.Routes[*match.Chosen] : nullptr;
    if (!chosen) {
        typed.Refined = typed.Analytic;
        typed.Standing = StandingOf(typed.Refined.Network, limits);
        return typed;
    }
    typed.Refined = std::move(*chosen->Network);
    typed.Standing = std::move(chosen->Standing);
    typed.Dropped = std::move(chosen->Dropped);
    return typed;
}

}  // namespace zembro
