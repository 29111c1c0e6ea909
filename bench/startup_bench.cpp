// Start-up of zembro against the minimal Qt Widgets program: each is started
// many times, alternately, under the offscreen platform; the time from the
// fork to the first show of the window (the marker line the program prints)
// and the peak resident memory of the child (ru_maxrss) are taken, and the
// medians and the ratios of zembro to the minimal program printed.
//
//   startup_bench MINIMAL ZEMBRO [RUNS]
//
// Both programs must print the first-show marker and quit (the minimal one
// with --quit-after-show).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>

namespace {

constexpr const char* ShownMarker = "FIRST-SHOW";

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Sample {
    double ShownMs = 0;  // fork to first show
    long PeakKiB = 0;    // ru_maxrss of the child
};

bool RunOnce(const std::vector<std::string>& command, Sample& sample) {
    int out[2];
    if (pipe(out) != 0) return false;
    const long long start = MonotonicNs();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::size_t at = text.find(ShownMarker);
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    const long long shown = std::atoll(text.c_str() + at + std::strlen(ShownMarker));
    sample.ShownMs = static_cast<double>(shown - start) / 1e6;
    sample.PeakKiB = usage.ru_maxrss;
    return true;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MINIMAL ZEMBRO [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::vector<std::string> programs[2] = {{argv[1], "--quit-after-show"}, {argv[2]}};
    const char* names[2] = {"minimal", "zembro"};
    std::vector<double> shown[2];
    std::vector<long> peak[2];
    // Two starts of each first, not counted: libraries and fonts into the page cache.
    for (int i = -2; i < runs; ++i) {
        for (int p = 0; p < 2; ++p) {
            Sample s;
            if (!RunOnce(programs[p], s)) {
                std::fprintf(stderr, "%s did not show its window and quit\n", programs[p][0].c_str());
                return 1;
            }
            if (i < 0) continue;
            shown[p].push_back(s.ShownMs);
            peak[p].push_back(s.PeakKiB);
        }
    }
    std::printf("start-up, %d starts each, offscreen platform: medians\n", runs);
    std::printf("  %-8s %12s %12s %12s\n", "program", "shown ms", "min ms", "peak KiB");
    for (int p = 0; p < 2; ++p) {
        std::printf("  %-8s %12.2f %12.2f %12ld\n", names[p], Median(shown[p]),
                    *std::min_element(shown[p].begin(), shown[p].end()), Median(peak[p]));
    }
    const double timeRatio = Median(shown[1]) / Median(shown[0]);
    const double memoryRatio = static_cast<double>(Median(peak[1])) / static_cast<double>(Median(peak[0]));
    std::printf("  zembro / minimal: time %.2f, peak memory %.2f\n", timeRatio, memoryRatio);
    for (int p = 0; p < 2; ++p) {
        std::printf("RESULT startup_shown_ms_%s %.2f\n", names[p], Median(shown[p]));
        std::printf("RESULT startup_peak_kib_%s %ld\n", names[p], Median(peak[p]));
    }
    std::printf("RESULT startup_time_ratio %.3f\n", timeRatio);
    std::printf("RESULT startup_memory_ratio %.3f\n", memoryRatio);
    return 0;
}
