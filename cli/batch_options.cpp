// zembro-batch's command line read into a BatchJob.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <span>

#include "analysis/build/part_models.h"
#include "analysis/build/standard_values.h"
#include "analysis/measured/load_fit.h"
#include "analysis/microstrip/substrate.h"
#include "analysis/network/response_sweep.h"
#include "cli/batch_job.h"
#include "core/enum_names.h"
#include "core/option_numbers.h"
#include "io/design_files.h"
#include "io/whole_file.h"
#include "report/design_report.h"

namespace zembro {

namespace {

// A number as a message quotes it: its shortest digits.
std::string Shown(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("?");
}

// The names --load-model takes: every model of a measured load.
std::vector<std::string> LoadModelNames() {
    std::vector<std::string> names;
    for (LoadModel model : AllLoadModels) names.emplace_back(LoadModelName(model));
    return names;
}

// The options' own texts before they are read into the job.
struct CommandLine {
    BatchJob Job;
    std::optional<std::string> Load;
    std::optional<std::string> SeriesL;
    std::optional<std::string> SeriesC;
    CLI::Option* F1 = nullptr;
    CLI::Option* F2 = nullptr;
    CLI::Option* Order = nullptr;
    CLI::Option* LoadFile = nullptr;
    CLI::Option* Refine = nullptr;
    CLI::Option* Points = nullptr;
    std::vector<CLI::Option*> LimitOptions;  // --min-l to --max-c
    std::vector<CLI::Option*> DesignOnly;  // what a measured load replaces
    std::vector<CLI::Option*> Build;       // any of them asks for the build analysis
    CLI::Option* Microstrip = nullptr;
};

// A text that would break the report file's line structure: a carriage
// return, a line feed or another control character but the tab, a C1 control
// (the next line among them) or a line or paragraph separator. The windows'
// single-line boxes cannot hold one.
const CLI::Validator SingleLineText(
    [](std::string& text) -> std::string {
        const char* problem = SingleLineProblem(text);
        return problem == nullptr ? "" : std::string("the text holds ") + problem;
    },
    "TEXT");

// Every number that an option gives is read by one rule (ReadOptionNumber,
// ReadOptionCount, ReadOptionInteger): the whole text one decimal number.
// CLI11's own reading would take "0x10" as sixteen, "inf" as an infinity and
// a seed beyond 64 bits as the largest one. The design's texts (--f1 to
// --offset) are read as the windows read them, at the point of use.

// The text as a message quotes it.
std::string Quoted(const std::string& text) { return "\"" + OneLine(text) + "\""; }

// A number of a setting within its range: what it is (for the message), the
// range as a test and as the message says it.
struct NumberRange {
    std::string What;
    std::function<bool(double)> Holds;
    std::string Range;  // "must be ..."
};

CLI::Validator DecimalIn(const NumberRange& range) {
    return CLI::Validator(
        [range](std::string& text) -> std::string {
            const std::optional<double> value = ReadOptionNumber(text);
            if (!value) return range.What + ": " + Quoted(text) + " is not a decimal number";
            if (!range.Holds(*value)) return range.What + " must be " + range.Range;
            return "";
        },
        "NUMBER");
}

// An option whose number goes into value, once the range has taken it.
template <class Value>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, Value& value, const std::string& help,
                       const NumberRange& range) {
    return app
        .add_option_function<std::string>(
            // -0 is the setting 0.
            name, [&value](const std::string& text) { value = *ReadOptionNumber(text) + 0.0; }, help)
        ->check(DecimalIn(range));
}

// A number above 0 and finite.
bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

// A count of samples, or a seed: decimal digits, at least least and at most most.
CLI::Validator WholeNumber(const std::string& what, std::uint64_t most, std::uint64_t least = 0) {
    return CLI::Validator(
        [what, most, least](std::string& text) -> std::string {
            const std::optional<std::uint64_t> count = ReadOptionCount(text);
            if (count && *count >= least && *count <= most) return "";
            if (count && *count < least) {
                return what + " must be at least " + std::to_string(least) + " and at most " + std::to_string(most);
            }
            const auto digit = [](char c) { return c >= '0' && c <= '9'; };
            const bool digits = std::any_of(text.begin(), text.end(), digit) &&
                                std::all_of(text.begin(), text.end(),
                                            [&](char c) { return digit(c) || c == ' ' || c == '\t'; });
            // Digits beyond the count's range, those of a 64-bit count among them.
            if (digits) return what + " must be at most " + std::to_string(most);
            if (text.find('-') != std::string::npos) return what + " must not be negative";
            return what + " must be a whole number in decimal digits";
        },
        "COUNT");
}

template <class Count>
CLI::Option* AddCount(CLI::App& app, const std::string& name, Count& value, const std::string& help,
                      const std::string& what, std::uint64_t most, std::uint64_t least = 0) {
    return app
        .add_option_function<std::string>(
            name, [&value](const std::string& text) { value = static_cast<Count>(*ReadOptionCount(text)); }, help)
        ->check(WholeNumber(what, most, least));
}

// A whole number with a sign, in decimal digits, before the option's own
// check of its value: CLI11 reads "0x4" as four.
const CLI::Validator IntegerText(
    [](std::string& text) -> std::string {
        return ReadOptionInteger(text) ? "" : Quoted(text) + " is not a whole number in decimal digits";
    },
    "INTEGER");

// The band, the order and what a measured load replaces: the terminations,
// the family, the mode and its load; a design file in place of them all.
CLI::Option* AddDesignOptions(CLI::App& app, CommandLine& c) {
    BatchJob& o = c.Job;
    c.F1 = app.add_option("--f1", o.Request.LowerFreqText, "lower band edge F1, GHz, as typed")->check(SingleLineText);
    c.F2 = app.add_option("--f2", o.Request.UpperFreqText, "upper band edge F2, GHz, as typed")->check(SingleLineText);
    c.Order = app.add_option("--order", o.Request.Order,
                             "network order N (2, 4, 6, 8, 10); with --load-file the most elements, 1 to 12")
                  ->check(IntegerText)
                  ->check(CLI::Range(1, LargestRouteOrder));
    c.DesignOnly = {
        app.add_option("--zhigh", o.Request.HighZText, "high-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--zlow", o.Request.LowZText, "low-impedance termination, ohms, as typed")
            ->check(SingleLineText),
        app.add_option("--topology", o.Topology, "ladder family")->check(CLI::IsMember(AllTexts(TopologyNames))),
        app.add_option("--mode", o.Mode, "none, automatic absorption of a load, or manual zero placement")
            ->check(CLI::IsMember(AllTexts<DesignModeOption>(DesignModeNames))),
        app.add_option("--load", c.Load, "absorbed load: series or shunt R-L or R-C (default SRL, highpass SRC)")
            ->check(CLI::IsMember(AllTexts(LoadTypeNames))),
        app.add_option("--element", o.Request.LoadElementText, "load inductance in nH or capacitance in pF")
            ->check(SingleLineText),
        app.add_option("--offset", o.Request.OffsetText, "passband offset (manual mode), as typed")
            ->check(SingleLineText),
        app.add_option("--offset-unit", o.OffsetUnit, "how the offset is read")->check(CLI::IsMember(AllTexts(OffsetUnitNames))),
        app.add_option("--right", o.Right, "zero pairs (1 to N/2) in the right half plane")
            ->delimiter(',')
            ->check(IntegerText),
    };
    CLI::Option* design =
        app.add_option("--design", o.DesignFile, "a design file saved by the windows, in place of --f1 to --right");
    for (CLI::Option* option : c.DesignOnly) design->excludes(option);
    for (CLI::Option* option : {c.F1, c.F2, c.Order}) design->excludes(option);
    return design;
}

void AddMeasuredOptions(CLI::App& app, CommandLine& c, CLI::Option* design) {
    BatchJob& o = c.Job;
    c.LoadFile = app.add_option("--load-file", o.LoadFile,
                                "a Touchstone file of a measured load to match, in place of --zhigh to "
                                "--right (with --f1, --f2 and --order)");
    c.LoadFile->excludes(design)->needs(c.F1)->needs(c.F2);
    for (CLI::Option* option : c.DesignOnly) c.LoadFile->excludes(option);
    const std::vector<CLI::Option*> measuredOptions = {
        app.add_option("--load-port", o.LoadPort, "the load's port of the file (default 1)")
            ->check(IntegerText)
            ->check(CLI::Range(1, MaximumLoadPorts)),
        app.add_option("--zsource", o.SourceText, "the source's resistance, ohms (default 50)")
            ->check(DecimalIn({"the source's resistance", [](double r) { return r > 0 && std::isfinite(r); },
                               "a finite number of ohms above 0"})),
        app.add_option("--load-model", o.LoadModel,
                       "the load model to design for (default: the best fit); SRLC and PRLC are fitted "
                       "but no analytic design absorbs them")
            ->check(CLI::IsMember(LoadModelNames())),
        app.add_flag("--no-refine", o.NoRefine, "keep the analytic network, without its refinement"),
        app.add_option("--family", o.Family, "the ladder family to match with (default auto: every family)")
            ->check(CLI::IsMember({"auto", "lowpass", "highpass", "bandpass"})),
        AddNumber(app, "--rl-target", o.TargetReturnLossDb,
                  "the wanted least in-band return loss, dB: the smallest network that reaches it",
                  {"the wanted return loss", PositiveFinite, "a finite number of dB above 0"}),
    };
    for (CLI::Option* option : measuredOptions) option->needs(c.LoadFile);
    c.Refine = app.add_flag("--refine", o.Refine,
                            "refine an automatic absorption's network against its load (typed designs)");
    c.Refine->excludes(c.LoadFile);
    c.LimitOptions = {
        AddNumber(app, "--min-l", o.Limits.MinNh, "the least inductance a refined network may take, nH (default 0.1)",
                  {"the least inductance", PositiveFinite, "a finite number of nH above 0"}),
        AddNumber(app, "--max-l", o.Limits.MaxNh, "the largest inductance, nH (default 1000)",
                  {"the largest inductance", PositiveFinite, "a finite number of nH above 0"}),
        AddNumber(app, "--min-c", o.Limits.MinPf, "the least capacitance, pF (default 0.05)",
                  {"the least capacitance", PositiveFinite, "a finite number of pF above 0"}),
        AddNumber(app, "--max-c", o.Limits.MaxPf, "the largest capacitance, pF (default 10000)",
                  {"the largest capacitance", PositiveFinite, "a finite number of pF above 0"}),
    };
}

// The limits of the element values as given: each a positive finite number,
// each least below its largest. The message of a usage error, or empty.
std::string LimitsProblem(const ElementLimits& l) {
    const struct {
        const char* name;
        double value;
    } values[] = {{"--min-l", l.MinNh}, {"--max-l", l.MaxNh}, {"--min-c", l.MinPf}, {"--max-c", l.MaxPf}};
    for (const auto& v : values) {
        if (!(v.value > 0) || !std::isfinite(v.value)) {
            return std::string(v.name) + ": " + Shown(v.value) + " is not a positive number";
        }
    }
    if (!(l.MinNh < l.MaxNh)) return "--min-l " + Shown(l.MinNh) + " nH is not below --max-l " + Shown(l.MaxNh) + " nH";
    if (!(l.MinPf < l.MaxPf)) return "--min-c " + Shown(l.MinPf) + " pF is not below --max-c " + Shown(l.MaxPf) + " pF";
    return "";
}

void AddOutputOptions(CLI::App& app, CommandLine& c) {
    BatchJob& o = c.Job;
    app.add_option("--dir", o.Directory, "folder of the report file zembro.prt");
    app.add_flag("--json", o.Json, "print one JSON object instead of the panel");
    app.add_option("--spice", o.SpiceFile,
                   "write the ladder (or the measured load's network) as a SPICE subcircuit to FILE, - for standard output");
    app.add_option("--touchstone", o.TouchstoneFile,
                   "write the ladder's S-parameters, each port referred to its termination (Touchstone 2.0), to "
                   "FILE; a measured load's network with port 1 at the source, port 2 at the load (50 ohm)");
    CLI::Option* touchstone50 =
        app.add_option("--touchstone-50", o.Touchstone50File,
                       "write the ladder's S-parameters referred to 50 ohm at both ports (Touchstone 1.1) to FILE, - for standard output");
    app.add_option("--csv", o.CsvFile, "write the element table as CSV to FILE, - for standard output");
    CLI::Option* response = app.add_option("--response", o.ResponseFile, "write the response sweep as CSV to FILE, - for standard output");
    c.Points = AddCount(app, "--points", o.SweepPoints,
                        "frequencies of the sweep of --response, --touchstone and --touchstone-50 (default 401)",
                        "the number of frequencies", MostSweepPoints, FewestSweepPoints);
    // The design's own ladder between its terminations has these; a measured load's network has not.
    c.LoadFile->excludes(touchstone50)->excludes(response);
}

void AddBuildOptions(CLI::App& app, CommandLine& c) {
    const std::vector<std::string> seriesNames = AllTexts(SeriesNames);
    BuildSettings& build = c.Job.Build;
    const auto quality = [](const char* kind) {
        return NumberRange{std::string("the Q of the ") + kind, [](double q) { return q > 0 && std::isfinite(q); },
                           "a number above 0, and finite (without the option the parts are lossless)"};
    };
    const auto tolerance = [](const char* kind) {
        return NumberRange{std::string("the tolerance of the ") + kind,
                           [](double t) { return t >= 0 && t < 100; }, "at least 0 and below 100 percent"};
    };
    CLI::Option* samples = AddCount(app, "--samples", build.Samples, "Monte Carlo samples of toleranced parts",
                                    "the number of samples", MostMonteCarloSamples);
    c.Build = {
        app.add_option("--series-l", c.SeriesL, "standard values of the inductors")->check(CLI::IsMember(seriesNames)),
        app.add_option("--series-c", c.SeriesC, "standard values of the capacitors")->check(CLI::IsMember(seriesNames)),
        app.add_flag("--best-combination", build.BestCombination,
                     "choose the best of the standard neighbours of every element"),
        AddNumber(app, "--q-l", build.Q.Inductor, "quality factor of the inductors (default lossless)",
                  quality("inductors")),
        AddNumber(app, "--q-c", build.Q.Capacitor, "quality factor of the capacitors (default lossless)",
                  quality("capacitors")),
        AddNumber(app, "--tolerance-l", build.Tolerance.Inductor, "tolerance of the inductors, percent",
                  tolerance("inductors")),
        AddNumber(app, "--tolerance-c", build.Tolerance.Capacitor, "tolerance of the capacitors, percent",
                  tolerance("capacitors")),
        samples,
        AddCount(app, "--seed", build.Seed, "seed of the Monte Carlo draws (default 1)", "the seed",
                 std::numeric_limits<std::uint64_t>::max())->needs(samples),
        AddNumber(app, "--rl-limit", build.ReturnLossLimitDb,
                  "the yield's limit on the worst in-band return loss, dB (default 10)",
                  {"the return-loss limit", [](double db) { return std::isfinite(db); }, "a finite number of dB"})
            ->needs(samples),
        app.add_option("--bom", c.Job.BomFile, "write the bill of materials as CSV to FILE, - for standard output"),
    };
    CLI::Option* partsCase =
        app.add_option("--parts-case", c.Job.PartsCase,
                       "analyse the parts with the typical parasitics of this case size (0201, 0402, 0603)")
            ->check(CLI::IsMember(AllTexts(CaseSizeNames)));
    c.Build.push_back(partsCase);
    c.Build.push_back(app.add_option("--parts-table", c.Job.PartsTableFile,
                                     "the table of the parts' parasitics to read (default: the one installed, "
                                     "share/zembro/part_parasitics.txt)")
                          ->needs(partsCase));
    c.Build.push_back(app.add_option("--parts-folder", c.Job.PartsFolder,
                                     "a folder of measured parts, one Touchstone file per standard value "
                                     "(L_3.3nH.s2p, C_10pF.s2p)"));
    c.Build.push_back(app.add_flag("--recentre", build.Parts.Recentre,
                                   "choose the standard values (and the inductors' case) that match best with the "
                                   "parasitics"));
}

// The parts' case, table and folder read into the build's settings. The
// message of a usage error, or empty.
std::string ReadParts(BatchJob& o) {
    PartModels& parts = o.Build.Parts;
    if (o.PartsCase) {
        parts.Case = *FromText(CaseSizeNames, *o.PartsCase);
        const std::filesystem::path table = o.PartsTableFile ? std::filesystem::path(*o.PartsTableFile) : InstalledPartsTable();
        const PartsTableReading reading = ReadPartsTableFile(table);
        if (!reading.Ok()) {
            return (o.PartsTableFile ? "--parts-table " : "--parts-case: the table ") + OneLine(table.string()) + ": " +
                   OneLine(reading.Error->Text());
        }
        parts.Table = reading.Table;
    }
    if (o.PartsFolder) {
        MeasuredPartsReading reading = ReadMeasuredPartsFolder(*o.PartsFolder);
        if (!reading.Ok()) return "--parts-folder: " + OneLine(*reading.Error);
        parts.Measured = std::move(reading.Parts);
    }
    return "";
}

// The ladder in microstrip: the board (typed, or a shipped laminate), the
// sections' limits and the copper's files; each needs --microstrip.
void AddMicrostripOptions(CLI::App& app, CommandLine& c) {
    BatchJob& o = c.Job;
    c.Microstrip = app.add_flag("--microstrip", o.Microstrip,
                                "build the ladder (quasi-lowpass) in microstrip: a line or an open stub an element");
    c.Microstrip->excludes(c.LoadFile);
    std::vector<std::string> laminates;
    for (const Laminate& l : ShippedLaminates()) laminates.push_back(l.Name);
    const auto finiteAbove = [](double least) { return [least](double x) { return x > least && std::isfinite(x); }; };
    const std::vector<CLI::Option*> board = {
        AddNumber(app, "--er", o.Board.RelativePermittivity, "the substrate's relative permittivity (default 3.66)",
                  {"the relative permittivity", [](double x) { return x >= 1 && std::isfinite(x); },
                   "a finite number of 1 or more"}),
        AddNumber(app, "--h-mm", o.Board.HeightMm, "the substrate's height, mm (default 0.508)",
                  {"the substrate's height", finiteAbove(0), "a finite number of mm above 0"}),
        AddNumber(app, "--t-um", o.Board.CopperUm, "the copper's thickness, um (default 35)",
                  {"the copper's thickness", [](double x) { return x >= 0 && std::isfinite(x); },
                   "a finite number of um, 0 or more"}),
        AddNumber(app, "--tand", o.Board.LossTangent, "the substrate's loss tangent (default 0.0037)",
                  {"the loss tangent", [](double x) { return x >= 0 && x < 1; }, "at least 0 and below 1"}),
    };
    CLI::Option* laminate = app.add_option("--laminate", o.Laminate, "a shipped laminate in place of --er to --tand")
                                ->check(CLI::IsMember(laminates));
    for (CLI::Option* option : board) laminate->excludes(option);
    std::vector<CLI::Option*> options = board;
    options.push_back(laminate);
    for (CLI::Option* option : {
             AddNumber(app, "--z-min", o.StripLimits.ZMinOhm, "the shunt capacitors' line impedance, ohm (default 20)",
                       {"the least impedance", finiteAbove(0), "a finite number of ohms above 0"}),
             AddNumber(app, "--z-max", o.StripLimits.ZMaxOhm, "the series inductors' line impedance, ohm (default 120)",
                       {"the largest impedance", finiteAbove(0), "a finite number of ohms above 0"}),
             AddNumber(app, "--w-min-mm", o.StripLimits.WMinMm, "the narrowest line, mm (default 0.1)",
                       {"the least width", finiteAbove(0), "a finite number of mm above 0"}),
             app.add_option("--footprint", o.FootprintFile, "write the copper as a KiCad footprint (.kicad_mod) to FILE"),
             app.add_option("--dxf", o.DxfFile, "write the copper as a DXF drawing to FILE"),
             app.add_option("--sections-csv", o.SectionsCsvFile, "write the sections as CSV to FILE"),
             app.add_option("--sections-spice", o.SectionsSpiceFile,
                            "write the sections as a SPICE subcircuit of lossy lines to FILE"),
         }) {
        options.push_back(option);
    }
    for (CLI::Option* option : options) option->needs(c.Microstrip);
}

// The arguments after the program's name as CLI11 parses them, last first.
// CLI11 reads "--name=" with nothing after the sign as "--name" without a
// value and takes the next argument for it; an empty text is meant.
std::vector<std::string> ArgumentsToParse(const std::vector<std::string>& arguments) {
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
    return reversed;
}

// A design file's design as the options that give it.
void TakeDesign(const DesignRequest& design, CommandLine& c) {
    BatchJob& o = c.Job;
    o.Request = design;
    o.Topology = ToText(TopologyNames, design.Topology);
    const DesignMode mode = !design.Absorb             ? DesignMode::NoAbsorption
                            : design.AbsorbAutomatic ? DesignMode::AutomaticAbsorption
                                                     : DesignMode::ManualPlacement;
    o.Mode = ToText<DesignModeOption>(DesignModeNames, mode);
    c.Load = ToText(LoadTypeNames, design.LoadType);
    o.OffsetUnit = ToText(OffsetUnitNames, design.OffsetUnit);
    o.Right.clear();
    for (int k = 1; k <= design.Order / 2; ++k) {
        if (design.ZeroRight[static_cast<std::size_t>(k)]) o.Right.push_back(k);
    }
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
                             const std::optional<std::string>& designFile, std::span<const OutputOption> options,
                             bool json) {
    if (loadFile && SameFile(*loadFile, reportFile)) {
        return "--load-file names the report file " + OneLine(reportFile.string()) + ", which the design would replace";
    }
    if (designFile && SameFile(*designFile, reportFile)) {
        return "--design names the report file " + OneLine(reportFile.string()) + ", which the design would replace";
    }
    // "-" is standard output: one export may go there after the panel, whose
    // text it follows, but not into the one JSON object.
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    const char* onStandardOutput = nullptr;
    for (const OutputOption& e : options) {
        if (!*e.File) continue;
        if (**e.File != StandardOutputName) {
            outputs.emplace_back(e.Name, **e.File);
        } else if (json) {
            return std::string(e.Name) + " -: standard output holds the JSON object; name a file";
        } else if (onStandardOutput) {
            return std::string(onStandardOutput) + " and " + e.Name + " both name standard output (-)";
        } else {
            onStandardOutput = e.Name;
        }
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

// The parsed options read into the job: the series, the design file, the
// request's choices and zero sides, the outputs' files checked. The message
// of a usage error, or empty.
std::string ReadJob(CommandLine& c) {
    BatchJob& o = c.Job;
    o.BuildAsked = std::any_of(c.Build.begin(), c.Build.end(),
                               [](const CLI::Option* option) { return option->count() > 0; });
    if (c.SeriesL) o.Build.Series.Inductors = SeriesNamed(*c.SeriesL);
    if (c.SeriesC) o.Build.Series.Capacitors = SeriesNamed(*c.SeriesC);
    if (const std::string problem = ReadParts(o); !problem.empty()) return problem;
    if (const std::optional<std::string> problem = BuildSettingsProblem(o.Build)) return *problem;
    if (o.DesignFile) {
        const DesignReading reading = OpenDesignFile(*o.DesignFile);
        if (!reading.Read()) return OneLine(*o.DesignFile) + ": " + OneLine(reading.Message);
        TakeDesign(reading.Design.Request, c);
    }
    DesignRequest& request = o.Request;
    if (!o.LoadFile && (request.Order < 2 || request.Order > 10 || request.Order % 2 != 0)) {
        return "--order: " + std::to_string(request.Order) + " is not one of 2, 4, 6, 8, 10";
    }
    const bool limitsGiven = std::any_of(c.LimitOptions.begin(), c.LimitOptions.end(),
                                         [](const CLI::Option* option) { return option->count() > 0; });
    if (limitsGiven && !o.LoadFile && !o.Refine) return "the element limits need --load-file or --refine";
    if (c.Points->count() > 0 && (o.LoadFile || !(o.ResponseFile || o.TouchstoneFile || o.Touchstone50File))) {
        return "--points sets the sweep of a design's --response, --touchstone or --touchstone-50: it needs one of "
               "them, and a measured load's network is written at its file's frequencies";
    }
    if (const std::string problem = LimitsProblem(o.Limits); !problem.empty()) return problem;
    if (o.TargetReturnLossDb && !(*o.TargetReturnLossDb > 0 && std::isfinite(*o.TargetReturnLossDb))) {
        return "--rl-target: " + Shown(*o.TargetReturnLossDb) + " is not a positive number of dB";
    }
    // Every text is one of its table's, as the options' checks and a design file's reading made sure.
    request.Topology = *FromText(TopologyNames, o.Topology);
    const DesignMode mode = *FromText<DesignModeOption>(DesignModeNames, o.Mode);
    request.Absorb = mode != DesignMode::NoAbsorption;
    request.AbsorbAutomatic = mode == DesignMode::AutomaticAbsorption;
    o.LoadName = c.Load.value_or(request.Topology == Topology::QuasiHighpass ? "SRC" : "SRL");
    if (o.Microstrip) {
        if (request.Topology == Topology::QuasiHighpass) {
            return "--microstrip builds a quasi-lowpass ladder of lines: a quasi-highpass one has series capacitors";
        }
        if (mode == DesignMode::AutomaticAbsorption) {
            return "--microstrip builds the ladder between its terminations: an absorbed load's element is the load's";
        }
        if (o.Laminate) o.Board = *ShippedLaminate(*o.Laminate);
        if (const std::optional<std::string> problem = SubstrateProblem(o.Board)) return "--microstrip: " + *problem;
        if (const std::string problem = MicrostripLimitsProblem(o.StripLimits); !problem.empty()) {
            return "--microstrip: " + problem;
        }
    }
    if (o.Refine && mode != DesignMode::AutomaticAbsorption) {
        return "--refine refines the network of an automatic absorption: it needs --mode auto";
    }
    request.LoadType = *FromText(LoadTypeNames, o.LoadName);
    // The windows offer only the loads of the chosen family; another would be
    // designed as the family's own load of that Q, which is not the load given.
    if (mode == DesignMode::AutomaticAbsorption && FamilyOfLoad(request.LoadType) != request.Topology) {
        const bool highpass = request.Topology == Topology::QuasiHighpass;
        return "--load: " + o.LoadName + " is a load of the quasi-" + (highpass ? "lowpass" : "highpass") +
               " family, the design is quasi-" + (highpass ? "highpass" : "lowpass") + " (it takes " +
               (highpass ? "SRC or PRL" : "SRL or PRC") + ")";
    }
    request.OffsetUnit = *FromText(OffsetUnitNames, o.OffsetUnit);
    for (int k : o.Right) {
        if (k < 1 || k > request.Order / 2) {
            return "--right: zero pair " + std::to_string(k) + " is not one of 1 to " +
                   std::to_string(request.Order / 2);
        }
        request.ZeroRight[static_cast<std::size_t>(k)] = true;
    }
    o.ReportFile = std::filesystem::path(o.Directory) / ReportFileName;
    std::vector<OutputOption> outputs;
    for (const ExportOption& e : BatchExports) outputs.push_back({e.Name, &(o.*e.File)});
    outputs.push_back({"--bom", &o.BomFile});
    for (const MicrostripOutputOption& m : MicrostripOutputs) outputs.push_back({m.Name, &(o.*m.File)});
    // Before anything is written.
    return CollidingOutputs(o.ReportFile, o.LoadFile, o.DesignFile, outputs, o.Json);
}

}  // namespace

BatchCommand ParseBatchCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err) {
    CommandLine c;
    CLI::App app{"Zembro: an equiripple Chebyshev impedance-matching ladder from the command line",
                 "zembro-batch"};
    CLI::Option* design = AddDesignOptions(app, c);
    AddMeasuredOptions(app, c, design);
    AddOutputOptions(app, c);
    AddBuildOptions(app, c);
    AddMicrostripOptions(app, c);
    try {
        app.parse(ArgumentsToParse(arguments));
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        // One line, whatever the arguments it quotes hold.
        err << "zembro-batch: " << OneLine(e.what()) << "\n";
        return {std::nullopt, 2};
    }
    if (const std::string problem = ReadJob(c); !problem.empty()) {
        err << "zembro-batch: " << problem << "\n";
        return {std::nullopt, 2};
    }
    return {std::move(c.Job), 0};
}

}  // namespace zembro
