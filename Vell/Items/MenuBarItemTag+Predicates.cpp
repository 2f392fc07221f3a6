#include "Vell/Items/MenuBarItemTag.h"

#include "Vell/Items/DecimalInteger.h"

#include <algorithm>

namespace vell {

namespace {

// Fixed tags are matched by owner and title: their items keep no window or index of note.
bool matchesAny(const MenuBarItemTag& tag, const std::vector<MenuBarItemTag>& entries) {
    return std::ranges::any_of(entries, [&](const MenuBarItemTag& entry) {
        return entry.namespace_ == tag.namespace_ && entry.title == tag.title;
    });
}

// "Item-" and one or more digits, nothing else.
bool isNumberedSlotTitle(std::string_view title) {
    constexpr std::string_view prefix = "Item-";
    if (!title.starts_with(prefix)) return false;
    const std::string_view number = title.substr(prefix.size());
    return !number.empty() && std::ranges::all_of(number, isDecimalDigit);
}

}  // namespace

bool MenuBarItemTag::isMovable() const { return !matchesAny(*this, immovableTags()); }

bool MenuBarItemTag::canBeHidden() const {
    if (matchesAny(*this, unhideableTags())) return false;
    // Camera and microphone use shown by an owner that could not be named.
    return !(namespace_.kind() == Namespace::Kind::uuid && title == "AudioVideoModule");
}

bool MenuBarItemTag::isControlItem() const {
    if (namespace_ == Namespace::ownApp() && title.starts_with("Vell.Spacer.")) return false;
    if (matchesAny(*this, controlItemTags())) return true;
    // Anything titled like a spacer, bar our own spacers, is treated as a divider.
    return title.find(".Spacer.") != std::string::npos;
}

bool MenuBarItemTag::isControlCenterGenericItem() const {
    return namespace_ == Namespace::controlCenter() && isNumberedSlotTitle(title);
}

}  // namespace vell
