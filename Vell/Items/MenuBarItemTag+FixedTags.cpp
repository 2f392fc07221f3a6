/*
 * Defines the tags that are known beforehand, the lists made from them, and the tests that decide
 * whether an item may move, may be hidden or is a divider. Each tag and list is a function-local
 * static, so it is built on first call and a list can use the tags without depending on
 * initialisation order between source files. The tests compare owner and title with a list, then
 * some add rules that a fixed list cannot express.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include "Vell/Items/DecimalInteger.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

MenuBarItemTag fixedTag(Namespace owner, std::string title) {
    return MenuBarItemTag{std::move(owner), std::move(title), std::nullopt, 0};
}

// These slots share one title, so only the owner tells them apart.
MenuBarItemTag slotZero(std::string_view owner) {
    return fixedTag(Namespace::string(std::string(owner)), "Item-0");
}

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
    // The check for empty is needed because all_of is true for an empty range: "Item-12" passes,
    // "Item-" and "Item-1a" do not.
    return !number.empty() && std::ranges::all_of(number, isDecimalDigit);
}

}  // namespace

const MenuBarItemTag& MenuBarItemTag::visibleControlItem() {
    static const MenuBarItemTag tag = fixedTag(Namespace::ownApp(), "Vell.ControlItem.Visible");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::hiddenControlItem() {
    static const MenuBarItemTag tag = fixedTag(Namespace::ownApp(), "Vell.ControlItem.Hidden");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::alwaysHiddenControlItem() {
    static const MenuBarItemTag tag = fixedTag(Namespace::ownApp(), "Vell.ControlItem.AlwaysHidden");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::clock() {
    static const MenuBarItemTag tag = fixedTag(Namespace::controlCenter(), "Clock");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::bentoBox() {
    static const MenuBarItemTag tag = fixedTag(Namespace::controlCenter(), "BentoBox-0");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::faceTime() {
    static const MenuBarItemTag tag = fixedTag(Namespace::controlCenter(), "FaceTime");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::audioVideoModule() {
    static const MenuBarItemTag tag = fixedTag(Namespace::controlCenter(), "AudioVideoModule");
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::screenCaptureSlot() {
    static const MenuBarItemTag tag = slotZero(SystemNamespaceNames::screenCaptureUI);
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::screenSharingSlot() {
    static const MenuBarItemTag tag = slotZero(SystemNamespaceNames::screenSharingMenuAgent);
    return tag;
}

const MenuBarItemTag& MenuBarItemTag::gamePolicySlot() {
    static const MenuBarItemTag tag = slotZero(SystemNamespaceNames::gamePolicyAgent);
    return tag;
}

const std::vector<MenuBarItemTag>& MenuBarItemTag::controlItemTags() {
    static const std::vector<MenuBarItemTag> tags = {visibleControlItem(), hiddenControlItem(),
                                                     alwaysHiddenControlItem()};
    return tags;
}

const std::vector<MenuBarItemTag>& MenuBarItemTag::immovableTags() {
    // Titles must match in full, so a Control Center item titled "BentoBox-1" is not covered by
    // the "BentoBox-0" entry and counts as movable.
    static const std::vector<MenuBarItemTag> tags = {clock(), bentoBox(), screenSharingSlot()};
    return tags;
}

const std::vector<MenuBarItemTag>& MenuBarItemTag::unhideableTags() {
    // Of the control items only the visible one is listed, so canBeHidden returns true for the
    // hidden and always-hidden ones.
    static const std::vector<MenuBarItemTag> tags = {visibleControlItem(), audioVideoModule(), faceTime(),
                                                     screenCaptureSlot(), gamePolicySlot()};
    return tags;
}

const std::map<std::string, std::string>& MenuBarItemTag::namespaceAliases() {
    // The agent owns the items, yet they belong with the application.
    static const std::map<std::string, std::string> aliases = {
        {"at.obdev.littlesnitch.agent", "at.obdev.littlesnitch"},
    };
    return aliases;
}

std::string MenuBarItemTag::aliasedNamespace(const std::string& name) {
    const auto& aliases = namespaceAliases();
    const auto alias = aliases.find(name);
    // One step only: an alias is not looked up again, and a name without an entry comes back
    // unchanged.
    return alias == aliases.end() ? name : alias->second;
}

const std::set<std::string>& MenuBarItemTag::controlCenterModuleTitles() {
    // The set holds the bare "BentoBox", so an exact lookup misses "BentoBox-0";
    // canonicalControlCenterIdentifier tests that prefix separately.
    static const std::set<std::string> titles = {
        "Accessibility", "AudioVideoModule", "Battery",    "Bluetooth",  "BentoBox",           "Clock",
        "Display",       "FaceTime",         "FocusModes", "Hearing",    "KeyboardBrightness", "MusicRecognition",
        "NowPlaying",    "ScreenMirroring",  "Sound",      "WiFi",
    };
    return titles;
}

bool MenuBarItemTag::isMovable() const { return !matchesAny(*this, immovableTags()); }

bool MenuBarItemTag::canBeHidden() const {
    if (matchesAny(*this, unhideableTags())) return false;
    // Camera and microphone use shown by an owner that could not be named.
    return !(namespace_.kind() == Namespace::Kind::uuid && title == "AudioVideoModule");
}

bool MenuBarItemTag::isControlItem() const {
    // This must come before the search below: "Vell.Spacer.1" contains ".Spacer." and would
    // otherwise count as a divider. The exemption needs our own namespace as well, so the same
    // title under another owner still counts.
    if (namespace_ == Namespace::ownApp() && title.starts_with("Vell.Spacer.")) return false;
    if (matchesAny(*this, controlItemTags())) return true;
    // Anything titled like a spacer, bar our own spacers, is treated as a divider.
    return title.find(".Spacer.") != std::string::npos;
}

bool MenuBarItemTag::isControlCenterGenericItem() const {
    // Both halves are needed, since other owners use "Item-0" too, such as the screen sharing
    // slot.
    return namespace_ == Namespace::controlCenter() && isNumberedSlotTitle(title);
}

}  // namespace vell
