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

DesignTextReadings ReadDesignTexts(const DesignRequest& request) {
    return {ReadLeadingNumber(request.LowerFreqText), ReadLeadingNumber(request.UpperFreqText),
            ReadLeadingNumber(request.HighZText),     ReadLeadingNumber(request.LowZText),
            ReadLeadingNumber(request.LoadElementText), ReadLeadingNumber(request.OffsetText)};
}

}  // namespace zembro
