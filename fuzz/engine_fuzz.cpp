// Turns arbitrary bytes into a whole design request, runs Calculate into a
// temporary folder, and stops at the first report, panel, status line or
// export that breaks what a user may rely on. Every file stays in that
// folder, which is removed when the target ends.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "cli/batch_run.h"
#include "core/design_format.h"
#include "design/calculate.h"
#include "report/design_report.h"
#include "support/export_checks.h"
#include "support/test_doubles.h"

namespace {

using namespace zembro;

// The input is one design, one field a line: F1, F2, high Z, low Z, order,
// topology, mode, load, element, offset, offset unit, zero sides. The choices
// are read from their line's first byte.
std::vector<std::string> Fields(const uint8_t* bytes, size_t size) {
    std::vector<std::string> fields(12);
    std::size_t field = 0;
    for (size_t i = 0; i < size && field < fields.size(); ++i) {
        if (bytes[i] == '\n') {
            ++field;
        } else {
            fields[field].push_back(static_cast<char>(bytes[i]));
        }
    }
    return fields;
}

// A text keeps its printable bytes and tabs: the windows' single-line boxes
// hold no other control character, and the batch refuses them.
std::string Text(const std::string& field) {
    std::string text;
    for (unsigned char c : field) {
        if (c == '\t' || (c >= 0x20 && c != 0x7F)) text.push_back(static_cast<char>(c));
    }
    // A window's box holds no C1 control and no line or paragraph separator
    // either (zembro-batch refuses them): such a text keeps its ASCII.
    if (!IsSingleLineText(text)) std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return text;
}

int Choice(const std::string& field, int choices) {
    return field.empty() ? 0 : static_cast<unsigned char>(field[0]) % choices;
}

void RemoveFolder();

// Made at the first input and never destroyed, so that it can still be
// removed when the program exits. In memory where the system has a
// memory-backed folder: the exports are synchronised to the disk, which
// would otherwise be most of the time of an input.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* const folder = [] {
        std::string pattern =
            ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/zembro-fuzz-XXXXXX" : "/tmp/zembro-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        std::atexit(RemoveFolder);
        return new std::filesystem::path(made);
    }();
    return *folder;
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    RemoveFolder();
    std::abort();
}

