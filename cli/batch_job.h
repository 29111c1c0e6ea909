#pragma once

// zembro-batch in four steps: the command line parsed into a BatchJob, the job
// run through the engine into a BatchRun, the files it asked for written once
// everything is computed, and the run emitted as text or JSON.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "analysis/network/absorption_limit.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"
#include "core/design_request.h"
#include "analysis/matching/element_limits.h"
#include "analysis/microstrip/realisation.h"
#include "design/calculate.h"
#include "design/load_matching.h"
#include "design/measured_design.h"
#include "report/report_view.h"
#include "synthesis/listed_ladder.h"

namespace zembro {

// One run of zembro-batch as the command line gives it, every option read and
// checked: the design (its own options or a design file's), or the measured
// load in place of its terminations, and the outputs.
struct BatchJob {
    DesignRequest Request;  // the family, mode, load, offset unit and zero sides set
    // The options' texts as the JSON repeats them.
    std::string Topology = "lowpass";
    std::string Mode = "none";
    std::string LoadName;
    std::string OffsetUnit = "db";
    std::vector<int> Right;
    std::string Directory = ".";
    std::filesystem::path ReportFile;
    bool Json = false;
    std::optional<std::string> DesignFile;
    // A measured load in place of the terminations and the absorbed load.
    std::optional<std::string> LoadFile;
    int LoadPort = 1;
    std::string SourceText = "50";
    std::optional<std::string> LoadModel;
    bool NoRefine = false;
    // The search over ladder families and orders: the family ("auto": all
    // three), the element values' limits and the wanted return loss.
    std::string Family = "auto";
    ElementLimits Limits;
    std::optional<double> TargetReturnLossDb;
    // A typed automatic absorption's network refined against its load.
    bool Refine = false;
    // Exports of the completed design, each written to its own file.
    std::optional<std::string> SpiceFile;
    std::optional<std::string> TouchstoneFile;
    std::optional<std::string> Touchstone50File;
    std::optional<std::string> CsvFile;
    std::optional<std::string> ResponseFile;
    // The frequencies of the sweep that the response and the Touchstone
    // exports cover, as the Response window's point count.
    int SweepPoints = 401;
    // Real parts: standard values, losses, tolerances and yield.
    bool BuildAsked = false;
    BuildSettings Build;
    std::optional<std::string> BomFile;
    // The parts with their parasitics: the case's table (where it was read
    // from) and the folder of measured parts, as the options name them.
    std::optional<std::string> PartsCase;
    std::optional<std::string> PartsTableFile;
    std::optional<std::string> PartsFolder;
    // The ladder in microstrip: the board, the sections' limits and the
    // copper's files.
    bool Microstrip = false;
    std::optional<std::string> Laminate;
    Substrate Board;
    MicrostripLimits StripLimits;
    std::optional<std::string> FootprintFile;
    std::optional<std::string> DxfFile;
    std::optional<std::string> SectionsCsvFile;
    std::optional<std::string> SectionsSpiceFile;
    std::optional<std::string> SectionsResponseFile;
};

// The microstrip's files: the option and the file it names.
struct MicrostripOutputOption {
    const char* Name;
    std::optional<std::string> BatchJob::*File;
};

inline const MicrostripOutputOption MicrostripOutputs[] = {
    {"--footprint", &BatchJob::FootprintFile},
    {"--dxf", &BatchJob::DxfFile},
    {"--sections-csv", &BatchJob::SectionsCsvFile},
    {"--sections-spice", &BatchJob::SectionsSpiceFile},
    {"--sections-response", &BatchJob::SectionsResponseFile},
};

// An export option: its name, what the design's ladder and what a measured
// load's network is written as (nothing where it has no such export), its file.
struct ExportOption {
    const char* Name;
    ExportFormat Format;
    std::optional<NetworkExportFormat> NetworkFormat;
    std::optional<std::string> BatchJob::*File;
};

inline const ExportOption BatchExports[] = {
    {"--spice", ExportFormat::SpiceNetlist, NetworkExportFormat::SpiceNetlist, &BatchJob::SpiceFile},
    {"--touchstone", ExportFormat::Touchstone, NetworkExportFormat::Touchstone, &BatchJob::TouchstoneFile},
    {"--touchstone-50", ExportFormat::Touchstone50Ohm, std::nullopt, &BatchJob::Touchstone50File},
    {"--csv", ExportFormat::ElementTable, NetworkExportFormat::ElementTable, &BatchJob::CsvFile},
    {"--response", ExportFormat::Response, std::nullopt, &BatchJob::ResponseFile},
};

// The command line read: a job, or the exit status of a run that ends here
// (0 after the help, 2 for a usage error, its message written to err).
struct BatchCommand {
    std::optional<BatchJob> Job;
    int ExitStatus = 0;
};

// The order of a measured load's analytic design for the most elements a
// route may have: the largest even order from 2 to 10 not above it (2 for
// one element).
int AnalyticOrderFor(int largestElements);

BatchCommand ParseBatchCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err);

// What the JSON shows of a run of Calculate beyond its state and workspace.
struct DesignFigures {
    std::vector<Branch> Elements;           // the listed ladder of a completed design
    std::optional<AbsorptionLimit> Limit;   // automatic absorption
    std::optional<QTooLargeAdvice> Advice;  // automatic absorption stopped by DesiredQTooLarge
};

// An export to write: its file and its text, nothing when there is no design.
struct PlannedExport {
    std::string File;
    std::optional<ExportText> Text;
};

// The name that stands for standard output in place of an export's file.
inline constexpr std::string_view StandardOutputName = "-";

// The job run through the engine, then its files written.
struct BatchRun {
    // The design's own run of Calculate (its request as read, the offset text
    // corrected), or the measured design that owns its own.
    DesignRequest Request;
    DesignState State;
    SynthesisWorkspace Workspace;
    TextReportView View;
    DesignResult Calculation{};
    std::optional<MeasuredDesign> Measured;
    // A typed automatic absorption's network refined against the typed load (--refine).
    std::optional<TypedRefinement> Typed;
    DesignFigures Figures;
    bool Designed = false;  // a designed network to export and build
    std::vector<PlannedExport> Exports;
    std::optional<std::string> Unbuildable;  // why the measured network's build was not analysed
    std::optional<BuildAnalysis> Analysis;
    std::optional<PlannedExport> Bom;
    // The ladder in microstrip (--microstrip) and its files.
    std::optional<MicrostripRealisation> Strip;
    std::vector<PlannedExport> StripExports;
    // Filled by WriteBatchOutputs: what could not be written, one line each,
    // and the export asked for on standard output.
    std::vector<std::string> WriteProblems;
    std::optional<std::string> StandardOutputText;
};

// Runs the job into run (a fresh one): the design's or the measured load's
// engine, the exports' texts and the build analysis.
void RunBatchJob(const BatchJob& job, BatchRun& run);

// Writes the run's report file, its exports and its bill of materials, in
// that order, after the whole run was computed.
void WriteBatchOutputs(const BatchJob& job, BatchRun& run);

// Prints the panel (or the JSON) and an export asked for on standard output
// to out, the status and every problem to err; returns the exit status.
int EmitBatchRun(const BatchJob& job, const BatchRun& run, std::ostream& out, std::ostream& err);

// A text for a message of one line: every control character it holds (a line
// feed, a carriage return, an escape sequence's start) shows as "?".
inline std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

}  // namespace zembro
