#include "core/outcome.h"

#include "core/enum_names.h"

namespace zembro {

std::string_view OutcomeName(Outcome outcome) {
    const std::string_view name = ToText(OutcomeNames, outcome);
    return name.empty() ? "Unknown" : name;
}

}  // namespace zembro
