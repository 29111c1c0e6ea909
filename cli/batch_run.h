#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zembro {

// zembro-batch: one design from the command line through the same Calculate as
// the windows, or the matching network of a measured load (--load-file,
// DesignMeasuredLoadFile), and with the real-parts options its build analysis.
// Prints the panel to out and the status line to err (or one JSON object to
// out), writes zembro.prt into --dir. Returns the exit status: 0 for a
// completed design (a designed network), 1 when the load's data, an outcome or
// an input error stopped it, the build could not be analysed, or the report
// or an export could not be written, 2 for a usage error.
int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace zembro
