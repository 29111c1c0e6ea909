#include "core/design_inputs.h"

#include "core/number_parsing.h"

namespace zembro {

DesignInputs ReadDesignInputs(const DesignRequest& request) {
    DesignInputs inputs;
    inputs.LowerFreqGHz = ParseLeadingNumber(request.LowerFreqText);
    inputs.UpperFreqGHz = ParseLeadingNumber(request.UpperFreqText);
    inputs.HighZOhms = ParseLeadingNumber(request.HighZText);
    inputs.LowZOhms = ParseLeadingNumber(request.LowZText);
    inputs.LoadElement = ParseLeadingNumber(request.LoadElementText);
    inputs.Offset = ParseLeadingNumber(request.OffsetText);
    return inputs;
}

}  // namespace zembro
