#!/usr/bin/env bash
# Builds the benchmarks (Release, into build-bench/ or the folder given as the first
# argument) and runs them all: the engine's speed and live tuning's (Google Benchmark, 5 repetitions),
# the start-up against a minimal Qt program and the same window with one line of text
# (30 starts each) and a session of
# 10,000 Calculates through the main window; then prints a table of medians and ratios.
# ZEMBRO_BENCH_REPETITIONS, ZEMBRO_BENCH_STARTS and ZEMBRO_BENCH_CALCULATES change the counts;
# ZEMBRO_BENCH_FILTER runs only the engine's benchmarks whose names it matches (a regular
# expression, e.g. 'Sweep|Export|Touchstone'), and ZEMBRO_BENCH_ENGINE_ONLY=1 leaves out the
# start-up and the session.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
repetitions="${ZEMBRO_BENCH_REPETITIONS:-5}"
starts="${ZEMBRO_BENCH_STARTS:-30}"
calculates="${ZEMBRO_BENCH_CALCULATES:-10000}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMBRO_BENCH=ON >/dev/null
if ! grep -q "build bench/engine_bench" "$build/build.ninja"; then
  echo "Google Benchmark is missing: run scripts/install-deps.sh --test first" >&2
  exit 1
fi
targets=(engine_bench zembro-batch)
if [ "${ZEMBRO_BENCH_ENGINE_ONLY:-0}" != 1 ] && grep -q "build bench/session_bench" "$build/build.ninja"; then
  targets+=(minimal_window text_window zembro_first_show startup_bench session_bench tuning_bench)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
: >"$out/figures.raw"

echo "=== engine: $repetitions repetitions of each benchmark"
"$build/bench/engine_bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_filter="${ZEMBRO_BENCH_FILTER:-.}" \
  --benchmark_out="$out/engine.csv" --benchmark_out_format=csv
# name (without _median) and median wall time in ns; name@bps and its bytes per second where it has them
awk -F, '$1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name);
          f = ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : ($5 == "s") ? 1e9 : 1; print name, $3 * f
          if ($6 != "") print name "@bps", $6 }' \
  "$out/engine.csv" >"$out/figures"

echo "=== the response export's peak memory, one process per sweep length"
"$build/bench/engine_bench" --export-peaks | tee -a "$out/figures.raw"
echo "=== the same sweep in numpy (N=10, 10,001 frequencies, median of 51)"
"$build/cli/zembro-batch" --f1 2 --f2 4 --zhigh 50 --zlow 12.5 --order 10 --dir "$out" --csv "$out/elements.csv" >/dev/null
numpy_python=""
for candidate in python3 /usr/bin/python3; do
  if [ -z "$numpy_python" ] && command -v "$candidate" >/dev/null && "$candidate" -c "import numpy" 2>/dev/null; then
    numpy_python="$candidate"
  fi
done
if [ -n "$numpy_python" ]; then
  "$numpy_python" "$root/bench/numpy_sweep.py" "$out/elements.csv" 2 4 10001 51 | tee -a "$out/figures.raw"
else
  echo "numpy is missing: run scripts/install-deps.sh --test first"
fi
grep -h '^RESULT ' "$out/figures.raw" | cut -d' ' -f2- >>"$out/figures"

if [ "${ZEMBRO_BENCH_ENGINE_ONLY:-0}" != 1 ] && [ -x "$build/bench/tuning_bench" ]; then
  echo "=== live tuning: $repetitions repetitions of each benchmark"
  "$build/bench/tuning_bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/tuning.csv" --benchmark_out_format=csv 2>/dev/null
  awk -F, '$1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name);
            f = ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : ($5 == "s") ? 1e9 : 1; print name, $3 * f }' \
    "$out/tuning.csv" >>"$out/figures"
fi

