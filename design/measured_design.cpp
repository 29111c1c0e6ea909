#include "design/measured_design.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "report/design_report.h"

namespace zembro {

namespace {

MeasuredDesign DesignFromReading(LoadReading reading, std::string fileName, const MeasuredDesignRequest& request,
                                 const std::filesystem::path& reportDirectory) {
    MeasuredDesign design;
    design.FileName = std::move(fileName);
    if (!reading.Ok()) {
        design.Error = std::move(reading.Error);
        return design;
    }
    design.Load = std::move(reading.Load);
    MeasuredLoadStart start = StartMeasuredDesign(design.Load, request.Inputs);
    design.SourceOhms = start.SourceOhms;
    design.Fit = start.Fit;
    if (!start.Ok()) {
        design.Error = std::move(start.Error);
        return design;
    }
    design.BandSamples = std::move(start.BandSamples);
    design.Model = start.Model;
    design.Request = std::move(start.Request);

    // The analytic design as a Calculate from the windows runs it.
    design.Calculation = Calculate(design.Request, design.Workspace);
    WriteReportFile(design.Calculation, reportDirectory);
    design.State = design.Calculation.State;
    design.View.Panel = design.Calculation.Panel;
    design.View.Status = design.Calculation.Status;
    design.ReportFile = reportDirectory / ReportFileName;
    design.Match = MatchMeasuredLoad(design.BandSamples, design.Calculation.Ladder, design.Request,
                                     design.Calculation.Inputs, design.State, design.Calculation.Outcome,
                                     request.Refine);
    return design;
}

}  // namespace

MeasuredDesign DesignMeasuredLoad(std::string_view fileText, std::string_view fileName,
                                  const MeasuredDesignRequest& request,
                                  const std::filesystem::path& reportDirectory) {
    return DesignFromReading(ReadTouchstone(fileText, fileName, request.Port), std::string(fileName), request,
                             reportDirectory);
}

MeasuredDesign DesignMeasuredLoadFile(const std::filesystem::path& file, const MeasuredDesignRequest& request,
                                      const std::filesystem::path& reportDirectory) {
    return DesignFromReading(ReadTouchstoneFile(file, request.Port), file.string(), request, reportDirectory);
}

const MatchedNetwork* NetworkToExport(const MeasuredDesign& design) { return NetworkToExport(design.Match); }

const MatchedNetwork* NetworkToExport(const MeasuredMatch& match) {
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
