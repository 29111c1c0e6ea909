#pragma once

// The peak resident memory of the running process, for tests that hold a
// child process's work to a bound; and whether a sanitizer's own memory
// makes such a bound no measure.

#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRO_MEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZEMBRO_MEMORY_SANITIZED 1
#endif
#endif

namespace zembro::testing {

// The kernel's high-water mark of the resident set (VmHWM), bytes; -1 when unknown.
inline long long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

}  // namespace zembro::testing
