// zembro-batch's standard output: an export named "-" printed there, a
// standard output that cannot take the text (a full disk, a closed
// descriptor) reported as a failed run, and files written only once the whole
// run is computed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_job.h"
#include "support/batch.h"
#include "support/test_doubles.h"

extern char** environ;

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::kExampleDesign;
using testing::TempDir;
using testing::With;

// A real zembro-batch process in folder, its standard output on /dev/full,
// closed, or read back; its exit status and what it wrote on either stream.
enum class StandardOutput { Full, Closed, Captured };
struct Process {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

Process RunProcess(const std::vector<std::string>& arguments, StandardOutput output, const fs::path& folder) {
    std::vector<std::string> copies = With(arguments, {"--dir", folder.string()});
    std::string program = ZEMBRO_BATCH;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == StandardOutput::Full) posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    if (output == StandardOutput::Closed) posix_spawn_file_actions_addclose(&actions, 1);
    if (output == StandardOutput::Captured) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Process p;
    p.Out = ReadAll(out[0]);
    p.Err = ReadAll(err[0]);
    int status = 0;
    if (failed == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) p.Exit = WEXITSTATUS(status);
    return p;
}

// Text or JSON, on a full disk or a closed descriptor: exit 1 and the reason,
// never 0 with the output lost.
TEST(StandardOutput, AnOutputThatCannotBeWrittenFailsTheRunWithItsReason) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        StandardOutput output;
        const char* reason;
    };
    const Case cases[] = {
        {"JSON onto a full disk", With(kExampleDesign, {"--json"}), StandardOutput::Full, "No space left on device"},
        {"the panel onto a full disk", kExampleDesign, StandardOutput::Full, "No space left on device"},
        {"the panel onto a closed descriptor", kExampleDesign, StandardOutput::Closed, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const Process p = RunProcess(c.arguments, c.output, folder.Path());
        EXPECT_EQ(p.Exit, 1);
        EXPECT_NE(p.Err.find(std::string("zembro-batch: cannot write standard output: ") + c.reason),
                  std::string::npos)
            << p.Err;
    }
    // The same run with somewhere to write succeeds.
    TempDir folder;
    EXPECT_EQ(RunProcess(kExampleDesign, StandardOutput::Captured, folder.Path()).Exit, 0);
}

// "-" prints the export after the panel, exactly the text its file would hold.
TEST(StandardOutput, AnExportNamedDashFollowsThePanel) {
    TempDir folder;
    const fs::path table = folder.Path() / "table.csv";
    ASSERT_EQ(Batch(With(kExampleDesign, {"--dir", folder.Path().string(), "--csv", table.string()})).Exit, 0);
    const Process p = RunProcess(With(kExampleDesign, {"--csv", "-"}), StandardOutput::Captured, folder.Path());
    EXPECT_EQ(p.Exit, 0);
    const std::string panel = Batch(With(kExampleDesign, {"--dir", folder.Path().string()})).Out;
    EXPECT_EQ(p.Out, panel + testing::ReadFile(table));
    EXPECT_FALSE(fs::exists(folder.Path() / "-"));
}

TEST(StandardOutput, StandardOutputTakesOneExportAndNoneBesideTheJson) {
    const std::vector<std::string> twice = With(kExampleDesign, {"--csv", "-", "--spice", "-"});
    const std::vector<std::string> json = With(kExampleDesign, {"--csv", "-", "--json"});
    for (const auto& arguments : {twice, json}) {
        TempDir folder;
        const auto r = Batch(With(arguments, {"--dir", folder.Path().string()}));
        EXPECT_EQ(r.Exit, 2) << r.Err;
        EXPECT_NE(r.Err.find("standard output"), std::string::npos) << r.Err;
        EXPECT_TRUE(fs::is_empty(folder.Path()));
    }
}

// The engine's step writes nothing: the report, the exports and the bill of
// materials are all written after the build's Monte Carlo, so that a run
// stopped before the end leaves every output as it was.
TEST(StandardOutput, NothingIsWrittenUntilTheWholeRunIsComputed) {
    TempDir folder;
    const fs::path table = folder.Path() / "table.csv";
    const fs::path bom = folder.Path() / "bom.csv";
    std::vector<std::string> line = With(kExampleDesign, {"--dir", folder.Path().string(), "--csv", table.string(),
                                                          "--bom", bom.string(), "--samples", "200"});
    line.insert(line.begin(), "zembro-batch");
    std::ostringstream out, err;
    BatchCommand command = ParseBatchCommandLine(line, out, err);
    ASSERT_TRUE(command.Job) << err.str();
    auto run = std::make_unique<BatchRun>();
    RunBatchJob(*command.Job, *run);
    ASSERT_TRUE(run->Analysis);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    WriteBatchOutputs(*command.Job, *run);
    EXPECT_TRUE(run->WriteProblems.empty());
    for (const fs::path& file : {folder.Path() / "zembro.prt", table, bom}) EXPECT_TRUE(fs::exists(file)) << file;
}

}  // namespace
}  // namespace zembro
