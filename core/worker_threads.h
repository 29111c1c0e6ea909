#pragma once

// How many threads a piece of work gets: the cores this process may run on
// (its CPU affinity, which taskset, a container or a batch system narrows),
// never more than the work has parts to share.

#include <cstddef>

namespace zembro {

// The cores this process may run on: the CPUs of its affinity mask, or the
// machine's count where the system gives no mask; at least 1.
unsigned AvailableCores();

// The threads for `parts` independent parts of work: `asked` where it is not
// 0, else AvailableCores(); at most `parts`, at least 1.
unsigned WorkerThreads(unsigned asked, std::size_t parts);

}  // namespace zembro
