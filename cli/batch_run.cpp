#include "cli/batch_run.h"

#include <CLI/CLI.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "design/calculate.h"
#include "design/design_files.h"
#include "analysis/absorption_limit.h"
#include "analysis/exports.h"
#include "report/design_report.h"
#include "report/whole_file.h"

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
};

// A text that would break the report file's line structure: a carriage
// return, a line feed or another control character but the tab. The windows'
// single-line boxes cannot hold one.
const CLI::Validator SingleLineText(
    [](std::string& text) -> std::string {
        return IsSingleLineText(text) ? "" : "the text holds a control character";
    },
    "TEXT");

// A text for a message of one line: every control character it holds (a line
// feed, a carriage return, an escape sequence's start) shows as "?".
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

// An export option, its format and the file it names, if given.
struct ExportOption {
    const char* Name;
    ExportFormat Format;
    const std::optional<std::string>* File;
};

// Two outputs of one run on one file would leave only the last of them, or an
// export in place of the report: the message that refuses the run, or empty.
std::string CollidingOutputs(const std::filesystem::path& reportFile, std::span<const ExportOption> exports) {
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    for (const ExportOption& e : exports) {
        if (*e.File) outputs.emplace_back(e.Name, **e.File);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, file] = outputs[i];
        if (SameFile(file, reportFile)) {
            return name + " names the report file " + OneLine(reportFile.string());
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

nlohmann::ordered_json StateJson(const DesignState& s) {
    nlohmann::ordered_json zeroSide = nlohmann::ordered_json::array();
    for (int side : s.ZeroSide) zeroSide.push_back(side);
    return {{"Pi", s.Pi},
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
            {"LoadQ", s.LoadQ},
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
nlohmann::ordered_json LimitJson(const DesignRequest& request, const DesignState& state, Outcome outcome) {
    nlohmann::ordered_json limit = {{"gamma_bound", nullptr}, {"vswr_bound", nullptr},
                                    {"gamma_design", nullptr}, {"vswr_design", nullptr}};
    if (const std::optional<AbsorptionLimit> l = ComputeAbsorptionLimit(request, state, outcome)) {
        limit["gamma_bound"] = l->Bound.Gamma;
        limit["vswr_bound"] = l->Bound.Vswr;
        if (l->Design) {
            limit["gamma_design"] = l->Design->Gamma;
            limit["vswr_design"] = l->Design->Vswr;
        }
    }
    if (outcome == Outcome::DesiredQTooLarge) {
        const QTooLargeAdvice advice = AdviseOnQTooLarge(request, state);
        limit["largest_absorbable_q"] = advice.Largest ? nlohmann::ordered_json(advice.Largest->Q) : nullptr;
        limit["smallest_order"] = advice.SmallestOrder ? nlohmann::ordered_json(*advice.SmallestOrder) : nullptr;
    }
    return limit;
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    BatchOptions o;
    CLI::App app{"Zembro: an equiripple Chebyshev impedance-matching ladder from the command line",
                 "zembro-batch"};
    const std::vector<CLI::Option*> designOptions = {
        app.add_option("--f1", o.Request.LowerFreqText, "lower band edge F1, GHz, as typed")->check(SingleLineText),
        app.add_option("--f2", o.Request.UpperFreqText, "upper band edge F2, GHz, as typed")->check(SingleLineText),
        app.add_option("--zhigh", o.Request.HighZText, "high-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--zlow", o.Request.LowZText, "low-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--order", o.Request.Order, "network order N")->check(CLI::IsMember({2, 4, 6, 8, 10})),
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
    for (CLI::Option* option : designOptions) design->excludes(option);
    app.add_option("--dir", o.Directory, "folder of the report file zembro.prt");
    app.add_flag("--json", o.Json, "print one JSON object instead of the panel");
    app.add_option("--spice", o.SpiceFile, "write the ladder as a SPICE subcircuit to FILE");
    app.add_option("--touchstone", o.TouchstoneFile,
                   "write the ladder's S-parameters, each port referred to its termination (Touchstone 2.0), to FILE");
    app.add_option("--touchstone-50", o.Touchstone50File,
                   "write the ladder's S-parameters referred to 50 ohm at both ports (Touchstone 1.1) to FILE");
    app.add_option("--csv", o.CsvFile, "write the element table as CSV to FILE");
    app.add_option("--response", o.ResponseFile, "write the response sweep as CSV to FILE");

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
    const ExportOption exports[] = {
        {"--spice", ExportFormat::SpiceNetlist, &o.SpiceFile},
        {"--touchstone", ExportFormat::Touchstone, &o.TouchstoneFile},
        {"--touchstone-50", ExportFormat::Touchstone50Ohm, &o.Touchstone50File},
        {"--csv", ExportFormat::ElementTable, &o.CsvFile},
        {"--response", ExportFormat::Response, &o.ResponseFile},
    };
    // Before anything is written.
    if (const std::string collision = CollidingOutputs(reportFile, exports); !collision.empty()) {
        err << "zembro-batch: " << collision << "\n";
        return 2;
    }

    DesignState state;
    SynthesisWorkspace ws;
    TextReportView view;
    NoSecondaryWindows windows;
    const CalculationResult result = Calculate(request, state, ws, windows, view, o.Directory);

    // The exports need a listed ladder whose every number is finite; each
    // names its file when it is refused or cannot be written.
    std::vector<std::string> exportErrors;
    for (const ExportOption& e : exports) {
        if (!*e.File) continue;
        const std::string file = OneLine(**e.File);
        if (!IsCompleted(result.Outcome)) {
            exportErrors.push_back("zembro-batch: no design to write to " + file);
            continue;
        }
        const ExportText text = MakeExport(e.Format, request, state, ws.ElementValues);
        if (text.Refused()) {
            exportErrors.push_back("zembro-batch: not exported to " + file + ": " +
                                   std::string(ExportRefusalText(text.Refusal)));
        } else if (const WholeFileResult written = WriteExportFile(**e.File, text.Text); !written.Written()) {
            exportErrors.push_back("zembro-batch: cannot write " + file + ": " + WholeFileFaultText(written));
        }
    }
    const bool exportFailed = !exportErrors.empty();

    if (o.Json) {
        nlohmann::ordered_json elementValues = nlohmann::ordered_json::array();
        for (int k = 0; k <= 2 * state.HalfOrder + 1; ++k) elementValues.push_back(ws.ElementValues[k]);
        nlohmann::ordered_json elements = nlohmann::ordered_json::array();
        if (IsCompleted(result.Outcome)) {
            for (const ListedElement& e : ListElements(request.Topology, ReadDesignInputs(request).LowZOhms, state,
                                                       ws.ElementValues)) {
                elements.push_back({{"kind", std::string(1, e.Kind)}, {"value", e.Value}});
            }
        }
        nlohmann::ordered_json doc = {{"inputs", InputsJson(o, loadName)},
                              {"mode", ModeName(result.Mode)},
                              {"outcome", OutcomeName(result.Outcome)},
                              {"status", view.Status},
                              {"panel", view.Panel},
                              {"report_file", reportFile.string()},
                              {"report_written", result.ReportWritten},
                              {"state", StateJson(state)},
                              {"element_values", elementValues},
                              {"elements", elements}};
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
        if (result.Mode == DesignMode::AutomaticAbsorption) doc["limit"] = LimitJson(request, state, result.Outcome);
        // Texts are taken as typed, in any encoding: bytes that are not UTF-8
        // show as the replacement character rather than ending the program.
        out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    } else {
        for (const std::string& line : view.Panel) out << line << "\n";
    }
    if (!view.Status.empty()) err << view.Status << "\n";
    if (!result.ReportWritten) {
        err << "zembro-batch: cannot write " << OneLine(reportFile.string()) << ": "
            << WholeFileFaultText(result.ReportFile) << "\n";
    }
    for (const std::string& message : exportErrors) err << message << "\n";
    if (exportFailed) return 1;
    return IsCompleted(result.Outcome) && result.ReportWritten ? 0 : 1;
}

}  // namespace zembro