// "nan" or "inf" as a word of its own, or a negative element value.
bool Nonsense(const std::string& line) {
    return zembro::testing::HoldsNonNumber(line) || line.rfind("L=-", 0) == 0 || line.rfind("C=-", 0) == 0;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the order of the LoadType enumerators.
const char* const kLoadNames[] = {"SRL", "SRC", "PRL", "PRC"};

// Each export, the option that writes it and its file in the folder.
struct ExportCase {
    ExportFormat Format;
    const char* Option;
    const char* File;
};
const ExportCase kExports[] = {{ExportFormat::SpiceNetlist, "--spice=", "ladder.cir"},
                               {ExportFormat::Touchstone, "--touchstone=", "ladder.s2p"},
                               {ExportFormat::ElementTable, "--csv=", "ladder.csv"},
                               {ExportFormat::Response, "--response=", "response.csv"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::vector<std::string> f = Fields(bytes, size);
    DesignRequest request;
    request.LowerFreqText = Text(f[0]);
    request.UpperFreqText = Text(f[1]);
    request.HighZText = Text(f[2]);
    request.LowZText = Text(f[3]);
    request.Order = 2 * (1 + Choice(f[4], 5));
    request.Topology = Choice(f[5], 2) == 0 ? Topology::QuasiLowpass : Topology::QuasiHighpass;
    const int mode = Choice(f[6], 3);
    request.Absorb = mode != 0;
    request.AbsorbAutomatic = mode == 1;
    const int load = Choice(f[7], 4);
    request.LoadType = static_cast<LoadType>(load);
    request.LoadElementText = Text(f[8]);
    request.OffsetText = Text(f[9]);
    request.OffsetUnit = Choice(f[10], 2) == 0 ? OffsetUnit::Decibel : OffsetUnit::Vswr;
    std::vector<int> right;
    const int sides = Choice(f[11], 1 << MaximumHalfOrder);
    for (int k = 1; k <= MaximumHalfOrder; ++k) {
        request.ZeroRight[k] = (sides >> (k - 1)) & 1;
        if (request.ZeroRight[k] && k <= request.Order / 2) right.push_back(k);
    }
    const DesignRequest asTyped = request;

    DesignResult result = Calculate(request);
    WriteReportFile(result, Folder());
    request = result.Request;  // as designed: a corrected offset text in place
    const DesignState& state = result.State;
    const TextReportView view = [&] {
        TextReportView shown;
        shown.Panel = result.Panel;
        shown.Status = result.Status;
        return shown;
    }();
    const std::string report = Read(Folder() / ReportFileName);

    if (!result.ReportWritten) Fail("report not written", "");
    if (report.size() < 2 || report.substr(report.size() - 2) != "\r\n") Fail("report not closed by a line end", report);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < report.size(); start = end + 2) {
        end = report.find("\r\n", start);
        if (end == std::string::npos) Fail("a line without CR LF", report);
        const std::string line = report.substr(start, end - start);
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) {
            Fail("a bare CR or LF inside a line", report);
        }
        lines.push_back(line);
    }
    // The lines that print a text as typed may hold "inf" or "nan" because the
    // user typed it; every other line is the program's own.
    auto echoesInput = [](std::string line) {
        if (line.rfind(LeftMargin, 0) == 0) line.erase(0, LeftMargin.size());
        for (const char* prefix : {"Lower band edge: F1=", "Upper band edge: F2=", "High Z termination =",
                                   "Low  Z termination =", "R="}) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
    for (const std::string& line : lines) {
        if (!echoesInput(line) && Nonsense(line)) Fail("nonsense in the report", report);
    }
    for (const std::string& line : view.Panel) {
        if (!echoesInput(line) && Nonsense(line)) Fail("nonsense on the panel", line);
    }
    if (Nonsense(view.Status)) Fail("nonsense on the status line", view.Status);

    if (IsCompleted(result.Outcome)) {
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(view.Panel.size()); ++i) {
            if (view.Panel[i].rfind("R=", 0) == 0) (first < 0 ? first : last) = i;
        }
        if (first < 0 || last < 0 || last - first - 1 != request.Order) Fail("listing without N element lines", report);
    } else if (!view.Panel.empty()) {
        Fail("a stopped design left lines on the panel", view.Panel.front());
    }

    // Every export of a completed design: refused, or whole with finite numbers.
    bool refused = false;
    std::string exports[4];
    for (int k = 0; k < 4; ++k) {
        std::error_code ignored;
        std::filesystem::remove(Folder() / kExports[k].File, ignored);
        if (!IsCompleted(result.Outcome)) continue;
        const ExportText text = MakeExport(kExports[k].Format, DesignedLadderOf(result.Ladder, request, state, result.ElementValues));
        refused = refused || text.Refused();
        exports[k] = text.Text;
        if (text.Refused() != text.Text.empty()) Fail("an export neither refused nor written", kExports[k].File);
        if (text.Refused()) continue;
        const std::string problem = zembro::testing::ExportProblem(kExports[k].Format, text.Text, request.Order);
        if (!problem.empty()) Fail("an export that is not whole", std::string(kExports[k].File) + ": " + problem);
    }

    // zembro-batch with the same inputs ends in the same outcome and says so
    // by its exit status, and writes the same exports.
    std::vector<std::string> arguments = {
        "zembro-batch", "--f1=" + asTyped.LowerFreqText, "--f2=" + asTyped.UpperFreqText,
        "--zhigh=" + asTyped.HighZText, "--zlow=" + asTyped.LowZText,
        "--order=" + std::to_string(asTyped.Order),
        std::string("--topology=") + (asTyped.Topology == Topology::QuasiHighpass ? "highpass" : "lowpass"),
        std::string("--mode=") + (mode == 0 ? "none" : mode == 1 ? "auto" : "manual"),
        std::string("--load=") + kLoadNames[load], "--element=" + asTyped.LoadElementText,
        "--offset=" + asTyped.OffsetText,
        std::string("--offset-unit=") + (asTyped.OffsetUnit == OffsetUnit::Vswr ? "vswr" : "db"),
        "--dir=" + Folder().string(), "--json"};
    for (const ExportCase& e : kExports) arguments.push_back(e.Option + (Folder() / e.File).string());
    if (!right.empty()) {
        std::string list;
        for (int k : right) list += (list.empty() ? "" : ",") + std::to_string(k);
        arguments.push_back("--right=" + list);
    }
    std::ostringstream out, err;
    const int exit = RunBatch(arguments, out, err);
    // An absorbed load of the other family is refused before any design: the
    // windows offer only the family's own loads.
    if (mode == 1 && FamilyOfLoad(request.LoadType) != request.Topology) {
        const std::string said = err.str();
        if (exit != 2 || said.rfind("zembro-batch: --load: ", 0) != 0 || std::count(said.begin(), said.end(), '\n') != 1) {
            Fail("an absorbed load of the other family not refused by zembro-batch", said);
        }
        return 0;
    }
    if (exit != (IsCompleted(result.Outcome) && !refused ? 0 : 1)) {
        Fail("zembro-batch's exit status and the outcome disagree", std::string(OutcomeName(result.Outcome)) + " exit " +
                                                                        std::to_string(exit) + "\n" + err.str());
    }
    if (out.str().find("\"outcome\": \"" + std::string(OutcomeName(result.Outcome)) + "\"") == std::string::npos) {
        Fail("zembro-batch reports another outcome", out.str());
    }
    for (int k = 0; k < 4; ++k) {
        const std::filesystem::path file = Folder() / kExports[k].File;
        const bool written = std::filesystem::exists(file);
        if (written != !exports[k].empty()) Fail("zembro-batch wrote another set of exports", kExports[k].File);
        if (written && Read(file) != exports[k]) Fail("zembro-batch wrote another export", kExports[k].File);
    }
    return 0;
}
