#pragma once

// The designs the engine benchmarks run, and the preparation that Calculate
// gives each mode before its synthesis, so that a synthesis can be timed on
// its own from the very state a Calculate would hand it.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "design/calculate.h"
#include "support/designs.h"
#include "support/test_doubles.h"

namespace zembro::bench {

using zembro::testing::AutomaticRequest;
using zembro::testing::ManualRequest;
using zembro::testing::RecordingView;
using zembro::testing::Request;

// The example band and terminations: 2 to 4 GHz, 50 to 12.5 ohms.
inline DesignRequest BaseRequest(int order) { return Request("2", "4", "50", "12.5", order); }

// An offset of 0.1 dB with zero pairs 2 and 4 in the right half plane.
inline DesignRequest OffsetRequest(int order) { return ManualRequest("0.1", order, {2, 4}); }

// The design a Calculate hands to the synthesis of the request's mode: the
// inputs as read, the response parameters, then what the mode's preparation
// adds (the load and its Q, or the zero sides and the offset block).
inline PreparedDesign Prepare(const DesignRequest& request) { return PrepareDesign(request); }

// A folder for report files under base, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& base) {
        static int counter = 0;
        path_ = base / ("zembro-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zembro::bench
