// Speed of a design: the synthesis passes alone, the absorbing searches, a
// whole Calculate per mode with its report file, the number-to-text rule, and
// beside them the limits a design cannot beat: the same work with the report's
// text built by the report's own operations but no file written, and the bare
// file system cost of the report file, as it is written (a new file renamed
// over the old) and, for comparison, written in place or synchronised.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/build/best_combination.h"
#include "analysis/build/parasitic_analysis.h"
#include "analysis/build/standard_values.h"
#include "analysis/build/tolerance_analysis.h"
#include "analysis/measured/load_fit.h"
#include "analysis/measured/measured_match.h"
#include "analysis/matching/real_frequency.h"
#include "analysis/matching/refinement.h"
#include "analysis/network/exports.h"
#include "analysis/network/network_analysis.h"
#include "design/calculate.h"
#include "analysis/microstrip/realisation.h"
#include "io/touchstone_reader.h"
#include "core/input_checks.h"
#include "design/load_matching.h"
#include "design/measured_design.h"
#include "design_cases.h"
#include "report/design_report.h"
#include "support/load_data.h"
#include "report/format_pattern.h"
#include "io/whole_file.h"
#include "synthesis/automatic_absorption.h"
#include "synthesis/base_mode.h"
#include "synthesis/manual_placement.h"
#include "synthesis/offset_pass.h"

using namespace zembro;
using namespace zembro::bench;

namespace {

// Writes go nowhere and the open and close are those of a device.
const std::filesystem::path NullDevice = "/dev/null";

// Where report files go: the system's temporary folder (a disk in general)
// and, where there is one, the memory-backed /dev/shm.
struct Place {
    std::string Name;
    std::filesystem::path Base;
};

std::vector<Place> Places() {
    std::vector<Place> places{{"tmp", std::filesystem::temp_directory_path()}};
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
        places.push_back({"shm", "/dev/shm"});
    }
    return places;
}

struct ModeCase {
    std::string Name;
    std::function<DesignRequest()> Make;
};

// The whole-design cases, all of order 10.
std::vector<ModeCase> ModeCases() {
    return {
        {"base", [] { return BaseRequest(10); }},
        {"auto_srl_2nH", [] { return AutomaticRequest(LoadType::SRL, "2", 10); }},
        {"manual", [] { return OffsetRequest(10); }},
    };
}

// Calculate's work with the report into file, or with its text only when
// there is none: the preparation, the limits and the synthesis of the mode.
Outcome CalculateInto(const DesignRequest& request, SynthesisWorkspace& ws, RecordingView& view,
                      const std::optional<std::filesystem::path>& file, DesignState& state) {
    const PreparedDesign prepared = PrepareDesign(request);
    state = prepared.State;
    view.SetStatus("");
    view.Clear();
    DesignReport report(view);
    const ModeSynthesis synthesis = SynthesizeDesign(prepared.Request, prepared.Inputs, prepared.State, ws, report);
    if (file) WriteWholeFile(*file, report.Text(), Durability::Renamed);
    state = synthesis.State;
    return synthesis.Outcome;
}

// --- the synthesis passes alone

