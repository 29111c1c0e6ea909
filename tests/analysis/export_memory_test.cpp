// The memory an export of a long sweep takes: the response table and the
// Touchstone file of 1,000,000 frequencies are written by a process whose
// resident memory stays within 50 MB all the while, the sweep's own
// frequencies included, though the files hold some 300 MB.
//
// Each export runs in a child process of its own, whose peak resident set is
// set back to what it holds (clear_refs) before the export and taken from the
// kernel's count (VmHWM) after it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/network/exports.h"
#include "support/file_faults.h"
#include "support/test_doubles.h"

#include "support/peak_memory.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;

constexpr long long MostResidentBytes = 50'000'000;
constexpr int Points = 1'000'000;

using testing::PeakResidentBytes;

TEST(ExportMemory, AMillionFrequenciesAreWrittenWithinBoundedMemory) {
#ifdef ZEMBRO_MEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the export's";
#endif
    testing::DesignRun run(testing::Request("2", "4", "50", "12.5", 10));
    ASSERT_TRUE(IsCompleted(run.Result.Outcome));
    testing::TempDir folder;
    for (const ExportFormat format : {ExportFormat::Response, ExportFormat::Touchstone}) {
        SCOPED_TRACE(static_cast<int>(format));
        const fs::path file = folder.Path() / "export";
        const std::string found = testing::InChildProcess([&]() -> std::string {
            std::ofstream("/proc/self/clear_refs") << "5";
            DesignedLadder design =
                DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues);
            design.SweepGHz = ResponseSweepGHz(run.State, Points);
            const ExportWriting written = WriteExport(format, design, file);
            if (!written.Written()) return "not written: " + WholeFileFaultText(written.File);
            return "peak " + std::to_string(PeakResidentBytes());
        });
        ASSERT_EQ(found.rfind("peak ", 0), 0u) << found;
        const long long peak = std::atoll(found.c_str() + 5);
        EXPECT_GT(peak, 0) << "no peak resident set was read";
        EXPECT_LT(peak, MostResidentBytes);
        // The file is whole: a header (and for Touchstone the keywords) and a row per frequency.
        std::ifstream in(file, std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        EXPECT_EQ(lines, format == ExportFormat::Response ? Points + 1u : Points + 12u);
        std::printf("%s of %d frequencies, %.0f MB: peak resident set %.1f MB\n",
                    format == ExportFormat::Response ? "response table" : "Touchstone file", Points,
                    static_cast<double>(fs::file_size(file)) / 1e6, static_cast<double>(peak) / 1e6);
        fs::remove(file);
    }
}

}  // namespace
}  // namespace zembro
