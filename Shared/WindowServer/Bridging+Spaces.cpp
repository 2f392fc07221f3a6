/*
 * Reads spaces from the window server: a display's current one, those a window is on, and the full
 * list by display. Property-list answers have their shape checked before conversion, and a null or
 * unexpected one is logged and becomes an empty list. Inside the full list a display without a
 * usable "Spaces" entry, or a space without an integer "id64", is skipped while the rest is kept.
 */
#include "Platform/Coding/Json.h"
#include "Shared/WindowServer/Bridging.h"

#include "Shared/WindowServer/PropertyListEntries.h"

#include <algorithm>

namespace vell {

namespace {

constexpr int kSpacesMask = 7;
constexpr int kWideMaskBit = 0x10000;

// An empty list passes, so a window on no space gives an empty result without an error in the log.
bool isIntegerList(const PropertyList& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const PropertyList& entry) { return entry.is_number_integer(); });
}

// Whether the answer of the call named `call` is there and of the expected kind; logs which it is not.
bool isExpectedList(const DiagLog& log, std::string_view call, const PropertyList& answer,
                    bool (*isExpected)(const PropertyList&)) {
    if (answer.is_null()) {
        log.error(std::string(call) + " returned nil");
        return false;
    }
    if (!isExpected(answer)) {
        log.error(std::string(call) + " returned array of unexpected type");
        return false;
    }
    return true;
}

void appendSpacesOfDisplay(const PropertyList& display, std::vector<ManagedSpace>& spaces) {
    const std::string displayIdentifier = textEntry(display, "Display Identifier").value_or("unknown");
    const auto entries = display.find("Spaces");
    if (entries == display.end() || !isDictionaryList(*entries)) return;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const PropertyList& entry = (*entries)[index];
        const auto id = entry.find("id64");
        if (id == entry.end() || !id->is_number_integer()) continue;
        const auto uuid = textEntry(entry, "uuid");
        // The ordinal is the one-based position in the display's own list and counts skipped
        // entries: if the first of three has no id, the others get 2 and 3. A missing or empty
        // uuid falls back to a key made from the display, "display:unknown#default" when that has
        // no identifier either.
        spaces.push_back({
            .spaceID = id->get<SpaceID>(),
            .persistentKey = uuid && !uuid->empty() ? *uuid : "display:" + displayIdentifier + "#default",
            .displayIdentifier = displayIdentifier,
            .ordinal = static_cast<std::int64_t>(index + 1),
        });
    }
}

}  // namespace

std::optional<SpaceID> Bridging::getCurrentSpaceID(DisplayID display) const {
    const auto uuid = getDisplayUUID(display);
    if (!uuid) return std::nullopt;
    return windowServer_.managedDisplayGetCurrentSpace(uuid->string());
}

std::vector<SpaceID> Bridging::cgsCopySpacesForWindows(WindowID window, bool wideMask) const {
    // The wide mask adds its bit to the usual ones: 7 | 0x10000 is 0x10007.
    const int mask = wideMask ? kSpacesMask | kWideMaskBit : kSpacesMask;
    const PropertyList spaces = windowServer_.copySpacesForWindows(mask, {window});
    if (!isExpectedList(log_, "cgsCopySpacesForWindows", spaces, isIntegerList)) return {};
    return spaces.get<std::vector<SpaceID>>();
}

std::vector<ManagedSpace> Bridging::cgsCopyManagedDisplaySpaces() const {
    const PropertyList displays = windowServer_.copyManagedDisplaySpaces();
    if (!isExpectedList(log_, "cgsCopyManagedDisplaySpaces", displays, isDictionaryList)) return {};
    std::vector<ManagedSpace> spaces;
    for (const PropertyList& display : displays) appendSpacesOfDisplay(display, spaces);
    return spaces;
}

}  // namespace vell
