#pragma once

#include "core/design_request.h"
#include "core/number_parsing.h"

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

// How the rule read each of the request's number texts as typed: the value,
// and whether the text held a number and nothing else.
struct DesignTextReadings {
    LeadingNumber LowerFreq;
    LeadingNumber UpperFreq;
    LeadingNumber HighZ;
    LeadingNumber LowZ;
    LeadingNumber LoadElement;
    LeadingNumber Offset;
};

DesignTextReadings ReadDesignTexts(const DesignRequest& request);

}  // namespace zembro
