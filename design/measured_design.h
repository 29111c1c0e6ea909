#pragma once

// A matching network for a measured load in one call: the load data read,
// the nearest absorbable load fitted, its automatic absorption designed by
// Calculate into a report folder (report file, panel and status as always),
// the network to build evaluated against the data and refined.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/build/build_analysis.h"
#include "analysis/measured/load_fit.h"
#include "analysis/measured/measured_match.h"
#include "analysis/network/network_exports.h"
#include "io/touchstone_reader.h"
#include "design/calculate.h"
#include "design/load_matching.h"
#include "report/report_view.h"

namespace zembro {

struct MeasuredDesignRequest {
    int Port = 1;  // the load's port of the file
    MeasuredLoadInputs Inputs;
    // The search over every ladder family and order refined against the
    // data; without it the analytic network is the one to build.
    bool Refine = true;
    LoadMatchSettings Search;
};

// Everything a measured design gives. When Error is set the data or the
// inputs stopped it before the design: Calculate did not run, no report file
// was written, and only what was read before the fault is filled. Otherwise,
// where a model suits the load (or was picked), the analytic design ran:
// Calculation, Panel and Status are Calculate's, and Match.Analytic holds its
// network when the design was completed. Where none does, nothing was
// calculated and no report written. With the refinement, Routes holds every
// family and order matched against the data and Match.Refined the chosen
// one's network in Match.Chosen.
struct MeasuredDesign {
    std::optional<LoadDataError> Error;
    std::string FileName;
    // The load's data file, absolute as it was opened: no export or save
    // replaces it while this is the last design.
    std::filesystem::path LoadFile;
    MeasuredLoad Load;
    std::vector<LoadSample> BandSamples;
    double SourceOhms = 0;
    LoadFit Fit;
    LoadModel Model = LoadModel::SRL;
    // Whether Model suits the load or was picked, so that an analytic design ran.
    bool ModelFits = true;

    // The analytic design, the automatic absorption of the model as if typed.
    DesignRequest Request;
    DesignState State;
    SynthesisWorkspace Workspace;
    DesignResult Calculation{};
    TextReportView View;
    std::filesystem::path ReportFile;

    MeasuredMatch Match;
    LoadMatch Routes;

    bool Ok() const { return !Error; }
};

// The analytic design of a measured design: from the wanted automatic
// absorption in Request, Calculate run as its caller runs it, leaving Request
// as designed, Calculation, State, View and ReportFile.
using AnalyticDesigner = std::function<void(MeasuredDesign& design)>;

// Everything before the analytic design of a load read from loadFile: its
// samples in the band, the source, the four fits, the model chosen and the
// wanted automatic absorption in Request (see StartMeasuredDesign), each as
// far as it was found when Error says why no design can start. Nothing is
// calculated.
MeasuredDesign FitMeasuredLoad(MeasuredLoad load, const std::filesystem::path& loadFile,
                               const MeasuredLoadInputs& inputs);

// The design for a load already read from loadFile: the fits over the band,
// the model's analytic design by designAnalytic, its network to build
// evaluated against the data, and the search over every family and order
// (request.Search, started from the automatic absorptions of the models that
// suit the load). designAnalytic runs only when the design can start and a
// model suits the load. A load no model suits is designed by the search
// alone; without the refinement it is refused (NoModelSuitsText).
MeasuredDesign DesignMeasuredLoad(MeasuredLoad load, const std::filesystem::path& loadFile,
                                  const MeasuredDesignRequest& request, const AnalyticDesigner& designAnalytic);

// The design for the load at request.Port of a Touchstone file's text (its
// name gives a version 1 file's ports, see ReadTouchstone), the report file
// written into reportDirectory.
MeasuredDesign DesignMeasuredLoad(std::string_view fileText, std::string_view fileName,
                                  const MeasuredDesignRequest& request,
                                  const std::filesystem::path& reportDirectory);

// The same for a file on disk.
MeasuredDesign DesignMeasuredLoadFile(const std::filesystem::path& file, const MeasuredDesignRequest& request,
                                      const std::filesystem::path& reportDirectory);

// The same with no report file written: the analytic design's Calculation
// holds the report's text for the caller to write (WriteReportFile) once
// everything else is done.
MeasuredDesign DesignMeasuredLoadFile(const std::filesystem::path& file, const MeasuredDesignRequest& request);

// The network a measured design hands on to be built and exported: the
// chosen route's where the search ran, else the refined or the analytic one;
// nothing when no network was designed.
const MatchedNetwork* NetworkToExport(const MeasuredDesign& design);
// The same of a measured design's match.
const MatchedNetwork* NetworkToExport(const MeasuredMatch& match);

// The first band sample whose resistance is not above 0, which real parts
// cannot be analysed against (a build needs a passive load), or nothing.
const LoadSample* UnbuildableSample(std::span<const LoadSample> bandSamples);

// What such a sample means, in a sentence for the user: its frequency in six
// significant digits.
std::string UnbuildableSampleText(const LoadSample& sample);

// The network built from real parts (AnalyseBuild), between the source's
// resistance and the measured load at each band sample, which must all be
// buildable; its elements and sensitivities counted from the load, as the
// network lists them.
BuildAnalysis AnalyseMeasuredBuild(const Network& network, double sourceOhms,
                                   std::span<const LoadSample> bandSamples, const BuildSettings& settings,
                                   const RunControl& control = {});

// The export of that network in a format (see analysis/network_exports.h):
// over the load file's frequencies above 0 Hz (MatchExportFrequenciesGHz),
// its SPICE bench terminated in the fitted model. Nothing when no network was
// designed.
std::optional<ExportText> MakeMeasuredExport(NetworkExportFormat format, const MeasuredDesign& design);

}  // namespace zembro
