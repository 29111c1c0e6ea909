// zembro-batch's command line from arbitrary bytes: arguments split at NUL
// bytes, very long texts included, and ParseLeadingNumber on the raw text.
// Every run must end with an exit status of 0, 1 or 2; a usage error with one
// line on standard error and nothing written; every export written holds
// finite numbers in a whole file of its format.
//
// Every file a run reads or writes stays inside the target's own temporary
// folder: the run works there, every path an input gives (--dir, the exports,
// the bill of materials and --load-file) is taken as a name inside it, and the
// report goes there when no --dir is given. A --load-file finds a small
// measured load planted at its name, never a file of the system. A large
// --samples count is brought down to a few batches. The folder is removed
// when the target ends.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "analysis/network/network_exports.h"
#include "cli/batch_run.h"
#include "core/number_parsing.h"
#include "design/calculate.h"
#include "report/design_report.h"
#include "support/export_checks.h"

namespace {

namespace fs = std::filesystem;
using zembro::ExportFormat;

void RemoveFolder();

// Made at the first input and never destroyed, so that it can still be
// removed when the program exits. In memory where the system has a
// memory-backed folder, as the engine target's.
const fs::path& Folder() {
    static const fs::path* const folder = [] {
        std::string pattern =
            ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/zembro-batch-fuzz-XXXXXX" : "/tmp/zembro-batch-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        std::atexit(RemoveFolder);
        return new fs::path(made);
    }();
    return *folder;
}

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}

