// zembro-batch: the command line read into a job, the job run through the
// engine, the run emitted. The designs, their exports' texts and builds are
// made here; the options and the emitted files are read and written by the
// steps before and after.

#include "cli/batch_run.h"

#include <algorithm>
#include <memory>

#include "analysis/build/bill_of_materials.h"
#include "analysis/microstrip/layout_writers.h"
#include "cli/batch_job.h"
#include "core/enum_names.h"

namespace zembro {

namespace {

// The figures the JSON shows beside a run of Calculate: the listed elements
// of a completed design; for the automatic mode the gain-bandwidth limit and,
// after DesiredQTooLarge, the advice on the order.
DesignFigures FiguresOf(const DesignRequest& request, const DesignState& state, const DesignResult& result) {
    DesignFigures figures;
    if (IsCompleted(result.Outcome)) figures.Elements = result.Ladder.Branches;
    if (result.Mode == DesignMode::AutomaticAbsorption) {
        figures.Limit = ComputeAbsorptionLimit(request, result.Inputs, state, result.Outcome);
        if (result.Outcome == Outcome::DesiredQTooLarge) {
            figures.Advice = AdviseOnQTooLarge(request, result.Inputs, state);
        }
    }
    return figures;
}

MeasuredDesignRequest MeasuredRequestOf(const BatchJob& job) {
    MeasuredDesignRequest mr;
    mr.Port = job.LoadPort;
    mr.Inputs.LowerFreqText = job.Request.LowerFreqText;
    mr.Inputs.UpperFreqText = job.Request.UpperFreqText;
    mr.Inputs.SourceText = job.SourceText;
    mr.Inputs.Order = AnalyticOrderFor(job.Request.Order);
    if (job.LoadModel) mr.Inputs.Model = LoadModelFromName(*job.LoadModel);
    mr.Refine = !job.NoRefine;
    mr.Search.LargestOrder = job.Request.Order;
    mr.Search.Limits = job.Limits;
    mr.Search.TargetReturnLossDb = job.TargetReturnLossDb;
    for (const LadderFamily family : AllLadderFamilies) {
        if (job.Family == LadderFamilyName(family)) mr.Search.Family = family;
    }
    return mr;
}

// A measured load: its fit and design, the network's exports and, for a
// passive load, its build. Nothing more when the data stopped it.
void RunMeasured(const BatchJob& job, BatchRun& run) {
    run.Measured = DesignMeasuredLoadFile(*job.LoadFile, MeasuredRequestOf(job));
    const MeasuredDesign& d = *run.Measured;
    if (!d.Ok()) return;
    run.Figures = FiguresOf(d.Request, d.State, d.Calculation);
    const MatchedNetwork* network = NetworkToExport(d);
    run.Designed = network != nullptr;
    for (const ExportOption& e : BatchExports) {
        if (job.*e.File) run.Exports.push_back({*(job.*e.File), MakeMeasuredExport(*e.NetworkFormat, d)});
    }
    if (!job.BuildAsked || network == nullptr) return;
    // The build takes a passive load: a resistance above 0 at every in-band frequency.
    if (const LoadSample* s = UnbuildableSample(d.BandSamples)) {
        run.Unbuildable = "line " + std::to_string(s->Line) + ": " + UnbuildableSampleText(*s);
    } else {
        run.Analysis = AnalyseMeasuredBuild(network->Network, d.SourceOhms, d.BandSamples, job.Build);
    }
}

// The listed ladder in microstrip over the design's band, and the texts of
// its files; without a realisation each file is named as having none.
void RunMicrostrip(const BatchJob& job, BatchRun& run) {
    const double f1 = run.Calculation.Inputs.LowerFreqGHz, f2 = run.Calculation.Inputs.UpperFreqGHz;
    if (run.Designed) run.Strip = RealiseInMicrostrip(run.Calculation.Ladder, job.Board, job.StripLimits, f1, f2);
    const bool made = run.Strip && run.Strip->Made();
    for (const MicrostripOutputOption& o : MicrostripOutputs) {
        const std::optional<std::string>& file = job.*o.File;
        if (!file) continue;
        std::optional<ExportText> text;
        if (made) {
            const MicrostripNetwork& n = run.Strip->Network;
            std::string body;
            if (o.File == &BatchJob::FootprintFile) {
                const std::string stem = std::filesystem::path(*file).stem().string();
                body = MicrostripFootprint(n, stem.empty() ? "zembro_microstrip" : stem);
            } else if (o.File == &BatchJob::DxfFile) {
                body = MicrostripDxf(n);
            } else if (o.File == &BatchJob::SectionsCsvFile) {
                body = MicrostripSectionsCsv(n);
            } else if (o.File == &BatchJob::SectionsResponseFile) {
                body = MicrostripResponseCsv(n, run.Calculation.Ladder, f1, f2);
            } else {
                body = MicrostripSpiceNetlist(n, f1, f2);
            }
            text = ExportText{std::move(body), ExportRefusal::None};
        }
        run.StripExports.push_back({*file, text});
    }
}

// The design of the options by Calculate, its report file, its exports (of
// a completed design only) and its build.
void RunDesign(const BatchJob& job, BatchRun& run) {
    run.Calculation = Calculate(job.Request, run.Workspace);
    run.Request = run.Calculation.Request;  // as designed: a corrected offset text in place
    run.State = run.Calculation.State;
    run.View.Panel = run.Calculation.Panel;
    run.View.Status = run.Calculation.Status;
    run.Figures = FiguresOf(run.Request, run.State, run.Calculation);
    run.Designed = IsCompleted(run.Calculation.Outcome);
    for (const ExportOption& e : BatchExports) {
        if (!(job.*e.File)) continue;
        std::optional<ExportText> text;
        if (run.Designed) {
            DesignedLadder design =
                DesignedLadderOf(run.Calculation.Ladder, run.Request, run.State, run.Workspace.ElementValues);
            // The netlist's bench keeps the design's own sweep; the element table has none.
            if (e.Format != ExportFormat::SpiceNetlist) design.SweepGHz = ResponseSweepGHz(run.State, job.SweepPoints);
            text = MakeExport(e.Format, design);
        }
        run.Exports.push_back({*(job.*e.File), std::move(text)});
    }
    if (job.Refine && run.Designed) run.Typed = RefineTypedDesign(run.Calculation, job.Limits);
    if (job.BuildAsked && run.Designed) {
        run.Analysis = AnalyseDesignBuild(run.Calculation.Ladder, DesignedBuildOf(run.Request, run.State), job.Build);
    }
    if (job.Microstrip) RunMicrostrip(job, run);
}

}  // namespace

int AnalyticOrderFor(int largestElements) { return std::clamp(largestElements - largestElements % 2, 2, 10); }

void RunBatchJob(const BatchJob& job, BatchRun& run) {
    if (job.LoadFile) {
        RunMeasured(job, run);
        if (!run.Measured->Ok()) return;
    } else {
        RunDesign(job, run);
    }
    if (job.BomFile) {
        run.Bom = PlannedExport{*job.BomFile, run.Analysis ? std::optional<ExportText>(BillOfMaterialsCsv(
                                                                 *run.Analysis, job.Build))
                                                           : std::nullopt};
    }
}

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const BatchCommand command = ParseBatchCommandLine(arguments, out, err);
    if (!command.Job) return command.ExitStatus;
    auto run = std::make_unique<BatchRun>();
    RunBatchJob(*command.Job, *run);
    WriteBatchOutputs(*command.Job, *run);
    return EmitBatchRun(*command.Job, *run, out, err);
}

}  // namespace zembro
