// The JSON forms of the Zel bar's per-display values: each its bare integer raw value.
#include "Platform/Coding/ExactInteger.h"
#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <string>

namespace vell {

namespace {

// Shared by both decoders: exactInteger reads the number, fromRawValue maps it to a case, and a
// failure at either step ends in the same exception. For ZelBarLocation, 3 gives leftAligned and 7
// throws.
template <class Enum>
Enum zelBarValueFromJSON(const nlohmann::json& json, std::optional<Enum> (*fromRawValue)(long long),
                         const char* typeName) {
    const auto rawValue = exactInteger<long long>(json);
    const auto found = rawValue ? fromRawValue(*rawValue) : std::nullopt;
    if (!found) {
        throw nlohmann::json::type_error::create(302, std::string("no ") + typeName + " has the raw value " + json.dump(),
                                                 &json);
    }
    return *found;
}

}  // namespace

void to_json(nlohmann::json& json, ZelBarLocation location) { json = static_cast<int>(location); }
void from_json(const nlohmann::json& json, ZelBarLocation& location) {
    // zelBarLocation is overloaded for integers and text; the helper's function pointer type
    // selects the integer one. The assignment follows the helper's return, so a throw leaves
    // `location` as it was.
    location = zelBarValueFromJSON<ZelBarLocation>(json, zelBarLocation, "ZelBarLocation");
}

void to_json(nlohmann::json& json, ZelBarLayout layout) { json = static_cast<int>(layout); }
void from_json(const nlohmann::json& json, ZelBarLayout& layout) {
    layout = zelBarValueFromJSON<ZelBarLayout>(json, zelBarLayout, "ZelBarLayout");
}

}  // namespace vell