// While it lives, the program works in the folder, so that a relative path
// lands there too; libFuzzer's own paths stay as they were given.
class InFolder {
public:
    InFolder() : previous_(fs::current_path()) { fs::current_path(Folder()); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    RemoveFolder();
    std::abort();
}

// The options whose value is a path, and the format each export writes.
const std::map<std::string, ExportFormat> kExportOptions = {{"--spice", ExportFormat::SpiceNetlist},
                                                           {"--touchstone", ExportFormat::Touchstone},
                                                           {"--csv", ExportFormat::ElementTable},
                                                           {"--response", ExportFormat::Response}};

// What a measured load's network is written as, for the same options.
const std::map<std::string, zembro::NetworkExportFormat> kNetworkExportOptions = {
    {"--spice", zembro::NetworkExportFormat::SpiceNetlist},
    {"--touchstone", zembro::NetworkExportFormat::Touchstone},
    {"--csv", zembro::NetworkExportFormat::ElementTable}};

// Every option that names a file: the report's folder, the exports, the
// bill of materials and the measured load, which is read (never a file of
// the system's: a device that never ends, a large file).
bool TakesPath(const std::string& option) {
    return option == "--dir" || option == "--bom" || option == "--load-file" || kExportOptions.count(option) > 0;
}

// The load file a run reads, planted at the name its input gives: a series
// R-L of 12.5 ohm and 1.5 nH from 1 to 5 GHz, so that any band, order,
// source and build option of the input meets a measured load. Small, so
// that the refinement and the build stay quick.
const char* const kPlantedLoad =
    "! a series R-L of 12.5 ohm and 1.5 nH\n"
    "# GHz Z RI R 50\n"
    "1 0.25 0.18849555921538758\n"
    "1.5 0.25 0.28274333882308139\n"
    "2 0.25 0.37699111843077515\n"
    "2.5 0.25 0.47123889803846897\n"
    "3 0.25 0.56548667764616278\n"
    "3.5 0.25 0.65973445725385654\n"
    "4 0.25 0.7539822368615503\n"
    "4.5 0.25 0.84823001646924412\n"
    "5 0.25 0.94247779607693793\n";

// The most Monte Carlo samples a run of the target takes: a larger count
// asked for (up to the program's own bound) is brought down to it, so that
// every input runs in a moment; the bound itself is the tests' to check.
constexpr int kMostFuzzSamples = 64;

// A path of an input as a name inside the folder: its separators become "_",
// its other bytes (control characters included) stay, so that equal paths
// stay equal and the messages that quote them still meet them.
std::string Inside(const std::string& path) {
    std::string name = "p_" + path;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    if (name.size() > 200) name.resize(200);
    return (Folder() / name).string();
}

// The folder holds nothing but the planted load files.
bool OnlyPlanted(const std::set<std::string>& planted) {
    for (const fs::directory_entry& e : fs::directory_iterator(Folder())) {
        if (planted.count(e.path().string()) == 0) return false;
    }
    return true;
}

void EmptyFolder() {
    for (const fs::directory_entry& e : fs::directory_iterator(Folder())) {
        std::error_code ignored;
        fs::remove_all(e.path(), ignored);
    }
}

// The status texts of every outcome in every mode, and the report's own.
const std::set<std::string>& StatusTexts() {
    static const std::set<std::string> texts = [] {
        std::set<std::string> all = {zembro::ReportNotWrittenStatus};
        for (int k = 0; zembro::OutcomeName(static_cast<zembro::Outcome>(k)) != "Unknown"; ++k) {
            for (zembro::DesignMode mode : {zembro::DesignMode::NoAbsorption, zembro::DesignMode::AutomaticAbsorption,
                                            zembro::DesignMode::ManualPlacement}) {
                all.insert(zembro::OutcomeStatus(static_cast<zembro::Outcome>(k), mode));
            }
        }
        return all;
    }();
    return texts;
}

bool KnownLine(const std::string& line, const std::set<std::string>& loadFiles) {
    if (StatusTexts().count(line) > 0) return true;
    // An output named by its file, which is inside the folder.
    for (const char* start : {"zembro-batch: cannot write ", "zembro-batch: no design to write to ",
                              "zembro-batch: not exported to "}) {
        if (line.rfind(start + Folder().string() + "/", 0) == 0) return true;
    }
    // What a planted load's data stopped, named by the load's file as a
    // message of one line shows it: each control character as "?".
    for (std::string file : loadFiles) {
        for (char& c : file) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        if (line.rfind("zembro-batch: " + file + ": ", 0) == 0) return true;
    }
    return false;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The panel's yield counts no sample without a finite figure as a pass:
// with M such samples of N, at most (N - M) / N of them passed, and no
// percentile is infinite or no number. The problem, or nothing.
const char* YieldProblem(const std::string& panel) {
    const std::size_t at = panel.find("\nYield: ");
    if (at == std::string::npos) return nullptr;
    const std::string line = panel.substr(at + 1, panel.find('\n', at + 1) - at - 1);
    const double percent = std::strtod(line.c_str() + 7, nullptr);
    const std::size_t of = line.find(" % of ");
    if (of == std::string::npos) return "a yield line without its count";
    const double samples = std::strtod(line.c_str() + of + 6, nullptr);
    double nonFinite = 0;
    if (const std::size_t m = line.find(" with no finite figure"); m != std::string::npos) {
        const std::size_t start = line.rfind("; ", m);
        if (start == std::string::npos) return "a count of samples without finite figures out of place";
        nonFinite = std::strtod(line.c_str() + start + 2, nullptr);
    }
    // Short() prints six significant digits: a part in 1e5 of rounding.
    if (!(percent <= 100 * (samples - nonFinite) / samples * (1 + 1e-5))) {
        return "a yield that counts samples without finite figures as passes";
    }
    if (line.find("inf") != std::string::npos || line.find("nan") != std::string::npos) {
        return "a yield line with a figure that is no finite number";
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const double value = zembro::ParseLeadingNumber(text);
    (void)value;

    std::vector<std::string> arguments = {"zembro-batch"};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Every path inside the folder, as "--name=value" or "--name value"; the
    // exports asked for, by file; the order, as far as it can be read.
    std::map<std::string, std::string> exports;  // file, option
    std::set<std::string> loadFiles;
    int order = 2;
    bool directory = false;
    bool measured = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string& a = arguments[i];
        const std::size_t equals = a.find('=');
        const std::string option = a.substr(0, equals);
        if (option == "--order") {
            const std::string given = equals != std::string::npos ? a.substr(equals + 1)
                                      : i + 1 < arguments.size() ? arguments[i + 1] : "";
            if (given == "2" || given == "4" || given == "6" || given == "8" || given == "10") order = std::stoi(given);
        }
        if (option == "--samples") {
            // "--samples=N" or "--samples N": a count of three digits or more comes down to the bound.
            std::string* given = equals != std::string::npos ? &a
                                 : i + 1 < arguments.size()   ? &arguments[i + 1]
                                                              : nullptr;
            const std::size_t at = equals != std::string::npos ? equals + 1 : 0;
            if (given != nullptr) {
                const std::string count = given->substr(at);
                if (std::count_if(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 3) {
                    *given = given->substr(0, at) + std::to_string(kMostFuzzSamples);
                }
            }
        }
        if (!TakesPath(option)) continue;
        measured = measured || option == "--load-file";
        directory = directory || option == "--dir";
        std::string* path = nullptr;
        if (equals != std::string::npos) {
            a = option + "=" + Inside(a.substr(equals + 1));
            path = &a;
        } else if (i + 1 < arguments.size()) {
            arguments[i + 1] = Inside(arguments[i + 1]);
            path = &arguments[i + 1];
            ++i;
        }
        if (path != nullptr && option != "--dir") {
            const std::string file = path->substr(path->find('/'));
            if (option == "--load-file") {
                loadFiles.insert(file);
            } else {
                exports[file] = option;
            }
        }
    }
    // First, where no value of the input can take it for its own.
    if (!directory) arguments.insert(arguments.begin() + 1, "--dir=" + Folder().string());
    EmptyFolder();
    for (const std::string& file : loadFiles) std::ofstream(file, std::ios::binary) << kPlantedLoad;
    std::ostringstream out, err;
    int exit = 0;
    {
        const InFolder here;
        exit = zembro::RunBatch(arguments, out, err);
    }
    if (exit < 0 || exit > 2) Fail("an exit status beyond 0, 1 and 2", std::to_string(exit));
    // The help exits 0 without a design, and writes nothing.
    if (exit == 0 && err.str().empty() && out.str().find("Usage: zembro-batch") != std::string::npos) {
        if (!OnlyPlanted(loadFiles)) Fail("the help wrote a file", out.str());
        return 0;
    }
    if (exit == 2) {
        const std::string message = err.str();
        std::size_t newlines = 0;
        for (char c : message) newlines += c == '\n';
        if (newlines != 1 || !out.str().empty()) Fail("usage error without its one line", message);
        if (!OnlyPlanted(loadFiles)) Fail("a usage error wrote a file", message);
        return 0;
    }
    // Each message of the run is one line of its own: a status text, or a
    // message about a file, all of them inside the folder.
    const std::string message = err.str();
    for (std::size_t at = 0, end; at < message.size(); at = end + 1) {
        end = message.find('\n', at);
        if (end == std::string::npos) Fail("a message without its line end", message);
        if (!KnownLine(message.substr(at, end - at), loadFiles)) Fail("a line that is no message of its own", message);
    }
    if (const char* problem = YieldProblem(out.str())) Fail(problem, out.str());
    for (const auto& [file, option] : exports) {
        // An export that names the planted load is refused before anything is written.
        if (loadFiles.count(file) > 0) continue;
        if (!fs::exists(file)) {
            if (exit == 0) Fail("a completed run without its export", file);
            continue;
        }
        const std::string text = Read(file);
        const std::string problem =
            option == "--bom" ? zembro::testing::BillOfMaterialsFileProblem(text)
            : measured        ? zembro::testing::NetworkExportProblem(kNetworkExportOptions.at(option), text)
                              : zembro::testing::ExportProblem(kExportOptions.at(option), text, order);
        if (!problem.empty()) Fail("an export that is not whole", file + ": " + problem);
    }
    return 0;
}
