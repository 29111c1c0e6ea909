#pragma once

#include "core/design_request.h"

namespace zembro {

// The request's number texts read once, by ParseLeadingNumber, at the start of
// a Calculate; the report still prints the texts as typed.
struct DesignInputs {
    double LowerFreqGHz = 0;  // F1
    double UpperFreqGHz = 0;  // F2
    double HighZOhms = 0;     // high-impedance termination
    double LowZOhms = 0;      // low-impedance termination
    double LoadElement = 0;   // nH (SRL, PRL) or pF (SRC, PRC)
    double Offset = 0;        // dB or VSWR, as OffsetUnit says
};

DesignInputs ReadDesignInputs(const DesignRequest& request);

}  // namespace zembro
