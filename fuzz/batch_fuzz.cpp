// zembro-batch's command line from arbitrary bytes: arguments split at NUL
// bytes, very long texts included, and ParseLeadingNumber on the raw text.
// Every run must end with an exit status of 0, 1 or 2; a usage error with one
// line on standard error.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "core/number_parsing.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/zembro-batch-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return folder;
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
    // Keep the report file in the fuzzer's folder, whatever --dir the input names.
    arguments.push_back("--dir=" + Folder());
    std::ostringstream out, err;
    const int exit = zembro::RunBatch(arguments, out, err);
    if (exit < 0 || exit > 2) {
        std::fprintf(stderr, "exit status %d\n", exit);
        std::abort();
    }
    if (exit == 2) {
        const std::string message = err.str();
        std::size_t newlines = 0;
        for (char c : message) newlines += c == '\n';
        if (newlines != 1 || !out.str().empty()) {
            std::fprintf(stderr, "usage error without its one line: %s\n", message.c_str());
            std::abort();
        }
    }
    return 0;
}
