/*
 * Cuts an identifier at its last colon and keeps the cut only when an integer follows.
 */
#include "Vell/Items/InstanceSuffix.h"

#include "Vell/Items/DecimalInteger.h"

namespace vell {

std::optional<InstanceSuffix> splitInstanceSuffix(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view indexText = text.substr(colon + 1);
    const auto index = parseDecimalInteger(indexText);
    if (!index) return std::nullopt;
    // "a:b:2" gives the stem "a:b" and index 2; both views point into the caller's text.
    return InstanceSuffix{text.substr(0, colon), indexText, *index};
}

}  // namespace vell
