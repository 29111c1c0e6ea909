#pragma once

// The parts list of a ladder as it gets built: what to order for every
// element, from the low-impedance end.

#include "analysis/build/build_analysis.h"
#include "analysis/network/exports.h"

namespace zembro {

// The bill of materials as CSV, one row per element in the order the
// analysis counts them: its position, kind (L or C), connection (series or shunt), the value as
// computed, the nearest value of the kind's series (empty without a series)
// and the best combination's value (empty where none was chosen: then the
// nearest is the one to buy), the unit (nH or pF), the kind's series, its tolerance in percent and its Q
// (empty for a lossless part), and which end position 1 is ("low_impedance_end"
// of a design's ladder, or "load" for a measured load's network), so that no
// one fits the ladder the wrong way round. With parts that have parasitics two
// more: the re-centred value (empty without the re-centring: then the chosen
// or nearest one is bought) and the part's case, or "measured" (empty for a
// kind that keeps its Q). Refused where a value is not finite.
ExportText BillOfMaterialsCsv(const BuildAnalysis& build, const BuildSettings& settings);

}  // namespace zembro
