#include "Vell/Items/MenuBarItemTag.h"

#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>
#include <array>

namespace vell {

namespace {

// Owners whose items keep their identity when the window server gives them new windows.
bool isWellKnownName(std::string_view name) {
    static const std::array<std::string_view, 9> names = {
        bundleIdentifier(),
        SystemNamespaceNames::controlCenter,
        SystemNamespaceNames::systemUIServer,
        SystemNamespaceNames::textInputMenuAgent,
        SystemNamespaceNames::weatherMenu,
        SystemNamespaceNames::passwordsMenuBarExtra,
        SystemNamespaceNames::screenCaptureUI,
        SystemNamespaceNames::screenSharingMenuAgent,
        SystemNamespaceNames::gamePolicyAgent,
    };
    return std::ranges::find(names, name) != names.end();
}

}  // namespace

bool MenuBarItemTag::isWellKnownNamespace() const {
    const auto* name = namespace_.stringValue();
    return name && isWellKnownName(*name);
}

bool MenuBarItemTag::operator==(const MenuBarItemTag& other) const {
    return namespace_ == other.namespace_ && title == other.title && instanceIndex == other.instanceIndex &&
           (isWellKnownNamespace() || windowID == other.windowID);
}

std::size_t MenuBarItemTag::hash() const {
    std::size_t seed = namespace_.hash();
    hashCombine(seed, title);
    hashCombine(seed, instanceIndex);
    if (!isWellKnownNamespace()) {
        hashCombine(seed, windowID.has_value());
        if (windowID) hashCombine(seed, *windowID);
    }
    return seed;
}

std::string MenuBarItemTag::description() const {
    std::string text = namespace_.description();
    if (!title.empty()) text += ":" + title;
    if (instanceIndex > 0) text += ":" + std::to_string(instanceIndex);
    if (windowID && !isWellKnownNamespace()) text += " (windowID: " + std::to_string(*windowID) + ")";
    return text;
}

std::string MenuBarItemTag::baseTagIdentifier() const { return namespace_.description() + ":" + title; }

std::string MenuBarItemTag::tagIdentifier() const {
    std::string identifier = baseTagIdentifier();
    if (instanceIndex > 0) identifier += ":" + std::to_string(instanceIndex);
    return identifier;
}

}  // namespace vell
