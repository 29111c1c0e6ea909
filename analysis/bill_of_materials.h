#pragma once

// The parts list of a ladder as it gets built: what to order for every
// element, from the low-impedance end.

#include "analysis/build_analysis.h"
#include "analysis/exports.h"

namespace zembro {

// The bill of materials as CSV, one row per element from the low-impedance
// end: its position, kind (L or C), connection (series or shunt), the value as
// computed and the standard value to buy (the best combination's where it was
// chosen, else the nearest of the kind's series; empty without a series), the
// unit (nH or pF), the kind's series, its tolerance in percent and its Q
// (empty for a lossless part). Refused where a value is not finite.
ExportText BillOfMaterialsCsv(const BuildAnalysis& build, const BuildSettings& settings);

}  // namespace zembro
