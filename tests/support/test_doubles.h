#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_parsing.h"
#include "design/calculate.h"
#include "report/report_view.h"
#include "synthesis/listed_ladder.h"

namespace zembro::testing {

// Records what the report shows on the panel and the status line.
class RecordingView : public ReportView {
public:
    void AppendLine(const std::string& text) override { Panel.push_back(text); }
    void Clear() override {
        Panel.clear();
        ++Clears;
    }
    void SetStatus(const std::string& text) override { Status = text; }

    std::vector<std::string> Panel;
    std::string Status = "left over from an earlier design";
    int Clears = 0;
};

// A temporary folder for report files, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("zembro-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// "nan" or "inf" as a word of its own ("Nano-Henry" is not one).
inline bool HoldsNonNumber(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"}) {
        for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
            const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
            const bool endsWord = at + 3 >= lower.size() || !std::isalpha(static_cast<unsigned char>(lower[at + 3]));
            if (startsWord && endsWord) return true;
        }
    }
    return false;
}

// True when the shell finds the program, for tests that run it.
inline bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One whole design, as a Calculate from the windows runs it: the report file
// written into a folder of its own, and the request, the derived parameters,
// the panel and the status line as the result gives them.
struct DesignRun {
    DesignRequest Request;  // as designed: a corrected offset text in place
    DesignState State;
    SynthesisWorkspace Workspace;
    RecordingView View;
    TempDir Folder;
    DesignResult Result{};

    explicit DesignRun(DesignRequest request) : Request(std::move(request)) {
        Result = Calculate(Request, Workspace);
        WriteReportFile(Result, Folder.Path());
        Request = Result.Request;
        State = Result.State;
        View.Panel = Result.Panel;
        View.Status = Result.Status;
    }
    std::string Report() const { return ReadFile(Folder.Path() / "zembro.prt"); }
};

inline DesignRequest Request(std::string f1, std::string f2, std::string high, std::string low, int order,
                             Topology topology = Topology::QuasiLowpass) {
    DesignRequest r;
    r.LowerFreqText = std::move(f1);
    r.UpperFreqText = std::move(f2);
    r.HighZText = std::move(high);
    r.LowZText = std::move(low);
    r.Order = order;
    r.Topology = topology;
    return r;
}

// The listed ladder of a request's topology and low-impedance termination.
inline std::vector<Branch> ListedElementsOf(const DesignRequest& request, const DesignState& state,
                                            std::span<const double> elementValues) {
    return ListElements(request.Topology, ParseLeadingNumber(request.LowZText), ParseLeadingNumber(request.HighZText),
                        state, elementValues)
        .Branches;
}

}  // namespace zembro::testing
