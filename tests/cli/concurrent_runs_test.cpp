// Many zembro-batch processes, each a different design, writing into one
// folder at once: the report and the shared export end as one whole file of
// one of the runs, and a reader meanwhile only ever finds a whole file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/batch.h"
#include "support/test_doubles.h"

extern char** environ;

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

constexpr int Rounds = 20;

// 50 designs: every order, both families, five bands.
std::vector<std::vector<std::string>> Designs() {
    const char* const bands[][2] = {{"1", "2"}, {"2", "4"}, {"0.5", "3"}, {"3", "9"}, {"8", "18"}};
    std::vector<std::vector<std::string>> designs;
    for (const auto& band : bands) {
        for (const char* topology : {"lowpass", "highpass"}) {
            for (int order = 2; order <= 10; order += 2) {
                designs.push_back({"--f1", band[0], "--f2", band[1], "--zhigh", "50", "--zlow", "12.5", "--order",
                                   std::to_string(order), "--topology", topology});
            }
        }
    }
    return designs;
}

// Starts zembro-batch with arguments, its output into the null device.
pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = ZEMBRO_BATCH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

int ExitOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a reader found while the runs went on.
struct ReaderFindings {
    long Reads = 0;
    long Missing = 0;
    long Empty = 0;
    long Partial = 0;  // text that is none of the whole reports
};

TEST(ConcurrentRuns, OneFolderHoldsOneWholeReportWhateverRunsAtOnce) {
    const std::vector<std::vector<std::string>> designs = Designs();
    // Each design's whole report and element table, from a run of its own.
    std::set<std::string> reports;
    std::set<std::string> tables;
    for (const std::vector<std::string>& design : designs) {
        TempDir own;
        std::vector<std::string> arguments = design;
        for (const std::string& a : {std::string("--dir"), own.Path().string(), std::string("--csv"),
                                     (own.Path() / "ladder.csv").string()}) {
            arguments.push_back(a);
        }
        ASSERT_EQ(testing::Batch(arguments).Exit, 0);
        reports.insert(ReadFile(own.Path() / "zembro.prt"));
        tables.insert(ReadFile(own.Path() / "ladder.csv"));
    }
    ASSERT_EQ(reports.size(), designs.size());
    ASSERT_EQ(tables.size(), designs.size());

    TempDir shared;
    const fs::path report = shared.Path() / "zembro.prt";
    const fs::path table = shared.Path() / "ladder.csv";
    {
        std::ofstream seed(report, std::ios::binary);
        seed << *reports.begin();
    }

    std::atomic<bool> stop{false};
    ReaderFindings found;
    std::thread reader([&] {
        while (!stop.load()) {
            std::ifstream in(report, std::ios::binary);
            ++found.Reads;
            if (!in) {
                ++found.Missing;
                continue;
            }
            std::ostringstream text;
            text << in.rdbuf();
            const std::string t = text.str();
            if (t.empty()) {
                ++found.Empty;
            } else if (reports.count(t) == 0) {
                ++found.Partial;
            }
        }
    });

    std::vector<std::string> failures;
    for (int round = 0; round < Rounds && failures.empty(); ++round) {
        std::vector<pid_t> runs;
        for (const std::vector<std::string>& design : designs) {
            std::vector<std::string> arguments = design;
            for (const std::string& a : {std::string("--dir"), shared.Path().string(), std::string("--csv"),
                                         table.string()}) {
                arguments.push_back(a);
            }
            runs.push_back(Start(arguments));
        }
        for (pid_t pid : runs) {
            if (pid < 0) {
                failures.push_back("round " + std::to_string(round) + ": a run did not start");
            } else if (const int exit = ExitOf(pid); exit != 0) {
                failures.push_back("round " + std::to_string(round) + ": a run exited " + std::to_string(exit));
            }
        }
        const std::string after = "after round " + std::to_string(round) + ": ";
        if (reports.count(ReadFile(report)) == 0) failures.push_back(after + "the report is no whole report");
        if (tables.count(ReadFile(table)) == 0) failures.push_back(after + "the table is no whole table");
    }
    stop = true;
    reader.join();

    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_GT(found.Reads, 0);
    EXPECT_EQ(found.Missing, 0);
    EXPECT_EQ(found.Empty, 0);
    EXPECT_EQ(found.Partial, 0);
    // No run left a file of its own behind.
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(shared.Path())) {
        names.insert(e.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"ladder.csv", "zembro.prt"}));
}

}  // namespace
}  // namespace zembro
