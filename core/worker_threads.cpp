#include "core/worker_threads.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zembro {

unsigned AvailableCores() {
#if defined(__linux__)
    // A mask wide enough for the machine's CPUs; the kernel refuses one too
    // narrow for its own (EINVAL), so it is widened until it is taken.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* mask = CPU_ALLOC(cpus);
        if (mask == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, mask);
        const int got = sched_getaffinity(0, bytes, mask);
        const int count = got == 0 ? CPU_COUNT_S(bytes, mask) : 0;
        CPU_FREE(mask);
        if (got == 0) return std::max(1, count);
        if (errno != EINVAL) break;
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned WorkerThreads(unsigned asked, std::size_t parts) {
    const unsigned threads = asked != 0 ? asked : AvailableCores();
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, parts)));
}

}  // namespace zembro
