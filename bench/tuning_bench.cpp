// Speed of live tuning, one element moved, for the order-10 example
// (2 to 4 GHz, 50 to 12.5 ohm) over a sweep of 1001 points: the engine's
// evaluation alone (the sweep and the band's 1001 frequencies), and the
// whole update a slider's step makes in the windows (the evaluation, the
// figures, and the Response chart or the Smith chart drawn again with every
// curve), on the offscreen platform. A frame at 60 Hz is 16.7 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "analysis/build/tuning.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

constexpr int SweepPoints = 1001;

// The example of order 10 designed in the windows, its Response window
// swept over 1001 points and its tuning open.
struct TunedWindows {
    MainWindowFixture f;
    ResponseWindow* response = nullptr;
    TuningPanel* tuning = nullptr;

    TunedWindows() {
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N10");
        d.Calculate();
        d.Trigger("ActionResponse");
        response = f.window->Response();
        SweepRange sweep = response->Sweep();
        sweep.Points = SweepPoints;
        response->SetSweep(sweep);
        tuning = response->Tuning();
        tuning->show();
        QCoreApplication::processEvents();
    }
};

// Made once, at the first benchmark, and gone before the application.
std::unique_ptr<TunedWindows> windows;
TunedWindows& Windows() {
    if (!windows) windows = std::make_unique<TunedWindows>();
    return *windows;
}

// The engine's part: the tuned network's reflection at 1001 sweep
// frequencies and its worst over the band's 1001.
void BM_TunedEvaluation(benchmark::State& s) {
    TuningPanel& tuning = *Windows().tuning;
    const TuningEvaluator evaluator(*tuning.Subject(), Windows().response->Frequencies());
    std::vector<double> values = evaluator.DesignedValues();
    TunedResponse response;
    std::size_t k = 0;
    for (auto _ : s) {
        values[0] = evaluator.DesignedValues()[0] * (k++ % 2 == 0 ? 1.05 : 0.95);
        evaluator.Evaluate(values, response);
        benchmark::DoNotOptimize(response.Band.GammaMax);
    }
}
BENCHMARK(BM_TunedEvaluation)->Unit(benchmark::kMicrosecond);

// One step of an element in the view range(0) (0 return loss, 1 the Smith
// chart) as the windows make it: the element's box set, the evaluation, the
// figures, and the chart painted while the element moves: the tuned curve
// drawn alone over the rest as drawn. range(1) 1: the whole chart drawn
// again instead, as once the values stand still (every curve, the scale
// fitted, the marks beyond it), without a step.
void BM_TuningUpdate(benchmark::State& s) {
    TunedWindows& w = Windows();
    w.response->SetView(s.range(0) == 0 ? ResponseView::ReturnLoss : ResponseView::Smith);
    w.tuning->Settle();
    QCoreApplication::processEvents();
    const bool whole = s.range(1) == 1;
    const double designed = w.tuning->Values()[0];
    std::size_t k = 0;
    for (auto _ : s) {
        if (whole) {
            w.tuning->Settle();
        } else {
            w.tuning->SetValue(1, designed * (k++ % 2 == 0 ? 1.05 : 0.95));
        }
        QCoreApplication::processEvents();
    }
    if (w.response->Frequencies().size() != SweepPoints) s.SkipWithError("not a sweep of 1001 points");
}
BENCHMARK(BM_TuningUpdate)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"smith", "whole"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windows.reset();
    return 0;
}
