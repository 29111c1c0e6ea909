#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zembro {

// zembro-batch: one design from the command line through the same Calculate as
// the windows. Prints the panel to out and the status line to err (or one JSON
// object to out), writes zembro.prt into --dir. Returns the exit status: 0 for
// a completed design, 1 when an outcome or an input error stopped it or the
// report file could not be written, 2 for a usage error.
int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace zembro
