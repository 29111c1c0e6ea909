#include "analysis/build/bill_of_materials.h"

#include <cmath>
#include <sstream>

#include "analysis/network/export_numbers.h"
#include "core/enum_names.h"

namespace zembro {

ExportText BillOfMaterialsCsv(const BuildAnalysis& build, const BuildSettings& settings) {
    export_detail::ExportNumbers number;
    std::ostringstream out;
    // With parts that have parasitics, each row adds the part to buy: the
    // re-centred value where there is one, and the case, or "measured".
    const bool parts = build.Parasitics.has_value() && !build.Parasitics->Problem;
    out << "position,kind,connection,computed_value,standard_value,chosen_value,unit,series,tolerance_percent,q,counted_from";
    out << (parts ? ",recentred_value,case\n" : "\n");
    const char* from = build.Counting == CountedFrom::Load ? "load" : "low_impedance_end";
    for (std::size_t i = 0; i < build.Elements.size(); ++i) {
        const BuiltElement& e = build.Elements[i];
        out << e.Position << "," << e.Kind << "," << ToText(BranchPlacementNames, e.Placement)
            << "," << number(e.Value) << ",";
        if (e.Standard) out << number(*e.Standard);
        out << ",";
        if (e.Chosen) out << number(*e.Chosen);
        out << "," << (e.Kind == 'L' ? "nH" : "pF") << ",";
        if (e.Series) out << SeriesName(*e.Series);
        out << "," << number(settings.Tolerance.For(e.Kind)) << ",";
        // An infinite Q is a lossless part: no figure to order by.
        const double q = settings.Q.For(e.Kind);
        if (!std::isinf(q)) out << number(q);
        out << "," << from;
        if (parts) {
            out << ",";
            if (e.Recentred) out << number(*e.Recentred);
            const PartChoice& part = build.Parasitics->Recentred ? build.Parasitics->Recentred->Elements[i].Part
                                                                 : build.Parasitics->Parts[i];
            out << "," << (part.Model == PartModelKind::Measured ? "measured"
                           : part.Case                          ? ToText(CaseSizeNames, *part.Case)
                                                                : "");
        }
        out << "\n";
    }
    if (!number.AllFinite()) return {"", ExportRefusal::ElementsBeyondRange};
    return {out.str(), ExportRefusal::None};
}

}  // namespace zembro
