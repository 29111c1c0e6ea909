// zembro-batch's run emitted: the exports written, the panel or one JSON
// object printed, the status and the problems told.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <nlohmann/json.hpp>

#include "analysis/build/standard_values.h"
#include "cli/batch_job.h"
#include "core/enum_names.h"
#include "core/units.h"
#include "synthesis/absorption_search.h"
#include "io/whole_file.h"

namespace zembro {

namespace {

using Json = nlohmann::ordered_json;

// A JSON number, or null where the figure has no finite value (an unbounded
// VSWR, a return loss of a perfect match).
Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json Optional(const std::optional<double>& value) { return value ? Number(*value) : Json(nullptr); }

std::string_view ConnectionName(BranchPlacement placement) { return ToText(BranchPlacementNames, placement); }

const char* UnitOf(char kind) { return kind == 'L' ? "nH" : "pF"; }

// A figure for a line of text: six significant digits, "-" where none is finite.
std::string Short(double value) {
    if (!std::isfinite(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value + 0.0);  // a zero without its sign
    return text;
}

// A branch as the networks list it.
Json BranchJson(const Branch& b) {
    return {{"kind", std::string(1, b.Kind)},
            {"connection", ConnectionName(b.Placement)},
            {"value", Number(b.Value)},
            {"unit", UnitOf(b.Kind)}};
}

std::string Dump(const Json& doc) {
    // Texts are taken as typed, in any encoding: bytes that are not UTF-8
    // show as the replacement character rather than ending the program.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// --- the design

// The derived state; "LoadQ" is the automatic search's target where a search
// ran (searched), the requested load's Q otherwise.
Json StateJson(const DesignState& s, bool searched) {
    Json zeroSide = Json::array();
    for (int side : s.ZeroSide) zeroSide.push_back(side);
    return {{"Pi", Pi},
            {"LowerFreqMHz", s.LowerFreqMHz},
            {"UpperFreqMHz", s.UpperFreqMHz},
            {"CenterFreqMHz", s.CenterFreqMHz},
            {"FracBandwidth", s.FracBandwidth},
            {"LowerEdgeNorm", s.LowerEdgeNorm},
            {"UpperEdgeNorm", s.UpperEdgeNorm},
            {"HalfSpanSq", s.HalfSpanSq},
            {"MidNorm", s.MidNorm},
            {"HalfOrder", s.HalfOrder},
            {"ImpedanceRatio", s.ImpedanceRatio},
            {"StopbandLossDb", s.StopbandLossDb},
            {"RippleLossDb", s.RippleLossDb},
            {"RippleVswr", s.RippleVswr},
            {"EpsilonSq", s.EpsilonSq},
            {"OffsetFactor", s.OffsetFactor},
            {"PoleParam", s.PoleParam},
            {"ZeroParam", s.ZeroParam},
            {"AbsorbL", s.AbsorbL},
            {"AbsorbC", s.AbsorbC},
            {"LoadQ", searched ? AbsorptionTargetQ(s) : s.RequestedLoadQ},
            {"AbsorbSign", s.AbsorbSign},
            {"ZeroSide", zeroSide}};
}

// The options of the design as read, the offset text as Calculate corrected it.
Json InputsJson(const BatchJob& o, const DesignRequest& r) {
    return {{"f1", r.LowerFreqText},   {"f2", r.UpperFreqText},  {"zhigh", r.HighZText},
            {"zlow", r.LowZText},      {"order", r.Order},       {"topology", o.Topology},
            {"mode", o.Mode},          {"load", o.LoadName},     {"element", r.LoadElementText},
            {"offset", r.OffsetText},  {"offset_unit", o.OffsetUnit}, {"right", o.Right},
            {"dir", o.Directory}};
}

// The gain-bandwidth limit of the automatic mode: the bound for the load and
// the design's own largest in-band reflection (null unless completed); after
// DesiredQTooLarge also the largest Q the order can absorb and the smallest
// order that would absorb the load (null when none up to 10 does).
Json LimitJson(const DesignFigures& figures) {
    Json limit = {{"gamma_bound", nullptr}, {"vswr_bound", nullptr},
                  {"gamma_design", nullptr}, {"vswr_design", nullptr}};
    if (const std::optional<AbsorptionLimit>& l = figures.Limit) {
        limit["gamma_bound"] = l->Bound.Gamma;
        limit["vswr_bound"] = l->Bound.Vswr;
        if (l->Design) {
            limit["gamma_design"] = l->Design->Gamma;
            limit["vswr_design"] = l->Design->Vswr;
        }
    }
    if (const std::optional<QTooLargeAdvice>& advice = figures.Advice) {
        limit["largest_absorbable_q"] = advice->LargestLoadQ ? Json(*advice->LargestLoadQ) : nullptr;
        limit["smallest_order"] = advice->SmallestOrder ? Json(*advice->SmallestOrder) : nullptr;
    }
    return limit;
}

Json SearchJson(const SearchRecord& search) {
    Json cycles = Json::array();
    for (int c = 0; c < search.CycleCount; ++c) {
        const SearchCycle& cycle = search.Cycles[static_cast<std::size_t>(c)];
        cycles.push_back({{"base_offset", cycle.BaseOffset},
                          {"q_at_base", cycle.QAtBase},
                          {"q_at_perturbed", cycle.QAtPerturbed}});
    }
    return {{"cycles", cycles}, {"passes", search.PassCount}};
}

// The keys of a run of Calculate, as the windows' design gives them: mode,
// outcome, status, panel, report, the derived state, the normalised and the
// listed elements, the automatic search and the gain-bandwidth limit.
void AddDesign(Json& doc, const DesignState& state, const SynthesisWorkspace& ws, const DesignResult& result,
               const TextReportView& view, const std::filesystem::path& reportFile, const DesignFigures& figures) {
    Json elementValues = Json::array();
    for (int k = 0; k <= 2 * state.HalfOrder + 1; ++k) elementValues.push_back(ws.ElementValues[k]);
    Json elements = Json::array();
    for (const Branch& e : figures.Elements) {
        elements.push_back({{"kind", std::string(1, e.Kind)}, {"value", e.Value}});
    }
    doc["mode"] = ToText<DesignModeEnumerator>(DesignModeNames, result.Mode);
    doc["outcome"] = OutcomeName(result.Outcome);
    doc["status"] = view.Status;
    doc["panel"] = view.Panel;
    doc["report_file"] = reportFile.string();
    doc["report_written"] = result.ReportWritten;
    doc["state"] = StateJson(state, ws.Search.PassCount > 0);
    doc["element_values"] = elementValues;
    doc["elements"] = elements;
    const bool automatic = result.Mode == DesignMode::AutomaticAbsorption;
    if (automatic && ws.Search.CycleCount > 0) doc["search"] = SearchJson(ws.Search);
    if (automatic) doc["limit"] = LimitJson(figures);
}

// The keys of a design where no analytic design ran: a load no model suits.
void AddNoDesign(Json& doc) {
    doc["mode"] = nullptr;
    doc["outcome"] = nullptr;
    doc["status"] = "";
    doc["panel"] = Json::array();
    doc["report_file"] = nullptr;
    doc["report_written"] = false;
    doc["state"] = nullptr;
    doc["element_values"] = Json::array();
    doc["elements"] = Json::array();
    doc["limit"] = nullptr;
}

// --- a measured load

Json LimitsJson(const ElementLimits& l) {
    return {{"min_l_nh", l.MinNh}, {"max_l_nh", l.MaxNh}, {"min_c_pf", l.MinPf}, {"max_c_pf", l.MaxPf}};
}

Json MeasuredInputsJson(const BatchJob& o) {
    const DesignRequest& request = o.Request;
    return {{"load_file", *o.LoadFile}, {"load_port", o.LoadPort}, {"f1", request.LowerFreqText},
            {"f2", request.UpperFreqText}, {"zsource", o.SourceText}, {"order", request.Order},
            {"load_model", o.LoadModel ? Json(*o.LoadModel) : nullptr},
            {"refine", !o.NoRefine}, {"family", o.Family}, {"rl_target_db", Optional(o.TargetReturnLossDb)},
            {"limits", LimitsJson(o.Limits)}, {"dir", o.Directory}};
}

// One model's fit: its R, its elements (element and element_unit the one of
// an absorbable model, null for an R-L-C one; l_nh and c_pf null where the
// model has none), its fit error and standing.
Json FitJson(const LoadModelFit& fit) {
    const bool single = AbsorbableLoad(fit.Model).has_value();
    return {{"model", LoadModelName(fit.Model)},
            {"r_ohm", Number(fit.ResistanceOhms)},
            {"element", single ? Number(fit.Element()) : Json(nullptr)},
            {"element_unit", single ? Json(HasInductance(fit.Model) ? "nH" : "pF") : Json(nullptr)},
            {"l_nh", HasInductance(fit.Model) ? Number(fit.InductanceNh) : Json(nullptr)},
            {"c_pf", HasCapacitance(fit.Model) ? Number(fit.CapacitancePf) : Json(nullptr)},
            {"fit_error", Number(fit.FitError)},
            {"standing", FitStandingName(fit.Standing)}};
}

// The file, its in-band samples, the model designed for, every model that
// could have been (the candidates, in the order SRL, SRC, PRL, PRC) and
// every model's fit, whatever its standing (fits, in the order SRL, SRC, PRL,
// PRC, SRLC, PRLC).
Json MeasuredLoadJson(const MeasuredDesign& d, const std::string& file) {
    Json load = {{"file", file},
                 {"port", d.Load.Port},
                 {"points_in_band", d.BandSamples.size()},
                 {"source_ohm", d.SourceOhms}};
    const Json model = FitJson(d.Fit.Of(d.Model));
    for (const auto& [key, value] : model.items()) load[key] = value;
    Json candidates = Json::array();
    Json fits = Json::array();
    for (const LoadModelFit& fit : d.Fit.Models) {
        if (fit.Standing == FitStanding::Candidate) candidates.push_back(FitJson(fit));
        fits.push_back(FitJson(fit));
    }
    load["candidates"] = candidates;
    load["fits"] = fits;
    return load;
}

// Whether a model's bound says anything of the data: its fit error within
// MeaningfulFitError.
bool BoundsTheData(const LoadModelFit& fit) { return fit.FitError <= MeaningfulFitError; }

// The limit of a measured design is the bound of the fitted model: the
// model, its fit error, and whether the model is near enough the data for
// its bound to be one of the data's.
void AddModelOfLimit(Json& limit, const LoadModelFit& fit) {
    limit["model"] = LoadModelName(fit.Model);
    limit["fit_error"] = Number(fit.FitError);
    limit["bounds_data"] = BoundsTheData(fit);
}

// The text's line of the bound: the fitted model's, with its fit error, and
// no bound for the data where the model does not describe it.
void PrintModelBound(std::ostream& out, const LoadModelFit& fit, const std::optional<AbsorptionLimit>& limit) {
    if (!limit) return;
    out << "Bode-Fano bound of the fitted " << LoadModelName(fit.Model) << " model (fit error "
        << Short(fit.FitError) << "): |Gamma| >= " << Short(limit->Bound.Gamma) << ", VSWR >= "
        << Short(limit->Bound.Vswr);
    if (!BoundsTheData(fit)) out << "; the model does not describe the load: no bound for the data";
    out << "\n";
}

// A network and its figures against the measured load; null when there is none.
Json MatchedJson(const std::optional<MatchedNetwork>& matched) {
    if (!matched) return nullptr;
    Json network = Json::array();
    for (std::size_t i = 0; i < matched->Network.Branches.size(); ++i) {
        network.push_back(BranchJson(BranchFromLoad(matched->Network, i)));
    }
    const MatchEvaluation& e = matched->Evaluation;
    return {{"gamma_max", Number(e.GammaMax)},
            {"vswr_max", Number(e.VswrMax)},
            {"return_loss_db_min", Number(e.ReturnLossDbMin)},
            {"worst_frequency_ghz", Number(e.WorstFrequencyGHz)},
            {"network", network}};
}

// A refined network with the elements that stand at a limit (their position
// from the load, the limit "least" or "largest") and those dropped.
Json RefinedJson(const std::optional<MatchedNetwork>& matched, std::span<const LimitStanding> standing,
                 std::span<const Branch> dropped) {
    Json refined = MatchedJson(matched);
    if (refined.is_null()) return refined;
    Json atLimit = Json::array();
    const std::size_t n = matched->Network.Branches.size();
    for (std::size_t i = 0; i < n && standing.size() == n; ++i) {
        const LimitStanding s = standing[n - 1 - i];
        if (s == LimitStanding::Inside) continue;
        Json element = BranchJson(BranchFromLoad(matched->Network, i));
        element["position"] = i + 1;
        element["limit"] = s == LimitStanding::AtLeast ? "least" : "largest";
        atLimit.push_back(element);
    }
    Json droppedJson = Json::array();
    for (const Branch& b : dropped) droppedJson.push_back(BranchJson(b));
    refined["at_limit"] = atLimit;
    refined["dropped"] = droppedJson;
    return refined;
}

// Every route of the search: its family, its elements as started and those
// of its network (fewer where it grew from a smaller network), where it started, its worst |Gamma| and its network from the load (null and empty
// where no start was found).
Json RoutesJson(const LoadMatch& match) {
    Json routes = Json::array();
    for (const RouteOutcome& r : match.Routes) {
        Json network = Json::array();
        if (r.Network) {
            for (std::size_t i = 0; i < r.Network->Network.Branches.size(); ++i) {
                network.push_back(BranchJson(BranchFromLoad(r.Network->Network, i)));
            }
        }
        routes.push_back({{"family", LadderFamilyName(r.Family)},
                          {"order", r.Order},
                          {"elements", r.Network ? Json(r.Network->Network.Branches.size()) : Json(nullptr)},
                          {"route", MatchRouteName(r.Route)},
                          {"gamma_max", r.Network ? Number(r.Network->Evaluation.GammaMax) : Json(nullptr)},
                          {"network", network}});
    }
    return routes;
}

void PrintMatched(std::ostream& out, const char* name, const std::optional<MatchedNetwork>& matched) {
    if (!matched) return;
    const MatchEvaluation& e = matched->Evaluation;
    out << name << " network, from the load: |Gamma| max " << Short(e.GammaMax) << ", VSWR " << Short(e.VswrMax)
        << ", return loss " << Short(e.ReturnLossDbMin) << " dB at " << Short(e.WorstFrequencyGHz) << " GHz\n";
    for (std::size_t i = 0; i < matched->Network.Branches.size(); ++i) {
        const Branch& b = BranchFromLoad(matched->Network, i);
        out << "  " << i + 1 << " " << ConnectionName(b.Placement) << " " << b.Kind << "=" << Short(b.Value) << " "
            << UnitOf(b.Kind) << "\n";
    }
}

// The elements of a refined network at a limit and those dropped, in words:
// "C3 0.05 pF sits at its least value", named by kind and position from the load.
void PrintStanding(std::ostream& out, const MatchedNetwork& matched, std::span<const LimitStanding> standing,
                   std::span<const Branch> dropped) {
    const std::size_t n = matched.Network.Branches.size();
    for (std::size_t i = 0; i < n && standing.size() == n; ++i) {
        const LimitStanding s = standing[n - 1 - i];
        if (s == LimitStanding::Inside) continue;
        const Branch& b = BranchFromLoad(matched.Network, i);
        out << "  " << b.Kind << i + 1 << " " << Short(b.Value) << " " << UnitOf(b.Kind) << " sits at its "
            << (s == LimitStanding::AtLeast ? "least" : "largest") << " value\n";
    }
    for (const Branch& b : dropped) {
        out << "  a " << ConnectionName(b.Placement) << " " << b.Kind << " of " << Short(b.Value) << " "
            << UnitOf(b.Kind) << " was dropped: it no longer mattered\n";
    }
}

// The routes as a table, one row per number of elements, one column per
// family, each cell its worst |Gamma|, and the route chosen.
void PrintRoutes(std::ostream& out, const LoadMatch& match) {
    if (match.Routes.empty()) return;
    std::vector<LadderFamily> families;
    int largest = 0;
    for (const RouteOutcome& r : match.Routes) {
        if (std::find(families.begin(), families.end(), r.Family) == families.end()) families.push_back(r.Family);
        largest = std::max(largest, r.Order);
    }
    // A route of N elements starts with N; it may end with fewer (a smaller
    // route's network grown by one, or an element the refinement dropped):
    // such a cell says how many its network has.
    out << "Routes, worst |Gamma| by the most elements and family (in brackets: the elements of a smaller "
           "network):\n  elements";
    for (const LadderFamily f : families) out << "  " << LadderFamilyName(f);
    out << "\n";
    for (int order = 1; order <= largest; ++order) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "  %8d", order);
        out << cell;
        for (const LadderFamily f : families) {
            const auto r = std::find_if(match.Routes.begin(), match.Routes.end(),
                                        [&](const RouteOutcome& o) { return o.Family == f && o.Order == order; });
            std::string shown = "-";
            if (r != match.Routes.end() && r->Network) {
                shown = Short(r->Network->Evaluation.GammaMax);
                const std::size_t elements = r->Network->Network.Branches.size();
                if (std::cmp_less(elements, order)) shown += " (" + std::to_string(elements) + ")";
            }
            std::snprintf(cell, sizeof cell, "  %*s", static_cast<int>(std::strlen(LadderFamilyName(f))), shown.c_str());
            out << cell;
        }
        out << "\n";
    }
    if (const RouteOutcome* chosen = match.ChosenRoute()) {
        out << "Chosen: " << LadderFamilyName(chosen->Family) << ", " << chosen->Network->Network.Branches.size()
            << " elements, from the " << MatchRouteName(chosen->Route) << " start\n";
    }
    if (match.Cancelled) out << "The search was stopped before its end\n";
}

void PrintMeasured(std::ostream& out, const MeasuredDesign& d, const std::string& file) {
    const LoadModelFit& fit = d.Fit.Of(d.Model);
    out << "Measured load " << file << ", port " << d.Load.Port << ": " << d.BandSamples.size()
        << " frequencies in the band\n";
    if (d.ModelFits) {
        out << "Fitted " << LoadModelName(fit.Model) << ": R=" << Short(fit.ResistanceOhms) << " ohm, "
            << (HasInductance(fit.Model) ? "L=" : "C=") << Short(fit.Element()) << " "
            << (HasInductance(fit.Model) ? "nH" : "pF") << ", fit error " << Short(fit.FitError) << "\n";
    } else {
        out << "No load model suits the load: it is matched from its data alone\n";
    }
    PrintMatched(out, "Analytic", d.Match.Analytic);
    if (d.ModelFits) PrintModelBound(out, fit, d.Match.Limit);
    PrintRoutes(out, d.Routes);
    PrintMatched(out, "Refined", d.Match.Chosen);
    if (const RouteOutcome* chosen = d.Routes.ChosenRoute()) {
        PrintStanding(out, *chosen->Network, chosen->Standing, chosen->Dropped);
    }
}

// A typed automatic absorption's network to build against the typed load, and refined.
void PrintTyped(std::ostream& out, const TypedRefinement& typed) {
    PrintMatched(out, "Analytic", typed.Analytic);
    PrintMatched(out, "Refined", typed.Refined);
    PrintStanding(out, typed.Refined, typed.Standing, typed.Dropped);
}

// --- real parts

Json FigureJson(const BuildFigure& f) {
    return {{"computed", Number(f.Computed)},
            {"standard", Optional(f.Standard)},
            {"chosen", Optional(f.Chosen)},
            {"lossy", Number(f.Lossy)}};
}

Json BuiltElementJson(const BuiltElement& e) {
    return {{"position", e.Position},
            {"kind", std::string(1, e.Kind)},
            {"connection", ConnectionName(e.Placement)},
            {"value", Number(e.Value)},
            {"unit", UnitOf(e.Kind)},
            {"series", e.Series ? Json(SeriesName(*e.Series)) : nullptr},
            {"standard", Optional(e.Standard)},
            {"chosen", Optional(e.Chosen)},
            {"recentred", Optional(e.Recentred)},
            {"built", Number(e.Built)}};
}

Json MonteCarloJson(const MonteCarloResult& m) {
    return {{"samples", m.Samples},
            {"seed", m.Seed},
            {"yield", Number(m.Yield)},
            {"non_finite_samples", m.NonFiniteSamples},
            {"return_loss_db",
             {{"p1", Number(m.ReturnLossDb.P1)},
              {"p10", Number(m.ReturnLossDb.P10)},
              {"p50", Number(m.ReturnLossDb.P50)},
              {"p90", Number(m.ReturnLossDb.P90)}}}};
}

// A part of the parasitic analysis: its value, and its case or its model.
Json PartJson(char kind, BranchPlacement placement, std::size_t position, const PartChoice& part) {
    const char* model = part.Model == PartModelKind::Measured ? "measured"
                        : part.Model == PartModelKind::Case  ? "case"
                                                             : "q";
    return {{"position", position},
            {"kind", std::string(1, kind)},
            {"connection", ConnectionName(placement)},
            {"value", Number(part.Value)},
            {"unit", UnitOf(kind)},
            {"model", model},
            {"case", part.Case ? Json(ToText(CaseSizeNames, *part.Case)) : Json(nullptr)}};
}

// The parts with their parasitics: the values built before re-centring, and
// the re-centred set (null without --recentre).
Json ParasiticsJson(const ParasiticBuild& p) {
    if (p.Problem) {
        return {{"problem", OneLine(*p.Problem)},
                {"worst_return_loss_db", nullptr},
                {"max_insertion_loss_db", nullptr},
                {"recentred", nullptr}};
    }
    Json recentred = nullptr;
    if (const std::optional<Recentring>& r = p.Recentred) {
        Json elements = Json::array();
        for (const RecentredElement& e : r->Elements) elements.push_back(PartJson(e.Kind, e.Placement, e.Position, e.Part));
        recentred = {{"elements", elements},
                     {"worst_return_loss_db", Number(r->Figures.WorstReturnLossDb)},
                     {"max_insertion_loss_db", Number(r->Figures.MaxInsertionLossDb)},
                     {"compared", r->Compared},
                     {"exhaustive", r->Exhaustive}};
    }
    return {{"worst_return_loss_db", Number(p.WithParasitics.WorstReturnLossDb)},
            {"max_insertion_loss_db", Number(p.WithParasitics.MaxInsertionLossDb)},
            {"recentred", recentred}};
}

// What the build gives; null for what was not asked: a standard value
// without the kind's series, a chosen one without the best combination, the
// parasitics without a case or measured parts, the Monte Carlo analysis
// without samples.
Json BuildJson(const BuildAnalysis& a) {
    Json elements = Json::array();
    for (const BuiltElement& e : a.Elements) elements.push_back(BuiltElementJson(e));
    Json sensitivity = Json::array();
    for (const ElementSensitivity& s : a.Sensitivity) {
        sensitivity.push_back({{"position", s.Position}, {"db_per_percent", Number(s.DbPerPercent)}});
    }
    return {{"elements", elements},
            {"worst_return_loss_db", FigureJson(a.WorstReturnLossDb)},
            {"max_insertion_loss_db", FigureJson(a.MaxInsertionLossDb)},
            {"with_parasitics", a.Parasitics ? ParasiticsJson(*a.Parasitics) : Json(nullptr)},
            {"monte_carlo", a.MonteCarlo ? MonteCarloJson(*a.MonteCarlo) : Json(nullptr)},
            {"sensitivity", sensitivity}};
}

void PrintFigure(std::ostream& out, const char* name, const BuildFigure& f) {
    out << name << ": " << Short(f.Computed) << " dB computed";
    if (f.Standard) out << ", " << Short(*f.Standard) << " standard";
    if (f.Chosen) out << ", " << Short(*f.Chosen) << " chosen";
    out << ", " << Short(f.Lossy) << " as built with the losses\n";
}

void PrintBuild(std::ostream& out, const BuildAnalysis& a, double limitDb) {
    out << "Build:\n";
    for (const BuiltElement& e : a.Elements) {
        out << "  " << e.Position << " " << ConnectionName(e.Placement) << " " << e.Kind << "=" << Short(e.Built)
            << " " << UnitOf(e.Kind) << " (computed " << Short(e.Value) << ")\n";
    }
    PrintFigure(out, "Worst return loss", a.WorstReturnLossDb);
    PrintFigure(out, "Largest insertion loss", a.MaxInsertionLossDb);
    if (a.Parasitics && !a.Parasitics->Problem) {
        const ParasiticBuild& p = *a.Parasitics;
        out << "With parasitics: worst return loss " << Short(p.WithParasitics.WorstReturnLossDb)
            << " dB, largest insertion loss " << Short(p.WithParasitics.MaxInsertionLossDb) << " dB\n";
        if (const std::optional<Recentring>& r = p.Recentred) {
            out << "Re-centred with parasitics: worst return loss " << Short(r->Figures.WorstReturnLossDb)
                << " dB, largest insertion loss " << Short(r->Figures.MaxInsertionLossDb) << " dB ("
                << r->Compared << (r->Exhaustive ? " sets, all" : " sets, a local search") << "):";
            for (const RecentredElement& e : r->Elements) {
                out << " " << e.Position << " " << e.Kind << "=" << Short(e.Part.Value) << " " << UnitOf(e.Kind);
                if (e.Part.Case) out << " " << ToText(CaseSizeNames, *e.Part.Case);
                if (e.Part.Model == PartModelKind::Measured) out << " measured";
            }
            out << "\n";
        }
    }
    if (a.MonteCarlo) {
        const MonteCarloResult& m = *a.MonteCarlo;
        out << "Yield: " << Short(100 * m.Yield) << " % of " << m.Samples << " samples at " << Short(limitDb)
            << " dB return loss; ";
        if (m.NonFiniteSamples > 0) {
            out << m.NonFiniteSamples << (m.NonFiniteSamples == 1 ? " sample" : " samples")
                << " with no finite figure, failing the limit; ";
        }
        if (m.FiniteSamples() == 0) {
            out << "no percentiles: no sample has a finite figure\n";
        } else {
            out << "p1 " << Short(m.ReturnLossDb.P1) << " dB, p50 " << Short(m.ReturnLossDb.P50) << " dB";
            if (m.NonFiniteSamples > 0) out << " of the " << m.FiniteSamples() << " others";
            out << "\n";
        }
    }
}

// --- the ladder in microstrip

Json MicrostripJson(const MicrostripRealisation& r) {
    const Substrate& b = r.Network.Substrate;
    Json sections = Json::array();
    for (std::size_t k = 0; k < r.Network.Sections.size(); ++k) {
        const MicrostripSection& s = r.Network.Sections[k];
        sections.push_back({{"position", k + 1},
                            {"kind", SectionKindName(s.Kind)},
                            {"connection", SectionConnectionName(s.Connection)},
                            {"element", std::string(1, s.Element)},
                            {"z0_ohm", Number(s.Z0Ohm)},
                            {"eeff", Number(s.EpsEff)},
                            {"width_mm", Number(s.WidthMm)},
                            {"length_mm", Number(s.LengthMm)}});
    }
    return {{"substrate",
             {{"er", Number(b.RelativePermittivity)},
              {"h_mm", Number(b.HeightMm)},
              {"t_um", Number(b.CopperUm)},
              {"tand", Number(b.LossTangent)},
              {"conductivity_s_per_m", Number(b.Conductivity)}}},
            {"sections", sections},
            {"gamma_max", Number(r.GammaMax)},
            {"lumped_gamma_max", Number(r.LumpedGammaMax)}};
}

void PrintMicrostrip(std::ostream& out, const MicrostripRealisation& r) {
    out << "Microstrip (er " << Short(r.Network.Substrate.RelativePermittivity) << ", h "
        << Short(r.Network.Substrate.HeightMm) << " mm):\n";
    for (std::size_t k = 0; k < r.Network.Sections.size(); ++k) {
        const MicrostripSection& s = r.Network.Sections[k];
        out << "  " << k + 1 << " " << SectionKindName(s.Kind) << " " << SectionConnectionName(s.Connection) << " W="
            << Short(s.WidthMm) << " mm L=" << Short(s.LengthMm) << " mm Z0=" << Short(s.Z0Ohm) << " ohm eeff="
            << Short(s.EpsEff) << "\n";
    }
    out << "Worst in-band |Gamma|: " << Short(r.GammaMax) << " in microstrip, " << Short(r.LumpedGammaMax)
        << " lumped\n";
}

// --- the run as a whole

// The one JSON object of a run with a design.
Json RunJson(const BatchJob& job, const BatchRun& run) {
    Json doc;
    if (const std::optional<MeasuredDesign>& d = run.Measured) {
        doc["inputs"] = MeasuredInputsJson(job);
        if (d->ModelFits) {
            AddDesign(doc, d->State, d->Workspace, d->Calculation, d->View, d->ReportFile, run.Figures);
        } else {
            AddNoDesign(doc);
        }
        doc["measured_load"] = MeasuredLoadJson(*d, *job.LoadFile);
        if (doc.contains("limit")) AddModelOfLimit(doc["limit"], d->Fit.Of(d->Model));
        doc["analytic"] = MatchedJson(d->Match.Analytic);
        const RouteOutcome* chosen = d->Routes.ChosenRoute();
        doc["refined"] = chosen ? RefinedJson(chosen->Network, chosen->Standing, chosen->Dropped) : Json(nullptr);
        doc["route"] = chosen ? Json(MatchRouteName(chosen->Route)) : Json(nullptr);
        doc["family"] = chosen ? Json(LadderFamilyName(chosen->Family)) : Json(nullptr);
        doc["routes"] = RoutesJson(d->Routes);
    } else {
        doc["inputs"] = InputsJson(job, run.Request);
        AddDesign(doc, run.State, run.Workspace, run.Calculation, run.View, job.ReportFile, run.Figures);
        if (job.Refine) {
            const std::optional<TypedRefinement>& t = run.Typed;
            doc["analytic"] = t ? MatchedJson(t->Analytic) : Json(nullptr);
            doc["refined"] = t ? RefinedJson(t->Refined, t->Standing, t->Dropped) : Json(nullptr);
        }
    }
    if (job.BuildAsked) doc["build"] = run.Analysis ? BuildJson(*run.Analysis) : Json(nullptr);
    if (job.Microstrip) doc["microstrip"] = run.Strip && run.Strip->Made() ? MicrostripJson(*run.Strip) : Json(nullptr);
    return doc;
}

// The measured load's data or inputs stopped it before the design: nothing
// is written, every output named as having no design.
int EmitStoppedMeasured(const BatchJob& job, const MeasuredDesign& d, std::ostream& out, std::ostream& err) {
    if (job.Json) {
        Json doc;
        doc["inputs"] = MeasuredInputsJson(job);
        doc["error"] = {{"line", d.Error->Line > 0 ? Json(d.Error->Line) : nullptr}, {"message", d.Error->Message}};
        out << Dump(doc);
    }
    err << "zembro-batch: " << OneLine(*job.LoadFile) << ": " << OneLine(d.Error->Text()) << "\n";
    for (const ExportOption& e : BatchExports) {
        if (job.*e.File) err << "zembro-batch: no design to write to " << OneLine(*(job.*e.File)) << "\n";
    }
    if (job.BomFile) err << "zembro-batch: no design to write to " << OneLine(*job.BomFile) << "\n";
    return 1;
}

}  // namespace

int EmitBatchRun(const BatchJob& job, const BatchRun& run, std::ostream& out, std::ostream& err) {
    const MeasuredDesign* measured = run.Measured ? &*run.Measured : nullptr;
    if (measured && !measured->Ok()) return EmitStoppedMeasured(job, *measured, out, err);
    std::vector<std::string> problems = run.WriteProblems;  // what stopped or failed, one line each
    if (run.Unbuildable) problems.push_back("zembro-batch: " + OneLine(*job.LoadFile) + ": " + *run.Unbuildable);
    if (run.Strip && !run.Strip->Made()) problems.push_back("zembro-batch: no microstrip realisation: " + run.Strip->Problem);
    if (run.Analysis && run.Analysis->Parasitics && run.Analysis->Parasitics->Problem) {
        problems.push_back("zembro-batch: the parts with their parasitics: " + OneLine(*run.Analysis->Parasitics->Problem));
    }
    if (job.Json) {
        out << Dump(RunJson(job, run));
    } else {
        const TextReportView& shown = measured ? measured->View : run.View;
        for (const std::string& line : shown.Panel) out << line << "\n";
        // The fit tells why a stopped design stopped, and which model to try instead.
        if (measured) PrintMeasured(out, *measured, OneLine(*job.LoadFile));
        if (run.Typed) PrintTyped(out, *run.Typed);
        if (run.Analysis) PrintBuild(out, *run.Analysis, job.Build.ReturnLossLimitDb);
        if (run.Strip && run.Strip->Made()) PrintMicrostrip(out, *run.Strip);
        if (run.StandardOutputText) out << *run.StandardOutputText;
    }
    const TextReportView& view = measured ? measured->View : run.View;
    const DesignResult& calculation = measured ? measured->Calculation : run.Calculation;
    if (!view.Status.empty()) err << view.Status << "\n";
    // A load no model suits has no analytic design and no report.
    const bool reported = !measured || measured->ModelFits;
    if (reported && !calculation.ReportWritten) {
        err << "zembro-batch: cannot write " << OneLine(job.ReportFile.string()) << ": "
            << WholeFileFaultText(calculation.ReportFile) << "\n";
    }
    for (const std::string& message : problems) err << message << "\n";
    if (!problems.empty()) return 1;
    return run.Designed && (!reported || calculation.ReportWritten) ? 0 : 1;
}

}  // namespace zembro
