#include "design/measured_design.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/matching/refinement.h"
#include "report/design_report.h"

namespace zembro {

namespace {

// The load file as the user named it, made absolute where it can be.
std::filesystem::path AbsoluteLoadFile(const std::filesystem::path& file) {
    std::error_code absent;
    std::filesystem::path absolute = std::filesystem::absolute(file, absent);
    return absent ? file : absolute;
}

// The report file is written into reportDirectory, or not at all when there is none.
MeasuredDesign DesignFromReading(LoadReading reading, std::string fileName, const MeasuredDesignRequest& request,
                                 const std::filesystem::path* reportDirectory) {
    if (!reading.Ok()) {
        MeasuredDesign design;
        design.FileName = std::move(fileName);
        design.LoadFile = AbsoluteLoadFile(design.FileName);
        design.Error = std::move(reading.Error);
        return design;
    }
    // The analytic design as a Calculate from the windows runs it.
    MeasuredDesign design = DesignMeasuredLoad(
        std::move(reading.Load), fileName, request, [reportDirectory](MeasuredDesign& d) {
            d.Calculation = Calculate(d.Request, d.Workspace);
            if (reportDirectory) {
                WriteReportFile(d.Calculation, *reportDirectory);
                d.ReportFile = *reportDirectory / ReportFileName;
            }
            d.State = d.Calculation.State;
            d.View.Panel = d.Calculation.Panel;
            d.View.Status = d.Calculation.Status;
        });
    design.FileName = std::move(fileName);
    return design;
}

}  // namespace

MeasuredDesign FitMeasuredLoad(MeasuredLoad load, const std::filesystem::path& loadFile,
                               const MeasuredLoadInputs& inputs) {
    MeasuredDesign design;
    design.FileName = loadFile.string();
    design.LoadFile = AbsoluteLoadFile(loadFile);
    design.Load = std::move(load);
    MeasuredLoadStart start = StartMeasuredDesign(design.Load, inputs);
    design.BandSamples = std::move(start.BandSamples);
    design.SourceOhms = start.SourceOhms;
    design.Fit = start.Fit;
    design.Model = start.Model;
    design.ModelFits = start.ModelFits;
    design.Request = std::move(start.Request);
    design.Error = std::move(start.Error);
    return design;
}

MeasuredDesign DesignMeasuredLoad(MeasuredLoad load, const std::filesystem::path& loadFile,
                                  const MeasuredDesignRequest& request, const AnalyticDesigner& designAnalytic) {
    MeasuredDesign design = FitMeasuredLoad(std::move(load), loadFile, request.Inputs);
    if (!design.Ok()) return design;
    if (design.ModelFits) {
        designAnalytic(design);
        design.Match = MatchMeasuredLoad(design.BandSamples, design.Calculation.Ladder, design.Request,
                                         design.Calculation.Inputs, design.State, design.Calculation.Outcome,
                                         false);
    } else if (!request.Refine) {
        // Without a model there is no analytic network to keep.
        design.Error = LoadDataError{0, NoModelSuitsText(design.Fit, design.SourceOhms)};
        design.BandSamples.clear();
        return design;
    }
    if (!request.Refine) return design;
    if (design.Match.Analytic) {
        // Branch for branch, so that its values stand beside the analytic ones.
        RefinementSettings settings;
        settings.Limits = request.Search.Limits;
        settings.DropIdle = false;
        settings.Cancel = request.Search.Cancel;
        RefinedMatch refined = RefineMatch(design.Match.Analytic->Network, design.BandSamples, settings);
        design.Match.RefinementEvaluations = refined.Evaluations;
        design.Match.Refined = MatchedNetwork{std::move(refined.Network), std::move(refined.Evaluation)};
    }
    const std::vector<AnalyticStart> starts =
        AnalyticStarts(design.Fit, request.Inputs, request.Search.LargestOrder);
    design.Routes = MatchLoad(design.BandSamples, design.SourceOhms, request.Search, starts);
    if (const RouteOutcome* chosen = design.Routes.ChosenRoute()) design.Match.Chosen = chosen->Network;
    return design;
}

MeasuredDesign DesignMeasuredLoad(std::string_view fileText, std::string_view fileName,
                                  const MeasuredDesignRequest& request,
                                  const std::filesystem::path& reportDirectory) {
    return DesignFromReading(ReadTouchstone(fileText, fileName, request.Port), std::string(fileName), request,
                             &reportDirectory);
}

MeasuredDesign DesignMeasuredLoadFile(const std::filesystem::path& file, const MeasuredDesignRequest& request,
                                      const std::filesystem::path& reportDirectory) {
    return DesignFromReading(ReadTouchstoneFile(file, request.Port), file.string(), request, &reportDirectory);
}

MeasuredDesign DesignMeasuredLoadFile(const std::filesystem::path& file, const MeasuredDesignRequest& request) {
    return DesignFromReading(ReadTouchstoneFile(file, request.Port), file.string(), request, nullptr);
}

const MatchedNetwork* NetworkToExport(const MeasuredDesign& design) { return NetworkToExport(design.Match); }

const MatchedNetwork* NetworkToExport(const MeasuredMatch& match) {
    if (match.Chosen) return &*match.Chosen;
    if (match.Refined) return &*match.Refined;
    if (match.Analytic) return &*match.Analytic;
    return nullptr;
}

const LoadSample* UnbuildableSample(std::span<const LoadSample> bandSamples) {
    for (const LoadSample& s : bandSamples) {
        if (!(s.ImpedanceOhms.real() > 0)) return &s;
    }
    return nullptr;
}

std::string UnbuildableSampleText(const LoadSample& sample) {
    char frequency[32];
    std::snprintf(frequency, sizeof frequency, "%.6g", sample.FrequencyGHz);
    return std::string("the measured load's resistance at ") + frequency +
           " GHz is not above 0 ohm, which real parts cannot be analysed against";
}

BuildAnalysis AnalyseMeasuredBuild(const Network& network, double sourceOhms,
                                   std::span<const LoadSample> bandSamples, const BuildSettings& settings,
                                   const RunControl& control) {
    return AnalyseSubjectBuild(NetworkBuildSubject(network, MeasuredBandTermination(sourceOhms, bandSamples)),
                               settings, control);
}

std::optional<ExportText> MakeMeasuredExport(NetworkExportFormat format, const MeasuredDesign& design) {
    const MatchedNetwork* matched = NetworkToExport(design);
    if (matched == nullptr) return std::nullopt;
    return MakeNetworkExport(format, matched->Network, design.Fit.Of(design.Model),
                             MatchExportFrequenciesGHz(design.Load));
}

}  // namespace zembro