void BM_RunBasePass(benchmark::State& s) {
    DesignRequest request = BaseRequest(static_cast<int>(s.range(0)));
    const DesignState state = Prepare(request).State;
    SynthesisWorkspace ws;
    for (auto _ : s) {
        RunBasePass(state, ws);
        benchmark::DoNotOptimize(ws.ElementValues);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RunBasePass)->DenseRange(2, 10, 2);

void BM_RunOffsetPass(benchmark::State& s) {
    DesignRequest request = OffsetRequest(static_cast<int>(s.range(0)));
    const DesignState state = Prepare(request).State;
    SynthesisWorkspace ws;
    for (auto _ : s) {
        auto outcome = RunOffsetPass(state, ws);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(ws.ElementValues);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RunOffsetPass)->DenseRange(2, 10, 2);

// --- the syntheses of the modes, their report as text only

void SynthesisToText(benchmark::State& s, DesignRequest request) {
    RecordingView view;
    const PreparedDesign prepared = Prepare(request);
    SynthesisWorkspace ws;
    for (auto _ : s) {
        view.Clear();
        DesignReport report(view);
        benchmark::DoNotOptimize(SynthesizeDesign(request, prepared.Inputs, prepared.State, ws, report));
    }
    if (ws.Search.PassCount > 0) s.SetLabel(std::to_string(ws.Search.PassCount) + " offset passes");
}

// --- whole designs

void BM_Calculate(benchmark::State& s, const ModeCase& mode, const Place& place) {
    ScratchFolder folder(place.Base);
    const DesignRequest original = mode.Make();
    SynthesisWorkspace ws;
    for (auto _ : s) {
        DesignResult result = Calculate(original, ws);
        WriteReportFile(result, folder.Path());
        if (!result.ReportWritten) s.SkipWithError("the report file was not written");
        benchmark::DoNotOptimize(result);
    }
}

// The same work as a Calculate, with the report's text and no file.
void BM_CalculateReportAsText(benchmark::State& s, const ModeCase& mode) {
    const DesignRequest original = mode.Make();
    DesignState state;
    SynthesisWorkspace ws;
    RecordingView view;
    for (auto _ : s) {
        benchmark::DoNotOptimize(CalculateInto(original, ws, view, std::nullopt, state));
    }
}

// The bare cost of the report file: open with create and truncate, write
// 1 KiB, close, on the same name in the same folder as a Calculate.
void BareReportFile(benchmark::State& s, const std::filesystem::path& file) {
    const std::string kibibyte(1024, 'x');
    for (auto _ : s) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, kibibyte.data(), kibibyte.size()) != static_cast<ssize_t>(kibibyte.size())) {
            s.SkipWithError("the file could not be written");
        }
        if (fd >= 0) ::close(fd);
    }
}

void BM_FileCreateWrite1KiB(benchmark::State& s, const Place& place) {
    ScratchFolder folder(place.Base);
    BareReportFile(s, folder.Path() / ReportFileName);
}

void BM_NullDeviceWrite1KiB(benchmark::State& s) { BareReportFile(s, NullDevice); }
BENCHMARK(BM_NullDeviceWrite1KiB);

// The bare cost of the report file as the report writes it: 1 KiB into a new
// file renamed over the old one, and the same synchronised to the disk as the
// exports are (what fsync would cost every Calculate).
void BM_FileReplace1KiB(benchmark::State& s, const Place& place, Durability durability) {
    ScratchFolder folder(place.Base);
    const std::string kibibyte(1024, 'x');
    for (auto _ : s) {
        if (!WriteWholeFile(folder.Path() / ReportFileName, kibibyte, durability).Written()) {
            s.SkipWithError("the file could not be written");
        }
    }
}

// --- a measured load: a 201-point file across the band, order 10

struct MeasuredCase {
    std::string Name;
    std::function<std::complex<double>(double)> Load;
    const char* F1;
    const char* F2;
};

