#include "cli/batch_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "core/units.h"
#include "design/calculate.h"
#include "io/design_files.h"
#include "design/measured_design.h"
#include "analysis/network/absorption_limit.h"
#include "analysis/build/bill_of_materials.h"
#include "analysis/build/build_analysis.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"
#include "report/design_report.h"
#include "synthesis/absorption_search.h"
#include "io/whole_file.h"

namespace zembro {

namespace {

struct BatchOptions {
    DesignRequest Request;
    std::string Topology = "lowpass";
    std::string Mode = "none";
    std::optional<std::string> Load;
    std::string OffsetUnit = "db";
    std::vector<int> Right;
    std::string Directory = ".";
    bool Json = false;
    // A design file in place of the design's options.
    std::optional<std::string> DesignFile;
    // Exports of the completed design, each written to its own file.
    std::optional<std::string> SpiceFile;
    std::optional<std::string> TouchstoneFile;
    std::optional<std::string> Touchstone50File;
    std::optional<std::string> CsvFile;
    std::optional<std::string> ResponseFile;
    // A measured load in place of the terminations and the absorbed load.
    std::optional<std::string> LoadFile;
    int LoadPort = 1;
    std::string SourceText = "50";
    std::optional<std::string> LoadModel;
    bool NoRefine = false;
    // Real parts: standard values, losses, tolerances and yield.
    std::optional<std::string> SeriesL;
    std::optional<std::string> SeriesC;
    bool BestCombination = false;
    BuildSettings Build;
    std::optional<std::string> BomFile;
};

// A text that would break the report file's line structure: a carriage
// return, a line feed or another control character but the tab. The windows'
// single-line boxes cannot hold one.
const CLI::Validator SingleLineText(
    [](std::string& text) -> std::string {
        return IsSingleLineText(text) ? "" : "the text holds a control character";
    },
    "TEXT");

// A count of samples, or a seed, is a whole number of at least 0 in decimal
// digits: CLI11 would take "-1" round to the largest count, and read "0x10"
// as sixteen.
CLI::Validator WholeNumber(const std::string& what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            if (text.find('-') != std::string::npos) return what + " must not be negative";
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            return digits ? "" : what + " must be a whole number in decimal digits";
        },
        "COUNT");
}

// A text for a message of one line: every control character it holds (a line
// feed, a carriage return, an escape sequence's start) shows as "?".
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

// An output option and the file it names, if given.
struct OutputOption {
    const char* Name;
    const std::optional<std::string>* File;
};

// Two outputs of one run on one file would leave only the last of them, an
// export in place of the report, or the measured data or the design file lost
// under an output: the message that refuses the run, or empty.
std::string CollidingOutputs(const std::filesystem::path& reportFile, const std::optional<std::string>& loadFile,
                             const std::optional<std::string>& designFile, std::span<const OutputOption> options) {
    if (loadFile && SameFile(*loadFile, reportFile)) {
        return "--load-file names the report file " + OneLine(reportFile.string()) + ", which the design would replace";
    }
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    for (const OutputOption& e : options) {
        if (*e.File) outputs.emplace_back(e.Name, **e.File);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, file] = outputs[i];
        if (SameFile(file, reportFile)) {
            return name + " names the report file " + OneLine(reportFile.string());
        }
        if (loadFile && SameFile(file, *loadFile)) return name + " names the load file " + OneLine(*loadFile);
        if (designFile && SameFile(file, *designFile)) {
            return name + " names the design file " + OneLine(*designFile);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameFile(file, outputs[j].second)) {
                return outputs[j].first + " and " + name + " name the same file " + OneLine(file.string());
            }
        }
    }
    return "";
}

const std::map<std::string, LoadType> LoadNames = {
    {"SRL", LoadType::SRL}, {"SRC", LoadType::SRC}, {"PRL", LoadType::PRL}, {"PRC", LoadType::PRC}};

