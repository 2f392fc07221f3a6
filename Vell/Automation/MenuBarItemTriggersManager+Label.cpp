/*
 * Chooses the text that names a trigger in logs and notifications: its own name without
 * surrounding blanks or, when nothing is left of it, a summary of the trigger.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vell {

namespace {

// The tab needs its own test because Unicode counts it as a control character. A no-break space is
// a space separator and is trimmed too.
bool isLabelBlank(UChar32 character) {
    return character == '\t' || u_charType(character) == U_SPACE_SEPARATOR;
}

// The text without leading and trailing tabs and space separators; line breaks stay.
std::string withoutSurroundingBlanks(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 character;
        // Malformed UTF-8 yields a negative character, which is not blank, so trimming stops there
        // and keeps the bytes.
        U8_NEXT(bytes, next, length, character);
        if (!isLabelBlank(character)) break;
        start = next;
    }
    std::int32_t end = length;
    // Stops at start, so a text of blanks alone becomes empty.
    while (end > start) {
        std::int32_t previous = end;
        UChar32 character;
        U8_PREV(bytes, start, previous, character);
        if (!isLabelBlank(character)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::string MenuBarItemTriggersManager::triggerLabel(const MenuBarItemTrigger& trigger) const {
    requireMainActor();
    std::string label = withoutSurroundingBlanks(trigger.name);
    if (!label.empty()) return label;
    return trigger.displaySummary({.workspace = workspace_, .calendar = calendar_, .now = WallClock::now()});
}

}  // namespace vell