// A transistor's input and a short antenna, neither of them one of the four
// models; the antenna's refinement runs to its bound on evaluations.
std::vector<MeasuredCase> MeasuredCases() {
    return {{"transistor", zembro::testing::TransistorInput(8, 0.6, 3, 0.4), "1.5", "2.5"},
            {"antenna", zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1"}};
}

std::string MeasuredFile(const MeasuredCase& c) {
    return zembro::testing::OnePortFile(c.Load, zembro::testing::Frequencies(std::stod(c.F1), std::stod(c.F2), 201));
}

MeasuredDesignRequest MeasuredRequest(const MeasuredCase& c) {
    MeasuredDesignRequest request;
    request.Inputs.LowerFreqText = c.F1;
    request.Inputs.UpperFreqText = c.F2;
    request.Inputs.SourceText = "50";
    request.Inputs.Order = 10;
    return request;
}

// The whole measured design: the file read, the fit, the analytic design by
// Calculate with its report file, the evaluation and the refinement.
void BM_MeasuredDesign(benchmark::State& s, const MeasuredCase& c, const Place& place) {
    ScratchFolder folder(place.Base);
    const std::string text = MeasuredFile(c);
    const MeasuredDesignRequest request = MeasuredRequest(c);
    int evaluations = 0;
    for (auto _ : s) {
        const MeasuredDesign d = DesignMeasuredLoad(text, "load.s1p", request, folder.Path());
        if (!d.Ok() || !d.Match.Refined) s.SkipWithError("the measured design did not complete");
        evaluations = d.Match.RefinementEvaluations;
        benchmark::DoNotOptimize(d.Match.Refined);
    }
    s.SetLabel(std::to_string(evaluations) + " evaluations");
}

// Its parts: the reading, the four fits, the refinement alone.
void BM_ReadTouchstone(benchmark::State& s, const MeasuredCase& c) {
    const std::string text = MeasuredFile(c);
    for (auto _ : s) {
        LoadReading reading = ReadTouchstone(text, "load.s1p", 1);
        benchmark::DoNotOptimize(reading);
    }
}

void BM_FitLoadModels(benchmark::State& s, const MeasuredCase& c) {
    const MeasuredLoad load = ReadTouchstone(MeasuredFile(c), "load.s1p", 1).Load;
    const BandSamples band = SamplesInBand(load, std::stod(c.F1), std::stod(c.F2));
    for (auto _ : s) {
        LoadFit fit = FitLoadModels(band.Samples, 50);
        benchmark::DoNotOptimize(fit);
    }
}

void BM_RefineMatch(benchmark::State& s, const MeasuredCase& c) {
    ScratchFolder folder(std::filesystem::temp_directory_path());
    const MeasuredDesignRequest request = MeasuredRequest(c);
    MeasuredDesignRequest analytic = request;
    analytic.Refine = false;
    const MeasuredDesign d = DesignMeasuredLoad(MeasuredFile(c), "load.s1p", analytic, folder.Path());
    if (!d.Match.Analytic) {
        s.SkipWithError("the analytic design did not complete");
        return;
    }
    for (auto _ : s) {
        RefinedMatch refined = RefineMatch(d.Match.Analytic->Network, d.BandSamples);
        benchmark::DoNotOptimize(refined);
    }
}

// The real-frequency start and its refinement at ten elements on the
// broadband antenna (40 ohm and 120 nH in series, 295-405 MHz, 201 samples),
// one family per run.
void BM_RealFrequencyStart(benchmark::State& s, LadderFamily family) {
    std::vector<LoadSample> samples;
    for (double f : testing::Frequencies(0.295, 0.405, 201)) {
        samples.push_back({f, testing::ModelLoad(LoadType::SRL, 40, 120)(f), 1});
    }
    double worst = 1;
    for (auto _ : s) {
        const std::optional<Network> start = RealFrequencyStart(samples, 50, family, 10);
        if (!start) {
            s.SkipWithError("no start was found");
            return;
        }
        RefinedMatch refined = RefineMatch(*start, samples);
        worst = refined.Evaluation.GammaMax;
        benchmark::DoNotOptimize(refined);
    }
    s.counters["GammaMax"] = worst;
}
BENCHMARK_CAPTURE(BM_RealFrequencyStart, lowpass, LadderFamily::Lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealFrequencyStart, highpass, LadderFamily::Highpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealFrequencyStart, bandpass, LadderFamily::Bandpass)->Unit(benchmark::kMillisecond);

// The README's example band (2 to 4 GHz, 12.5 to 50 ohm) realised in
// microstrip on 0.508 mm of er 3.66 with its lengths refined, at each order:
// the goal is 200 ms.
void BM_MicrostripRealisation(benchmark::State& s) {
    SynthesisWorkspace workspace;
    const DesignResult design = Calculate(BaseRequest(static_cast<int>(s.range(0))), workspace);
    const Substrate board = *ShippedLaminate("RO4350B-0.508");
    double worst = 0;
    for (auto _ : s) {
        const MicrostripRealisation r = RealiseInMicrostrip(design.Ladder, board, {}, 2, 4);
        if (!r.Made()) {
            s.SkipWithError(r.Problem.c_str());
            return;
        }
        worst = r.GammaMax;
        benchmark::DoNotOptimize(r);
    }
    s.counters["GammaMax"] = worst;
}
BENCHMARK(BM_MicrostripRealisation)->DenseRange(2, 10, 2)->Unit(benchmark::kMillisecond);

// The refinement's growth with the samples: the transistor's input of
// 6 ohm, 1.1 nH and 8 pF across 0.4 pF at order 10, the analytic network of a
// 201-point file over 2 to 3 GHz refined against the load at `points`
// frequencies over the band.
void BM_RefineMatchPoints(benchmark::State& s, int points) {
    ScratchFolder folder(std::filesystem::temp_directory_path());
    const MeasuredCase c{"transistor", zembro::testing::TransistorInput(6, 1.1, 8, 0.4), "2", "3"};
    MeasuredDesignRequest analytic = MeasuredRequest(c);
    analytic.Refine = false;
    const MeasuredDesign d = DesignMeasuredLoad(MeasuredFile(c), "load.s1p", analytic, folder.Path());
    if (!d.Match.Analytic) {
        s.SkipWithError("the analytic design did not complete");
        return;
    }
    std::vector<LoadSample> samples;
    for (double f : zembro::testing::Frequencies(2, 3, points)) samples.push_back({f, c.Load(f)});
    RefinedMatch refined;
    for (auto _ : s) {
        refined = RefineMatch(d.Match.Analytic->Network, samples);
        benchmark::DoNotOptimize(refined);
    }
    char label[120];
    std::snprintf(label, sizeof label, "|Gamma| %.4f, %d evaluations, %lld sample evaluations",
                  refined.Evaluation.GammaMax, refined.Evaluations, refined.SampleEvaluations);
    s.SetLabel(label);
}

// The search over every ladder family and order up to ten elements for a
// 201-point load that no model is (the transistor's input), on `threads`
// threads (0: every core), and one of its routes alone: the ten-element
// band-pass ladder from the search's own nine-element one, extended and
// refined on one core.
std::vector<LoadSample> SearchBand() {
    std::vector<LoadSample> band;
    const auto load = zembro::testing::TransistorInput(8, 0.6, 3, 0.4);
    for (double f : zembro::testing::Frequencies(1.5, 2.5, 201)) band.push_back({f, load(f)});
    return band;
}

void BM_MatchLoad(benchmark::State& s, unsigned threads) {
    const std::vector<LoadSample> band = SearchBand();
    LoadMatchSettings settings;
    settings.LargestOrder = 10;
    settings.Threads = threads;
    double worst = 0;
    for (auto _ : s) {
        const LoadMatch match = MatchLoad(band, 50, settings);
        if (!match.Chosen) s.SkipWithError("the search chose no route");
        worst = match.Chosen ? match.Routes[*match.Chosen].Network->Evaluation.GammaMax : 0;
        benchmark::DoNotOptimize(worst);
    }
    char label[64];
    std::snprintf(label, sizeof label, "|Gamma| %.4f", worst);
    s.SetLabel(label);
}

void BM_MatchOneRoute(benchmark::State& s) {
    const std::vector<LoadSample> band = SearchBand();
    LoadMatchSettings settings;
    settings.LargestOrder = 9;
    settings.Family = LadderFamily::Bandpass;
    const LoadMatch smaller = MatchLoad(band, 50, settings);
    if (!smaller.Routes.back().Network) {
        s.SkipWithError("no nine-element ladder to extend");
        return;
    }
    settings.Threads = 1;
    for (auto _ : s) {
        RouteOutcome route = MatchOneRoute(band, 50, LadderFamily::Bandpass, 10, settings, {},
                                           &smaller.Routes.back().Network->Network);
        benchmark::DoNotOptimize(route);
    }
}

// --- the number-to-text rule

void BM_FormatPattern(benchmark::State& s, double value, std::string_view pattern) {
    for (auto _ : s) {
        std::string text = FormatPattern(value, pattern);
        benchmark::DoNotOptimize(text);
    }
}

// --- building with real parts: the order-10 example ladder between its
// terminations over its band of 1001 frequencies

struct BuildCase {
    Network Computed;
    BandTermination Band;
};

BuildCase OrderTenBuild() {
    DesignRequest request = BaseRequest(10);
    RecordingView view;
    PreparedDesign prepared = Prepare(request);
    SynthesisWorkspace ws;
    DesignReport report(view);
    SynthesizeDesign(request, prepared.Inputs, prepared.State, ws, report);
    BuildCase c;
    c.Computed = ListElements(request.Topology, prepared.Inputs.LowZOhms, prepared.Inputs.HighZOhms, prepared.State, ws.ElementValues);
    c.Band = DesignBandTermination(c.Computed, prepared.State);
    return c;
}

const SeriesPerKind BenchSeries{ESeries::E12, ESeries::E24};

// 10,000 samples with 5 % inductors of Q 40 and 2 % capacitors of Q 300 on
// the standard values, on range(0) threads (0: every core).
void BM_MonteCarlo(benchmark::State& s) {
    const BuildCase c = OrderTenBuild();
    const Network built = SnapToStandardValues(c.Computed, BenchSeries);
    MonteCarloSettings settings;
    settings.Tolerance = {5, 2};
    settings.Q = {40, 300};
    settings.Samples = 10'000;
    settings.Seed = 1;
    RunControl control;
    control.Threads = static_cast<unsigned>(s.range(0));
    for (auto _ : s) {
        MonteCarloResult result = RunMonteCarlo(built, c.Band, settings, control);
        benchmark::DoNotOptimize(result.Yield);
    }
}
BENCHMARK(BM_MonteCarlo)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with lossless parts, where one port's reflection gives the other's.
void BM_MonteCarloLossless(benchmark::State& s) {
    const BuildCase c = OrderTenBuild();
    const Network built = SnapToStandardValues(c.Computed, BenchSeries);
    MonteCarloSettings settings;
    settings.Tolerance = {5, 2};
    settings.Samples = 10'000;
    RunControl control;
    control.Threads = static_cast<unsigned>(s.range(0));
    for (auto _ : s) {
        MonteCarloResult result = RunMonteCarlo(built, c.Band, settings, control);
        benchmark::DoNotOptimize(result.Yield);
    }
}
BENCHMARK(BM_MonteCarloLossless)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The best of the 2^10 combinations of standard neighbours.
void BM_BestCombination(benchmark::State& s) {
    const BuildCase c = OrderTenBuild();
    for (auto _ : s) {
        auto best = FindBestCombination(c.Computed, BenchSeries, c.Band);
        if (!best || best->Combinations != 1024) s.SkipWithError("not the 1024 combinations");
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BestCombination)->UseRealTime()->Unit(benchmark::kMillisecond);

// The parasitics of the shipped table's 0402 parts on the standard values,
// and the re-centring around the computed values (a local search: the
// candidates' sets are far too many to compare all).
void BM_ParasiticsAndRecentring(benchmark::State& s) {
    const BuildCase c = OrderTenBuild();
    const Network built = SnapToStandardValues(c.Computed, BenchSeries);
    PartModels models;
    models.Case = CaseSize::C0402;
    models.Table = ReadPartsTableFile(ZEMBRO_PARTS_TABLE).Table;
    models.Recentre = true;
    for (auto _ : s) {
        ParasiticBuild p = AnalyseParasitics(c.Computed, built, BenchSeries, {}, models, c.Band);
        if (p.Problem || !p.Recentred) s.SkipWithError("no re-centring");
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ParasiticsAndRecentring)->UseRealTime()->Unit(benchmark::kMillisecond);

// The cases through the mirrored preparation must give what Calculate gives:
// the same state, panel and report file. Otherwise the synthesis figures would
// time another design than the whole-design ones.
bool PreparationMatchesCalculate() {
    std::vector<ModeCase> cases = ModeCases();
    for (int order = 2; order <= 10; order += 2) {
        cases.push_back({"base N" + std::to_string(order), [order] { return BaseRequest(order); }});
        cases.push_back({"offset N" + std::to_string(order), [order] { return OffsetRequest(order); }});
    }
    cases.push_back({"auto_srl_1nH_n4", [] { return AutomaticRequest(LoadType::SRL, "1", 4); }});
    cases.push_back({"auto_src_2pF_n4", [] { return AutomaticRequest(LoadType::SRC, "2", 4); }});
    bool same = true;
    for (const ModeCase& c : cases) {
        ScratchFolder folder(std::filesystem::temp_directory_path());
        SynthesisWorkspace ws1;
        DesignResult calculated = Calculate(c.Make(), ws1);
        WriteReportFile(calculated, folder.Path());

        DesignState state;
        SynthesisWorkspace ws2;
        RecordingView view2;
        CalculateInto(c.Make(), ws2, view2, folder.Path() / "mirrored.prt", state);

        const bool ok = state == calculated.State && calculated.Panel == view2.Panel &&
                        calculated.Status == view2.Status &&
                        zembro::testing::ReadFile(folder.Path() / ReportFileName) ==
                            zembro::testing::ReadFile(folder.Path() / "mirrored.prt");
        if (!ok) std::fprintf(stderr, "the prepared design %s differs from its Calculate\n", c.Name.c_str());
        same = same && ok;
    }
    return same;
}

// --- the response sweep and its export

// The example band at N=10, the ladder the sweep benchmarks analyse.
DesignResult SweptDesign() {
    SynthesisWorkspace ws;
    return Calculate(BaseRequest(10), ws);
}

// The design's sweep of points frequencies: each point's every figure, by the
// ladder update or by the general chain product.
void BM_SweepNetwork(benchmark::State& s, ChainProduct how) {
    const DesignResult d = SweptDesign();
    const std::vector<double> f = ResponseSweepGHz(d.State, static_cast<int>(s.range(0)));
    for (auto _ : s) {
        double sum = 0;
        for (double x : f) sum += AnalyseNetwork(d.Ladder, x, how).GroupDelayNs;
        benchmark::DoNotOptimize(sum);
    }
    s.SetItemsProcessed(s.iterations() * s.range(0));
}
BENCHMARK_CAPTURE(BM_SweepNetwork, ladder, ChainProduct::LadderUpdate)
    ->RangeMultiplier(10)
    ->Range(100, 1000000)
    ->Arg(10001)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepNetwork, general, ChainProduct::General)->Arg(10001)->Unit(benchmark::kMillisecond);

DesignedLadder SweptLadder(int points) {
    SynthesisWorkspace ws;
    const DesignResult d = Calculate(BaseRequest(10), ws);
    DesignedLadder design = DesignedLadderOf(d.Ladder, d.Request, d.State, ws.ElementValues);
    design.SweepGHz = ResponseSweepGHz(d.State, points);
    return design;
}

// The response export of points frequencies into a file of the temporary
// folder, whole and synchronised, as zembro-batch writes it.
void BM_ResponseExport(benchmark::State& s) {
    const DesignedLadder design = SweptLadder(static_cast<int>(s.range(0)));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zembro_bench_response.csv";
    for (auto _ : s) {
        if (!WriteExport(ExportFormat::Response, design, file).Written()) s.SkipWithError("not written");
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ResponseExport)->RangeMultiplier(10)->Range(100, 1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The machine's limit beside it: the same bytes, made beforehand, written
// into a new file and synchronised to the disk, with nothing else done.
void BM_BareWriteOfTheExport(benchmark::State& s) {
    const std::string text = MakeExport(ExportFormat::Response, SweptLadder(static_cast<int>(s.range(0)))).Text;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zembro_bench_bare.csv";
    for (auto _ : s) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_BareWriteOfTheExport)->RangeMultiplier(10)->Range(100, 1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peak resident memory of a process that makes the response export of
// points frequencies, the sweep's frequencies included: a child process of
// its own, its peak set back before it starts (clear_refs) and read after
// it (VmHWM), in KiB; -1 where the kernel gives none.
long long ExportPeakKiB(int points) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("zembro_bench_peak_" + std::to_string(::getpid()) + ".csv");
        const bool written = WriteExport(ExportFormat::Response, SweptLadder(points), file).Written();
        std::filesystem::remove(file);
        long long kib = -1;
        std::ifstream status("/proc/self/status");
        for (std::string line; written && std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) kib = std::atoll(line.c_str() + 6);
        }
        const std::string said = std::to_string(kib);
        if (::write(ends[1], said.data(), said.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(ends[1]);
    char buffer[32] = {};
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return n > 0 ? std::atoll(buffer) : -1;
}

// --- the Touchstone reader over files of many lines

// A one-port file of lines frequencies, RI, as a network analyser writes it.
std::string TouchstoneOfLines(int lines) {
    std::string text = "! a measured load\n# GHz S RI R 50\n";
    char row[96];
    for (int i = 0; i < lines; ++i) {
        const double f = 0.1 + 9.9 * i / lines;
        std::snprintf(row, sizeof row, "%.9f %.12f %.12f\n", f, 0.3 * std::cos(f), -0.4 * std::sin(f));
        text += row;
    }
    return text;
}

void BM_ReadTouchstoneLines(benchmark::State& s) {
    const std::string text = TouchstoneOfLines(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        LoadReading reading = ReadTouchstone(text, "load.s1p", 1);
        if (!reading.Ok()) s.SkipWithError("not read");
        benchmark::DoNotOptimize(reading);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadTouchstoneLines)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// The machine's limit beside it: the same file read whole from the page
// cache into a buffer (ReadWholeFile), with no parsing.
void BM_BareReadTouchstoneLines(benchmark::State& s) {
    const std::string text = TouchstoneOfLines(static_cast<int>(s.range(0)));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zembro_bench_load.s1p";
    std::ofstream(file, std::ios::binary) << text;
    for (auto _ : s) {
        WholeFileReading reading = ReadWholeFile(file, text.size());
        benchmark::DoNotOptimize(reading);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_BareReadTouchstoneLines)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// The reader from its file: opened, its size checked, read and parsed.
void BM_ReadTouchstoneFileLines(benchmark::State& s) {
    const std::string text = TouchstoneOfLines(static_cast<int>(s.range(0)));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zembro_bench_read.s1p";
    std::ofstream(file, std::ios::binary) << text;
    for (auto _ : s) {
        LoadReading reading = ReadTouchstoneFile(file, 1);
        benchmark::DoNotOptimize(reading);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadTouchstoneFileLines)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);



void RegisterCases() {
    benchmark::RegisterBenchmark("BM_SynthesizeBaseMode/N10/text", SynthesisToText, BaseRequest(10));
    benchmark::RegisterBenchmark("BM_SynthesizeAutomaticAbsorption/SRL_1nH_N4/text", SynthesisToText,
                                 AutomaticRequest(LoadType::SRL, "1", 4));
    benchmark::RegisterBenchmark("BM_SynthesizeAutomaticAbsorption/SRC_2pF_N4/text", SynthesisToText,
                                 AutomaticRequest(LoadType::SRC, "2", 4));
    benchmark::RegisterBenchmark("BM_SynthesizeAutomaticAbsorption/SRL_2nH_N10/text", SynthesisToText,
                                 AutomaticRequest(LoadType::SRL, "2", 10));
    benchmark::RegisterBenchmark("BM_SynthesizeManualPlacement/N10/text", SynthesisToText,
                                 OffsetRequest(10));

    static const std::vector<ModeCase> modes = ModeCases();
    static const std::vector<Place> places = Places();
    for (const ModeCase& mode : modes) {
        for (const Place& place : places) {
            benchmark::RegisterBenchmark(("BM_Calculate/" + mode.Name + "/" + place.Name).c_str(), BM_Calculate,
                                         mode, place);
        }
        benchmark::RegisterBenchmark(("BM_Calculate/" + mode.Name + "/text").c_str(), BM_CalculateReportAsText,
                                     mode);
    }
    for (const Place& place : places) {
        benchmark::RegisterBenchmark(("BM_FileCreateWrite1KiB/" + place.Name).c_str(), BM_FileCreateWrite1KiB,
                                     place);
        benchmark::RegisterBenchmark(("BM_FileReplace1KiB/" + place.Name).c_str(), BM_FileReplace1KiB, place,
                                     Durability::Renamed);
        benchmark::RegisterBenchmark(("BM_FileReplaceSync1KiB/" + place.Name).c_str(), BM_FileReplace1KiB, place,
                                     Durability::Synchronised);
    }

    static const std::vector<MeasuredCase> measured = MeasuredCases();
    for (const MeasuredCase& c : measured) {
        benchmark::RegisterBenchmark(("BM_MeasuredDesign/" + c.Name + "/tmp").c_str(), BM_MeasuredDesign, c,
                                     places.front())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ReadTouchstone/" + c.Name).c_str(), BM_ReadTouchstone, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_FitLoadModels/" + c.Name).c_str(), BM_FitLoadModels, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RefineMatch/" + c.Name).c_str(), BM_RefineMatch, c)
            ->Unit(benchmark::kMillisecond);
    }

    for (const unsigned threads : {1u, 0u}) {
        benchmark::RegisterBenchmark(
            ("BM_MatchLoad/transistor_201/" + std::string(threads == 0 ? "every_core" : "one_core")).c_str(),
            BM_MatchLoad, threads)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_MatchOneRoute/transistor_201/bandpass_10", BM_MatchOneRoute)
        ->Unit(benchmark::kMillisecond);

    for (int points : {333, 3'333, 33'333, 100'001}) {
        benchmark::RegisterBenchmark(("BM_RefineMatchPoints/transistor_2_3GHz/" + std::to_string(points)).c_str(),
                                     BM_RefineMatchPoints, points)
            ->Unit(benchmark::kMillisecond);
    }

    struct PatternCase {
        const char* Pattern;
        double Value;
    };
    // Typical figures of the example design: order, bandwidth, losses, VSWR, elements.
    static const PatternCase patterns[] = {{"##", 10},          {"###.##", 66.666666666666671},
                                           {"##.####", 1.9382002601611283}, {"##.###", 1.3881237},
                                           {"#0.####", 2.9083428},          {"#0.###", 0.11612903}};
    for (const PatternCase& p : patterns) {
        benchmark::RegisterBenchmark((std::string("BM_FormatPattern/") + p.Pattern).c_str(),
                                     BM_FormatPattern, p.Value, std::string_view(p.Pattern));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The export's peak memory at each sweep length, as lines of figures.
    if (argc == 2 && std::string(argv[1]) == "--export-peaks") {
        for (int points = 100; points <= 1000000; points *= 10) {
            std::printf("RESULT export_peak_kib_%d %lld\n", points, ExportPeakKiB(points));
        }
        return 0;
    }
    if (!PreparationMatchesCalculate()) return 1;
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
