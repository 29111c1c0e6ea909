#pragma once

// The last design in the formats that simulators, schematic tools and
// spreadsheets read. Each export is the whole text of its file; the caller
// writes it where the user chose. Every export needs a completed design.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro {

inline constexpr std::string_view DefaultSubcircuitName = "ZEMBRO_LADDER";

// A SPICE subcircuit of the ladder, ".SUBCKT name LO HI": LO the low-impedance
// port, HI the high-impedance port, node 0 ground, element values in henry and
// farad to the full precision of a double. The comment lines before it hold a
// test bench of the two terminations and an AC sweep (each bench line follows
// "*+ "); with the transducer gain 4 Rlow / Rhigh |V(HI) / V(SRC)|^2.
std::string SpiceSubcircuit(const DesignRequest& request, const DesignState& state,
                            std::span<const double> elementValues,
                            std::string_view name = DefaultSubcircuitName);

// The bench lines of a SpiceSubcircuit text, without their "*+ " prefix: what
// a deck that includes the subcircuit needs to run it between its terminations.
std::string SpiceTestBench(std::string_view subcircuitText);

// A Touchstone 1.1 two-port file of the bare ladder: port 1 the low-impedance
// end, frequencies in GHz over ResponseSweepGHz, S-parameters as real and
// imaginary parts referred to 50 ohm at both ports.
std::string TouchstoneFile(const DesignRequest& request, const DesignState& state,
                           std::span<const double> elementValues, int points = 401);

// The element table as CSV: one row per branch from the low-impedance end
// (position 1..N, series or shunt, L or C, value, nH or pF) and the two
// terminations as positions 0 and N+1 (R, ohm), each with its normalised value
// ElementValues[position].
std::string ElementTableCsv(const DesignRequest& request, const DesignState& state,
                            std::span<const double> elementValues);

// The response sweep as CSV: per frequency the designed insertion loss and,
// for the computed and for the printed element values, insertion loss, return
// loss and VSWR at both ports, S21 phase and group delay.
std::string ResponseCsv(const DesignRequest& request, const DesignState& state,
                        std::span<const double> elementValues, int points = 401);

// Writes an export's text to file; false when it could not be written whole.
bool WriteExportFile(const std::filesystem::path& file, std::string_view text);

// The shortest decimal text that reads back as the same double.
std::string ExactNumber(double value);

}  // namespace zembro