if [ "${ZEMBRO_BENCH_ENGINE_ONLY:-0}" != 1 ] && [ -x "$build/bench/startup_bench" ]; then
  echo "=== start-up: $starts starts of each program"
  "$build/bench/startup_bench" "$build/bench/minimal_window" "$build/bench/zembro_first_show" "$starts" |
    tee "$out/startup.txt"
  echo "=== start-up: the minimal program against the same window with one line of text"
  "$build/bench/startup_bench" "$build/bench/minimal_window" "$build/bench/text_window" "$starts" |
    grep -v '^RESULT' | sed 's/zembro /text   /'
  echo "=== session: $calculates Calculates through the main window"
  QT_QPA_PLATFORM=offscreen "$build/bench/session_bench" "$calculates" 2>/dev/null | tee "$out/session.txt"
  grep -h '^RESULT ' "$out/startup.txt" "$out/session.txt" | cut -d' ' -f2- >>"$out/figures"
fi

awk -v cores="$(nproc)" '
  { v[$1] = $2 }
  function has(k) { return k in v }
  function us(k) { return has(k) ? sprintf("%10.2f us", v[k] / 1000) : sprintf("%13s", "-") }
  function ms(k) { return has(k) ? sprintf("%10.2f ms", v[k] / 1e6) : sprintf("%13s", "-") }
  function ns(k) { return has(k) ? sprintf("%10.0f ns", v[k]) : sprintf("%13s", "-") }
  function ratio(a, b) { return (has(a) && has(b) && v[b] > 0) ? v[a] / v[b] : -1 }
  function verdict(ok) { return ok ? "met" : "MISSED" }
  END {
    printf "\nMedians (wall time), %d cores\n", cores
    printf "\n%-44s %13s\n", "synthesis without report", "median"
    for (n = 2; n <= 10; n += 2) printf "%-44s %s\n", "RunBasePass N=" n, ns("BM_RunBasePass/" n)
    for (n = 2; n <= 10; n += 2) printf "%-44s %s\n", "RunOffsetPass N=" n, ns("BM_RunOffsetPass/" n)
    printf "\n%-44s %13s\n", "synthesis, report as text, no file", "median"
    printf "%-44s %s\n", "SynthesizeBaseMode N=10", us("BM_SynthesizeBaseMode/N10/text")
    printf "%-44s %s\n", "SynthesizeAutomaticAbsorption SRL 1 nH N=4", us("BM_SynthesizeAutomaticAbsorption/SRL_1nH_N4/text")
    printf "%-44s %s\n", "SynthesizeAutomaticAbsorption SRC 2 pF N=4", us("BM_SynthesizeAutomaticAbsorption/SRC_2pF_N4/text")
    printf "%-44s %s\n", "SynthesizeAutomaticAbsorption SRL 2 nH N=10", us("BM_SynthesizeAutomaticAbsorption/SRL_2nH_N10/text")
    printf "%-44s %s\n", "SynthesizeManualPlacement N=10", us("BM_SynthesizeManualPlacement/N10/text")
    printf "\n%-30s %13s %13s %13s\n", "whole Calculate, N=10", "temp folder", "/dev/shm", "no file"
    split("base auto_srl_2nH manual", modes, " ")
    for (i = 1; i <= 3; ++i) {
      m = modes[i]
      printf "%-30s %s %s %s\n", m, us("BM_Calculate/" m "/tmp"), us("BM_Calculate/" m "/shm"), us("BM_Calculate/" m "/text")
    }
    printf "%-30s %s %s %s\n", "bare new file 1 KiB + rename", us("BM_FileReplace1KiB/tmp"),
           us("BM_FileReplace1KiB/shm"), us("-")
    printf "%-30s %s %s %s\n", "the same with fsync", us("BM_FileReplaceSync1KiB/tmp"),
           us("BM_FileReplaceSync1KiB/shm"), us("-")
    printf "%-30s %s %s %s\n", "bare write in place 1 KiB", us("BM_FileCreateWrite1KiB/tmp"),
           us("BM_FileCreateWrite1KiB/shm"), us("BM_NullDeviceWrite1KiB")
    printf "%-30s %13.2f %13.2f %13s\n", "base / bare new file + rename", ratio("BM_Calculate/base/tmp", "BM_FileReplace1KiB/tmp"),
           ratio("BM_Calculate/base/shm", "BM_FileReplace1KiB/shm"), "-"
    printf "%-30s %13.2f %13.2f %13s\n", "base without file / bare in place", ratio("BM_Calculate/base/text", "BM_FileCreateWrite1KiB/tmp"),
           ratio("BM_Calculate/base/text", "BM_FileCreateWrite1KiB/shm"), "-"
    printf "\n%-44s %13s %9s\n", "Monte Carlo: 10,000 samples, N=10, 1001 f", "median", "speed-up"
    split("1 2 4 8 0", threads, " ")
    for (i = 1; i <= 5; ++i) {
      k = "BM_MonteCarlo/" threads[i] "/real_time"
      label = threads[i] == 0 ? "every core (" cores "), Q 40/300" : threads[i] " threads, Q 40/300"
      printf "%-44s %s %9.2f\n", label, ms(k), ratio("BM_MonteCarlo/1/real_time", k)
    }
    printf "%-44s %s %9.2f\n", "lossless parts, 1 thread", ms("BM_MonteCarloLossless/1/real_time"), 1
    printf "%-44s %s %9.2f\n", "lossless parts, every core", ms("BM_MonteCarloLossless/0/real_time"),
           ratio("BM_MonteCarloLossless/1/real_time", "BM_MonteCarloLossless/0/real_time")
    printf "\n%-44s %13s %13s %9s\n", "the same per instruction set (lossy)", "1 thread", "every core", "GFLOP/s"
    split("baseline avx2 avx512", paths, " ")
    for (i = 1; i <= 3; ++i) {
      one = "BM_MonteCarloPath/" (i - 1) "/1/real_time"; all = "BM_MonteCarloPath/" (i - 1) "/0/real_time"
      # 235 operations per frequency of a sample, 1001 frequencies, 10,000 samples
      printf "%-44s %s %s %4.1f/%4.0f\n", paths[i], ms(one), ms(all), has(one) ? 2.35235e9 / v[one] : 0,
             has(all) ? 2.35235e9 / v[all] : 0
    }
    printf "%-44s %s\n", "best of 1024 combinations, N=10", ms("BM_BestCombination/real_time")
    printf "%-44s %s %s\n", "microstrip realisation, refined, N=4 / N=10", ms("BM_MicrostripRealisation/4"), ms("BM_MicrostripRealisation/10")
    printf "%-44s %s\n", "parasitics and re-centring, 0402, N=10", ms("BM_ParasiticsAndRecentring/real_time")
    printf "\n%-30s %13s %13s\n", "measured load, 201 points, N=10", "transistor", "antenna"
    printf "%-30s %s %s\n", "read the file", us("BM_ReadTouchstone/transistor"), us("BM_ReadTouchstone/antenna")
    printf "%-30s %s %s\n", "fit the four models", us("BM_FitLoadModels/transistor"), us("BM_FitLoadModels/antenna")
    printf "%-30s %s %s\n", "refine the network", ms("BM_RefineMatch/transistor"), ms("BM_RefineMatch/antenna")
    printf "%-30s %s %s\n", "whole design (temp folder)", ms("BM_MeasuredDesign/transistor/tmp"), ms("BM_MeasuredDesign/antenna/tmp")
    printf "\n%-12s %13s %13s %13s %13s %11s\n", "sweep, N=10", "analysis", "export", "bare write", "export/bare", "peak"
    for (n = 100; n <= 1000000; n *= 10) {
      k = "BM_ResponseExport/" n "/real_time"; b = "BM_BareWriteOfTheExport/" n "/real_time"
      printf "%-12s %s %s %s %13.2f %7.1f MB\n", n " points", ms("BM_SweepNetwork/ladder/" n), ms(k), ms(b), ratio(k, b),
             has("export_peak_kib_" n) ? v["export_peak_kib_" n] * 1024 / 1e6 : -1
    }
    printf "%-44s %s\n", "10,001 points by the ladder update", ms("BM_SweepNetwork/ladder/10001")
    printf "%-44s %s\n", "10,001 points by the general chain product", ms("BM_SweepNetwork/general/10001")
    printf "%-44s %s\n", "10,001 points in numpy, series/shunt cascade", ms("numpy_sweep_10001_ns")
    printf "\n%-16s %13s %13s %13s %13s %13s\n", "Touchstone reader", "parse", "MB/s", "from file", "bare read", "MB/s"
    for (n = 1000; n <= 100000; n *= 10) {
      p = "BM_ReadTouchstoneLines/" n; f = "BM_ReadTouchstoneFileLines/" n; b = "BM_BareReadTouchstoneLines/" n
      printf "%-16s %s %13.0f %s %s %13.0f\n", n " lines", ms(p), has(p "@bps") ? v[p "@bps"] / 1e6 : -1, ms(f), ms(b),
             has(b "@bps") ? v[b "@bps"] / 1e6 : -1
    }
    printf "\n%-44s %13s %13s\n", "live tuning, N=10, a sweep of 1001 points", "return loss", "Smith chart"
    printf "%-44s %s %s\n", "the evaluation alone (sweep and band)", us("BM_TunedEvaluation"), us("-")
    printf "%-44s %s %s\n", "a step while the element moves", ms("BM_TuningUpdate/smith:0/whole:0"), ms("BM_TuningUpdate/smith:1/whole:0")
    printf "%-44s %s %s\n", "the whole chart once it stands still", ms("BM_TuningUpdate/smith:0/whole:1"), ms("BM_TuningUpdate/smith:1/whole:1")
    printf "\n%-44s %13s\n", "FormatPattern", "median"
    split("## ###.## ##.#### ##.### #0.#### #0.###", patterns, " ")
    for (i = 1; i <= 6; ++i) printf "%-44s %s\n", "\"" patterns[i] "\"", ns("BM_FormatPattern/" patterns[i])
    if (has("startup_time_ratio")) {
      printf "\n%-30s %13s %13s %13s\n", "start-up to first show", "minimal", "zembro", "ratio"
      printf "%-30s %10.2f ms %10.2f ms %13.2f\n", "time", v["startup_shown_ms_minimal"], v["startup_shown_ms_zembro"], v["startup_time_ratio"]
      printf "%-30s %9d KiB %9d KiB %13.2f\n", "peak memory", v["startup_peak_kib_minimal"], v["startup_peak_kib_zembro"], v["startup_memory_ratio"]
      printf "\n%-44s %13s\n", "session, " v["session_calculates"] " Calculates (one run)", "KiB"
      printf "%-44s %13d\n", "resident after the first Calculate", v["session_resident_first_kib"]
      printf "%-44s %13d\n", "resident at the end", v["session_resident_end_kib"]
      printf "%-44s %13d\n", "resident growth since the first", v["session_resident_growth_kib"]
      printf "%-44s %13d\n", "resident growth since the warm-up", v["session_resident_growth_after_warmup_kib"]
      printf "%-44s %13d\n", "heap-in-use growth since the first", v["session_heap_growth_kib"]
      printf "%-44s %13d\n", "heap-in-use growth since the warm-up", v["session_heap_growth_after_warmup_kib"]
    }
    printf "\ngoals\n"
    r = ratio("BM_Calculate/base/tmp", "BM_FileReplace1KiB/tmp")
    printf "  base design N=10 within 2x its bare report file, new file + rename (temp folder): %.2f  %s\n", r, verdict(r >= 0 && r <= 2)
    r = ratio("BM_Calculate/base/text", "BM_FileCreateWrite1KiB/shm")
    printf "  base Calculate N=10 without its file within 0.3x a bare write in place (/dev/shm): %.2f  %s\n", r, verdict(r >= 0 && r <= 0.3)
    m = v["BM_MeasuredDesign/transistor/tmp"]; if (v["BM_MeasuredDesign/antenna/tmp"] > m) m = v["BM_MeasuredDesign/antenna/tmp"]
    m /= 1e6
    printf "  measured design N=10 from a 201-point file within 50 ms (the slower load): %.2f ms  %s\n", m, verdict(m > 0 && m <= 50)
    s = v["BM_RunBasePass/10"] / 1000
    printf "  base synthesis N=10 well under 5 us: %.2f us  %s\n", s, verdict(s < 2.5)
    m = has("BM_MonteCarlo/1/real_time") ? v["BM_MonteCarlo/1/real_time"] / 1e6 : -1
    printf "  Monte Carlo of 10,000 samples N=10 on one thread within 100 ms: %.1f ms  %s\n", m, verdict(m >= 0 && m <= 100)
    m = has("BM_MonteCarlo/0/real_time") ? v["BM_MonteCarlo/0/real_time"] / 1e6 : -1
    printf "  Monte Carlo of 10,000 samples N=10 on every core within 15 ms: %.1f ms  %s\n", m, verdict(m >= 0 && m <= 15)
    b = has("BM_BestCombination/real_time") ? v["BM_BestCombination/real_time"] / 1e6 : -1
    printf "  best combination N=10 within 20 ms: %.2f ms  %s\n", b, verdict(b >= 0 && b <= 20)
    e = has("BM_ResponseExport/1000000/real_time") ? v["BM_ResponseExport/1000000/real_time"] / 1e9 : -1
    printf "  response export of 1,000,000 points within 1.5 s: %.2f s  %s\n", e, verdict(e >= 0 && e <= 1.5)
    p = has("export_peak_kib_1000000") ? v["export_peak_kib_1000000"] * 1024 / 1e6 : -1
    printf "  its peak memory within 50 MB: %.1f MB  %s\n", p, verdict(p > 0 && p <= 50)
    r = ratio("BM_SweepNetwork/ladder/10001", "numpy_sweep_10001_ns")
    printf "  the 10,001-point sweep faster than numpy: %.2f of its time  %s\n", r, verdict(r > 0 && r < 1)
    t = has("BM_ReadTouchstoneLines/100000@bps") ? v["BM_ReadTouchstoneLines/100000@bps"] / 1e6 : -1
    printf "  the Touchstone reader at 300 MB/s or more on 100,000 lines: %.0f MB/s  %s\n", t, verdict(t >= 300)
    r = has("BM_MicrostripRealisation/10") ? v["BM_MicrostripRealisation/10"] / 1e6 : -1
    printf "  microstrip realisation with its refinement N=10 within 200 ms: %.1f ms  %s\n", r, verdict(r >= 0 && r <= 200)
    p = has("BM_ParasiticsAndRecentring/real_time") ? v["BM_ParasiticsAndRecentring/real_time"] / 1e6 : -1
    printf "  parasitics and re-centring N=10 within 100 ms: %.2f ms  %s\n", p, verdict(p >= 0 && p <= 100)
    if (has("BM_TuningUpdate/smith:1/whole:0")) {
      t = v["BM_TuningUpdate/smith:0/whole:0"]; if (v["BM_TuningUpdate/smith:1/whole:0"] > t) t = v["BM_TuningUpdate/smith:1/whole:0"]
      t /= 1e6
      printf "  a tuning step of 1001 points within one frame (16.7 ms), the slower view: %.2f ms  %s\n", t, verdict(t > 0 && t <= 16.7)
    }
    if (has("startup_time_ratio")) {
      printf "  start-up within 1.3x the minimal program: %.2f  %s\n", v["startup_time_ratio"], verdict(v["startup_time_ratio"] <= 1.3)
      printf "  peak memory within 1.25x the minimal program: %.2f  %s\n", v["startup_memory_ratio"], verdict(v["startup_memory_ratio"] <= 1.25)
      g = v["session_heap_growth_after_warmup_kib"]
      printf "  no growth over the session beyond noise (heap after warm-up, 64 KiB): %d KiB  %s\n", g, verdict(g < 64)
    }
  }' "$out/figures"