// A design file's design as the options that give it.
void TakeDesign(const DesignRequest& design, BatchOptions& o) {
    o.Request = design;
    o.Topology = design.Topology == Topology::QuasiHighpass ? "highpass" : "lowpass";
    o.Mode = !design.Absorb ? "none" : design.AbsorbAutomatic ? "auto" : "manual";
    for (const auto& [name, type] : LoadNames) {
        if (type == design.LoadType) o.Load = name;
    }
    o.OffsetUnit = design.OffsetUnit == OffsetUnit::Vswr ? "vswr" : "db";
    o.Right.clear();
    for (int k = 1; k <= design.Order / 2; ++k) {
        if (design.ZeroRight[static_cast<std::size_t>(k)]) o.Right.push_back(k);
    }
}

std::string_view ModeName(DesignMode mode) {
    switch (mode) {
    case DesignMode::NoAbsorption: return "NoAbsorption";
    case DesignMode::AutomaticAbsorption: return "AutomaticAbsorption";
    case DesignMode::ManualPlacement: return "ManualPlacement";
    }
    return "";
}

// The derived state; "LoadQ" is the automatic search's target where a search
// ran (searched), the requested load's Q otherwise.
nlohmann::ordered_json StateJson(const DesignState& s, bool searched) {
    nlohmann::ordered_json zeroSide = nlohmann::ordered_json::array();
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

nlohmann::ordered_json InputsJson(const BatchOptions& o, const std::string& loadName) {
    const DesignRequest& r = o.Request;
    return {{"f1", r.LowerFreqText},   {"f2", r.UpperFreqText},  {"zhigh", r.HighZText},
            {"zlow", r.LowZText},      {"order", r.Order},       {"topology", o.Topology},
            {"mode", o.Mode},          {"load", loadName},       {"element", r.LoadElementText},
            {"offset", r.OffsetText},  {"offset_unit", o.OffsetUnit}, {"right", o.Right},
            {"dir", o.Directory}};
}

// The gain-bandwidth limit of the automatic mode: the bound for the load and
// the design's own largest in-band reflection (null unless completed); after
// DesiredQTooLarge also the largest Q the order can absorb and the smallest
// order that would absorb the load (null when none up to 10 does).
nlohmann::ordered_json LimitJson(const DesignRequest& request, const DesignInputs& inputs, const DesignState& state,
                                 Outcome outcome) {
    nlohmann::ordered_json limit = {{"gamma_bound", nullptr}, {"vswr_bound", nullptr},
                                    {"gamma_design", nullptr}, {"vswr_design", nullptr}};
    if (const std::optional<AbsorptionLimit> l = ComputeAbsorptionLimit(request, inputs, state, outcome)) {
        limit["gamma_bound"] = l->Bound.Gamma;
        limit["vswr_bound"] = l->Bound.Vswr;
        if (l->Design) {
            limit["gamma_design"] = l->Design->Gamma;
            limit["vswr_design"] = l->Design->Vswr;
        }
    }
    if (outcome == Outcome::DesiredQTooLarge) {
        const QTooLargeAdvice advice = AdviseOnQTooLarge(request, inputs, state);
        limit["largest_absorbable_q"] = advice.Largest ? nlohmann::ordered_json(advice.Largest->Q) : nullptr;
        limit["smallest_order"] = advice.SmallestOrder ? nlohmann::ordered_json(*advice.SmallestOrder) : nullptr;
    }
    return limit;
}

// A JSON number, or null where the figure has no finite value (an unbounded
// VSWR, a return loss of a perfect match).
nlohmann::ordered_json Number(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json Optional(const std::optional<double>& value) {
    return value ? Number(*value) : nlohmann::ordered_json(nullptr);
}

const char* ConnectionName(BranchPlacement placement) {
    return placement == BranchPlacement::Series ? "series" : "shunt";
}

const char* UnitOf(char kind) { return kind == 'L' ? "nH" : "pF"; }

// A figure for a line of text: six significant digits, "-" where none is finite.
std::string Short(double value) {
    if (!std::isfinite(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The keys of a run of Calculate, as the windows' design gives them: mode,
// outcome, status, panel, report, the derived state, the normalised and the
// listed elements, the automatic search and the gain-bandwidth limit.
void AddDesign(nlohmann::ordered_json& doc, const DesignRequest& request, const DesignState& state,
               const SynthesisWorkspace& ws, const DesignResult& result, const TextReportView& view,
               const std::filesystem::path& reportFile) {
    nlohmann::ordered_json elementValues = nlohmann::ordered_json::array();
    for (int k = 0; k <= 2 * state.HalfOrder + 1; ++k) elementValues.push_back(ws.ElementValues[k]);
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    if (IsCompleted(result.Outcome)) {
        const DesignInputs& inputs = result.Inputs;
        for (const Branch& e :
             ListElements(request.Topology, inputs.LowZOhms, inputs.HighZOhms, state, ws.ElementValues).Branches) {
            elements.push_back({{"kind", std::string(1, e.Kind)}, {"value", e.Value}});
        }
    }
    doc["mode"] = ModeName(result.Mode);
    doc["outcome"] = OutcomeName(result.Outcome);
    doc["status"] = view.Status;
    doc["panel"] = view.Panel;
    doc["report_file"] = reportFile.string();
    doc["report_written"] = result.ReportWritten;
    doc["state"] = StateJson(state, ws.Search.PassCount > 0);
    doc["element_values"] = elementValues;
    doc["elements"] = elements;
    if (result.Mode == DesignMode::AutomaticAbsorption && ws.Search.CycleCount > 0) {
        nlohmann::ordered_json cycles = nlohmann::ordered_json::array();
        for (int c = 0; c < ws.Search.CycleCount; ++c) {
            const SearchCycle& cycle = ws.Search.Cycles[static_cast<std::size_t>(c)];
            cycles.push_back({{"base_offset", cycle.BaseOffset},
                              {"q_at_base", cycle.QAtBase},
                              {"q_at_perturbed", cycle.QAtPerturbed}});
        }
        doc["search"] = {{"cycles", cycles}, {"passes", ws.Search.PassCount}};
    }
    if (result.Mode == DesignMode::AutomaticAbsorption) doc["limit"] = LimitJson(request, result.Inputs, state, result.Outcome);
}

// --- a measured load

nlohmann::ordered_json FitJson(const LoadModelFit& fit) {
    return {{"model", LoadModelName(fit.Model)},
            {"r_ohm", Number(fit.ResistanceOhms)},
            {"element", Number(fit.Element)},
            {"element_unit", IsInductiveLoad(fit.Model) ? "nH" : "pF"},
            {"fit_error", Number(fit.FitError)}};
}

// The file, its in-band samples, the model designed for and every model that
// could have been (the candidates, in the order SRL, SRC, PRL, PRC).
nlohmann::ordered_json MeasuredLoadJson(const MeasuredDesign& d, const std::string& file) {
    nlohmann::ordered_json load = {{"file", file},
                                   {"port", d.Load.Port},
                                   {"points_in_band", d.BandSamples.size()},
                                   {"source_ohm", d.SourceOhms}};
    const nlohmann::ordered_json model = FitJson(d.Fit.Of(d.Model));
    for (const auto& [key, value] : model.items()) load[key] = value;
    nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
    for (const LoadModelFit& fit : d.Fit.Models) {
        if (fit.Standing == FitStanding::Candidate) candidates.push_back(FitJson(fit));
    }
    load["candidates"] = candidates;
    return load;
}

// A network and its figures against the measured load; null when there is none.
nlohmann::ordered_json MatchedJson(const std::optional<MatchedNetwork>& matched) {
    if (!matched) return nullptr;
    nlohmann::ordered_json network = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < matched->Network.Branches.size(); ++i) {
        const Branch& b = BranchFromLoad(matched->Network, i);
        network.push_back({{"kind", std::string(1, b.Kind)},
                           {"connection", ConnectionName(b.Placement)},
                           {"value", Number(b.Value)},
                           {"unit", UnitOf(b.Kind)}});
    }
    const MatchEvaluation& e = matched->Evaluation;
    return {{"gamma_max", Number(e.GammaMax)},
            {"vswr_max", Number(e.VswrMax)},
            {"return_loss_db_min", Number(e.ReturnLossDbMin)},
            {"worst_frequency_ghz", Number(e.WorstFrequencyGHz)},
            {"network", network}};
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

void PrintMeasured(std::ostream& out, const MeasuredDesign& d, const std::string& file) {
    const LoadModelFit& fit = d.Fit.Of(d.Model);
    out << "Measured load " << file << ", port " << d.Load.Port << ": " << d.BandSamples.size()
        << " frequencies in the band\n";
    out << "Fitted " << LoadModelName(fit.Model) << ": R=" << Short(fit.ResistanceOhms) << " ohm, "
        << (IsInductiveLoad(fit.Model) ? "L=" : "C=") << Short(fit.Element) << " "
        << (IsInductiveLoad(fit.Model) ? "nH" : "pF") << ", fit error " << Short(fit.FitError) << "\n";
    PrintMatched(out, "Analytic", d.Match.Analytic);
    PrintMatched(out, "Refined", d.Match.Refined);
}

// --- real parts

nlohmann::ordered_json FigureJson(const BuildFigure& f) {
    return {{"computed", Number(f.Computed)},
            {"standard", Optional(f.Standard)},
            {"chosen", Optional(f.Chosen)},
            {"lossy", Number(f.Lossy)}};
}

// What the build gives; null for what was not asked: a standard value
// without the kind's series, a chosen one without the best combination, the
// Monte Carlo analysis without samples.
nlohmann::ordered_json BuildJson(const BuildAnalysis& a) {
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    for (const BuiltElement& e : a.Elements) {
        elements.push_back({{"position", e.Position},
                            {"kind", std::string(1, e.Kind)},
                            {"connection", ConnectionName(e.Placement)},
                            {"value", Number(e.Value)},
                            {"unit", UnitOf(e.Kind)},
                            {"series", e.Series ? nlohmann::ordered_json(SeriesName(*e.Series)) : nullptr},
                            {"standard", Optional(e.Standard)},
                            {"chosen", Optional(e.Chosen)},
                            {"built", Number(e.Built)}});
    }
    nlohmann::ordered_json monteCarlo = nullptr;
    if (a.MonteCarlo) {
        const MonteCarloResult& m = *a.MonteCarlo;
        monteCarlo = {{"samples", m.Samples},
                      {"seed", m.Seed},
                      {"yield", Number(m.Yield)},
                      {"return_loss_db",
                       {{"p1", Number(m.ReturnLossDb.P1)},
                        {"p10", Number(m.ReturnLossDb.P10)},
                        {"p50", Number(m.ReturnLossDb.P50)},
                        {"p90", Number(m.ReturnLossDb.P90)}}}};
    }
    nlohmann::ordered_json sensitivity = nlohmann::ordered_json::array();
    for (const ElementSensitivity& s : a.Sensitivity) {
        sensitivity.push_back({{"position", s.Position}, {"db_per_percent", Number(s.DbPerPercent)}});
    }
    return {{"elements", elements},
            {"worst_return_loss_db", FigureJson(a.WorstReturnLossDb)},
            {"max_insertion_loss_db", FigureJson(a.MaxInsertionLossDb)},
            {"monte_carlo", monteCarlo},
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
    if (a.MonteCarlo) {
        const MonteCarloResult& m = *a.MonteCarlo;
        out << "Yield: " << Short(100 * m.Yield) << " % of " << m.Samples << " samples at " << Short(limitDb)
            << " dB return loss; p1 " << Short(m.ReturnLossDb.P1) << " dB, p50 " << Short(m.ReturnLossDb.P50)
            << " dB\n";
    }
}

// A measured load is a passive one where the build analyses it: a resistance
// above 0 at every in-band frequency. The message for the first sample that
// has none, or empty.
std::string UnbuildableLoad(const MeasuredDesign& d) {
    if (const LoadSample* s = UnbuildableSample(d.BandSamples)) {
        return "line " + std::to_string(s->Line) + ": " + UnbuildableSampleText(*s);
    }
    return "";
}

std::string Dump(const nlohmann::ordered_json& doc) {
    // Texts are taken as typed, in any encoding: bytes that are not UTF-8
    // show as the replacement character rather than ending the program.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    BatchOptions o;
    CLI::App app{"Zembro: an equiripple Chebyshev impedance-matching ladder from the command line",
                 "zembro-batch"};
    CLI::Option* f1 =
        app.add_option("--f1", o.Request.LowerFreqText, "lower band edge F1, GHz, as typed")->check(SingleLineText);
    CLI::Option* f2 =
        app.add_option("--f2", o.Request.UpperFreqText, "upper band edge F2, GHz, as typed")->check(SingleLineText);
    CLI::Option* order =
        app.add_option("--order", o.Request.Order, "network order N")->check(CLI::IsMember({2, 4, 6, 8, 10}));
    // What a measured load replaces: the terminations, the family, the mode and its load.
    const std::vector<CLI::Option*> designOnlyOptions = {
        app.add_option("--zhigh", o.Request.HighZText, "high-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--zlow", o.Request.LowZText, "low-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--topology", o.Topology, "ladder family")->check(CLI::IsMember({"lowpass", "highpass"})),
        app.add_option("--mode", o.Mode, "none, automatic absorption of a load, or manual zero placement")
            ->check(CLI::IsMember({"none", "auto", "manual"})),
        app.add_option("--load", o.Load, "absorbed load: series or shunt R-L or R-C (default SRL, highpass SRC)")
            ->check(CLI::IsMember({"SRL", "SRC", "PRL", "PRC"})),
        app.add_option("--element", o.Request.LoadElementText, "load inductance in nH or capacitance in pF")
            ->check(SingleLineText),
        app.add_option("--offset", o.Request.OffsetText, "passband offset (manual mode), as typed")
            ->check(SingleLineText),
        app.add_option("--offset-unit", o.OffsetUnit, "how the offset is read")->check(CLI::IsMember({"db", "vswr"})),
        app.add_option("--right", o.Right, "zero pairs (1 to N/2) in the right half plane")->delimiter(','),
    };
    CLI::Option* design =
        app.add_option("--design", o.DesignFile, "a design file saved by the windows, in place of --f1 to --right");
    for (CLI::Option* option : designOnlyOptions) design->excludes(option);
    for (CLI::Option* option : {f1, f2, order}) design->excludes(option);

    CLI::Option* loadFile = app.add_option("--load-file", o.LoadFile,
                                           "a Touchstone file of a measured load to match, in place of --zhigh to "
                                           "--right (with --f1, --f2 and --order)");
    loadFile->excludes(design)->needs(f1)->needs(f2);
    for (CLI::Option* option : designOnlyOptions) loadFile->excludes(option);
    const std::vector<CLI::Option*> measuredOptions = {
        app.add_option("--load-port", o.LoadPort, "the load's port of the file (default 1)")
            ->check(CLI::Range(1, MaximumLoadPorts)),
        app.add_option("--zsource", o.SourceText, "the source's resistance, ohms, as typed (default 50)")
            ->check(SingleLineText),
        app.add_option("--load-model", o.LoadModel, "the load model to design for (default: the best fit)")
            ->check(CLI::IsMember({"SRL", "SRC", "PRL", "PRC"})),
        app.add_flag("--no-refine", o.NoRefine, "keep the analytic network, without its refinement"),
    };
    for (CLI::Option* option : measuredOptions) option->needs(loadFile);

    app.add_option("--dir", o.Directory, "folder of the report file zembro.prt");
    app.add_flag("--json", o.Json, "print one JSON object instead of the panel");
    app.add_option("--spice", o.SpiceFile,
                   "write the ladder (or the measured load's network) as a SPICE subcircuit to FILE");
    app.add_option("--touchstone", o.TouchstoneFile,
                   "write the ladder's S-parameters, each port referred to its termination (Touchstone 2.0), to "
                   "FILE; a measured load's network with port 1 at the source, port 2 at the load (50 ohm)");
    CLI::Option* touchstone50 =
        app.add_option("--touchstone-50", o.Touchstone50File,
                       "write the ladder's S-parameters referred to 50 ohm at both ports (Touchstone 1.1) to FILE");
    app.add_option("--csv", o.CsvFile, "write the element table as CSV to FILE");
    CLI::Option* response = app.add_option("--response", o.ResponseFile, "write the response sweep as CSV to FILE");
    // The design's own ladder between its terminations has these; a measured load's network has not.
    loadFile->excludes(touchstone50)->excludes(response);

    // Real parts.
    const std::vector<std::string> seriesNames = {"E6", "E12", "E24", "E48", "E96", "E192"};
    BuildSettings& build = o.Build;
    CLI::Option* samples = app.add_option("--samples", build.Samples, "Monte Carlo samples of toleranced parts")
                               ->check(WholeNumber("the number of samples"));
    const std::vector<CLI::Option*> buildOptions = {
        app.add_option("--series-l", o.SeriesL, "standard values of the inductors")->check(CLI::IsMember(seriesNames)),
        app.add_option("--series-c", o.SeriesC, "standard values of the capacitors")->check(CLI::IsMember(seriesNames)),
        app.add_flag("--best-combination", build.BestCombination,
                     "choose the best of the standard neighbours of every element"),
        app.add_option("--q-l", build.Q.Inductor, "quality factor of the inductors (default lossless)"),
        app.add_option("--q-c", build.Q.Capacitor, "quality factor of the capacitors (default lossless)"),
        app.add_option("--tolerance-l", build.Tolerance.Inductor, "tolerance of the inductors, percent"),
        app.add_option("--tolerance-c", build.Tolerance.Capacitor, "tolerance of the capacitors, percent"),
        samples,
        app.add_option("--seed", build.Seed, "seed of the Monte Carlo draws (default 1)")
            ->check(WholeNumber("the seed"))
            ->needs(samples),
        app.add_option("--rl-limit", build.ReturnLossLimitDb,
                       "the yield's limit on the worst in-band return loss, dB (default 10)")
            ->needs(samples),
        app.add_option("--bom", o.BomFile, "write the bill of materials as CSV to FILE"),
    };

    // CLI11 reads "--name=" with nothing after the sign as "--name" without a
    // value and takes the next argument for it; an empty text is meant.
    std::vector<std::string> reversed;
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) {
        if (a->size() > 3 && a->rfind("--", 0) == 0 && a->find('=') == a->size() - 1) {
            reversed.push_back("");
            reversed.push_back(a->substr(0, a->size() - 1));
        } else {
            reversed.push_back(*a);
        }
    }
    if (!reversed.empty()) reversed.pop_back();  // the program name
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        // One line, whatever the arguments it quotes hold.
        err << "zembro-batch: " << OneLine(e.what()) << "\n";
        return 2;
    }

    const bool buildAsked = std::any_of(buildOptions.begin(), buildOptions.end(),
                                        [](const CLI::Option* option) { return option->count() > 0; });
    if (o.SeriesL) build.Series.Inductors = SeriesNamed(*o.SeriesL);
    if (o.SeriesC) build.Series.Capacitors = SeriesNamed(*o.SeriesC);
    if (const std::optional<std::string> problem = BuildSettingsProblem(build)) {
        err << "zembro-batch: " << *problem << "\n";
        return 2;
    }

    if (o.DesignFile) {
        const DesignReading reading = OpenDesignFile(*o.DesignFile);
        if (!reading.Read()) {
            err << "zembro-batch: " << OneLine(*o.DesignFile) << ": " << OneLine(reading.Message) << "\n";
            return 2;
        }
        TakeDesign(reading.Design.Request, o);
    }

    DesignRequest& request = o.Request;
    request.Topology = o.Topology == "highpass" ? Topology::QuasiHighpass : Topology::QuasiLowpass;
    request.Absorb = o.Mode != "none";
    request.AbsorbAutomatic = o.Mode == "auto";
    const std::string loadName = o.Load.value_or(o.Topology == "highpass" ? "SRC" : "SRL");
    request.LoadType = LoadNames.at(loadName);
    request.OffsetUnit = o.OffsetUnit == "vswr" ? OffsetUnit::Vswr : OffsetUnit::Decibel;
    for (int k : o.Right) {
        if (k < 1 || k > request.Order / 2) {
            err << "zembro-batch: --right: zero pair " << k << " is not one of 1 to " << request.Order / 2 << "\n";
            return 2;
        }
        request.ZeroRight[static_cast<std::size_t>(k)] = true;
    }

    const std::filesystem::path reportFile = std::filesystem::path(o.Directory) / ReportFileName;
    struct ExportOption {
        const char* Name;
        ExportFormat Format;
        std::optional<NetworkExportFormat> NetworkFormat;  // what a measured load's network is written as
        const std::optional<std::string>* File;
    };
    const ExportOption exports[] = {
        {"--spice", ExportFormat::SpiceNetlist, NetworkExportFormat::SpiceNetlist, &o.SpiceFile},
        {"--touchstone", ExportFormat::Touchstone, NetworkExportFormat::Touchstone, &o.TouchstoneFile},
        {"--touchstone-50", ExportFormat::Touchstone50Ohm, std::nullopt, &o.Touchstone50File},
        {"--csv", ExportFormat::ElementTable, NetworkExportFormat::ElementTable, &o.CsvFile},
        {"--response", ExportFormat::Response, std::nullopt, &o.ResponseFile},
    };
    std::vector<OutputOption> outputs;
    for (const ExportOption& e : exports) outputs.push_back({e.Name, e.File});
    outputs.push_back({"--bom", &o.BomFile});
    // Before anything is written.
    if (const std::string collision = CollidingOutputs(reportFile, o.LoadFile, o.DesignFile, outputs); !collision.empty()) {
        err << "zembro-batch: " << collision << "\n";
        return 2;
    }

    nlohmann::ordered_json doc;
    std::vector<std::string> problems;  // messages of what stopped or failed, one line each
    bool designed = false;
    std::optional<BuildAnalysis> analysis;
    // The design's, or the measured design's; the measured one owns its own.
    DesignState state;
    SynthesisWorkspace ws;
    TextReportView view;
    DesignResult result{};
    std::optional<MeasuredDesign> measured;
    const DesignResult* calculation = &result;
    const TextReportView* shown = &view;

    // Writes one export's text to file, or says why it was not written:
    // nothing to export, a refused export, or a file that cannot be written.
    auto writeExport = [&problems](const std::string& file, const std::optional<ExportText>& text) {
        const std::string name = OneLine(file);
        if (!text) {
            problems.push_back("zembro-batch: no design to write to " + name);
        } else if (text->Refused()) {
            problems.push_back("zembro-batch: not exported to " + name + ": " +
                               std::string(ExportRefusalText(text->Refusal)));
        } else if (const WholeFileResult written = WriteExportFile(file, text->Text); !written.Written()) {
            problems.push_back("zembro-batch: cannot write " + name + ": " + WholeFileFaultText(written));
        }
    };

    if (o.LoadFile) {
        MeasuredDesignRequest mr;
        mr.Port = o.LoadPort;
        mr.Inputs.LowerFreqText = request.LowerFreqText;
        mr.Inputs.UpperFreqText = request.UpperFreqText;
        mr.Inputs.SourceText = o.SourceText;
        mr.Inputs.Order = request.Order;
        if (o.LoadModel) mr.Inputs.Model = LoadNames.at(*o.LoadModel);
        mr.Refine = !o.NoRefine;
        measured = DesignMeasuredLoadFile(*o.LoadFile, mr, o.Directory);
        const MeasuredDesign& d = *measured;
        const std::string file = OneLine(*o.LoadFile);
        doc["inputs"] = {{"load_file", *o.LoadFile}, {"load_port", o.LoadPort}, {"f1", request.LowerFreqText},
                         {"f2", request.UpperFreqText}, {"zsource", o.SourceText}, {"order", request.Order},
                         {"load_model", o.LoadModel ? nlohmann::ordered_json(*o.LoadModel) : nullptr},
                         {"refine", !o.NoRefine}, {"dir", o.Directory}};
        if (!d.Ok()) {
            // The data or the inputs stopped it before the design: nothing is written.
            doc["error"] = {{"line", d.Error->Line > 0 ? nlohmann::ordered_json(d.Error->Line) : nullptr},
                            {"message", d.Error->Message}};
            problems.push_back("zembro-batch: " + file + ": " + OneLine(d.Error->Text()));
            for (const ExportOption& e : exports) {
                if (*e.File) problems.push_back("zembro-batch: no design to write to " + OneLine(**e.File));
            }
            if (o.BomFile) problems.push_back("zembro-batch: no design to write to " + OneLine(*o.BomFile));
            if (o.Json) {
                out << Dump(doc);
            }
            for (const std::string& message : problems) err << message << "\n";
            return 1;
        }
        calculation = &d.Calculation;
        shown = &d.View;
        AddDesign(doc, d.Request, d.State, d.Workspace, d.Calculation, d.View, d.ReportFile);
        doc["measured_load"] = MeasuredLoadJson(d, *o.LoadFile);
        doc["analytic"] = MatchedJson(d.Match.Analytic);
        doc["refined"] = MatchedJson(d.Match.Refined);
        const MatchedNetwork* network = NetworkToExport(d);
        designed = network != nullptr;
        for (const ExportOption& e : exports) {
            if (!*e.File) continue;
            writeExport(**e.File, MakeMeasuredExport(*e.NetworkFormat, d));
        }
        if (buildAsked && network != nullptr) {
            if (const std::string unbuildable = UnbuildableLoad(d); !unbuildable.empty()) {
                problems.push_back("zembro-batch: " + file + ": " + unbuildable);
            } else {
                analysis = AnalyseMeasuredBuild(network->Network, d.SourceOhms, d.BandSamples, build);
            }
        }
    } else {
        result = Calculate(request, ws);
        WriteReportFile(result, o.Directory);
        request = result.Request;  // as designed: a corrected offset text in place
        state = result.State;
        view.Panel = result.Panel;
        view.Status = result.Status;
        doc["inputs"] = InputsJson(o, loadName);
        AddDesign(doc, request, state, ws, result, view, reportFile);
        designed = IsCompleted(result.Outcome);
        // The exports need a listed ladder whose every number is finite; each
        // names its file when it is refused or cannot be written.
        for (const ExportOption& e : exports) {
            if (!*e.File) continue;
            writeExport(**e.File, designed ? std::optional<ExportText>(
                                                 MakeExport(e.Format, request, result.Inputs, state, ws.ElementValues))
                                           : std::nullopt);
        }
        if (buildAsked && designed) analysis = AnalyseDesignBuild(request, result.Inputs, state, ws.ElementValues, build);
    }

    if (o.BomFile) {
        writeExport(*o.BomFile,
                    analysis ? std::optional<ExportText>(BillOfMaterialsCsv(*analysis, build)) : std::nullopt);
    }
    if (buildAsked) doc["build"] = analysis ? BuildJson(*analysis) : nlohmann::ordered_json(nullptr);

    if (o.Json) {
        out << Dump(doc);
    } else {
        for (const std::string& line : shown->Panel) out << line << "\n";
        // The fit tells why a stopped design stopped, and which model to try instead.
        if (measured && measured->Ok()) PrintMeasured(out, *measured, OneLine(*o.LoadFile));
        if (analysis) PrintBuild(out, *analysis, build.ReturnLossLimitDb);
    }
    if (!shown->Status.empty()) err << shown->Status << "\n";
    if (!calculation->ReportWritten) {
        err << "zembro-batch: cannot write " << OneLine(reportFile.string()) << ": "
            << WholeFileFaultText(calculation->ReportFile) << "\n";
    }
    for (const std::string& message : problems) err << message << "\n";
    if (!problems.empty()) return 1;
    return designed && calculation->ReportWritten ? 0 : 1;
}

}  // namespace zembro
