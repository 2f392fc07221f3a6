/*
 * Converts element names to and from their JSON tokens through one table of kinds, which both
 * directions search in order.
 */
#include "Simulator/Model/AccessibilityElement.h"

#include "Platform/Coding/ExactInteger.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace vell::sim {

namespace {

// A new kind needs an entry here: without one, to_json leaves the token as it was and from_json
// throws on the name.
constexpr std::array<std::pair<AccessibilityElementKind, std::string_view>, 7> kKindNames{{
    {AccessibilityElementKind::systemWide, "systemWide"},
    {AccessibilityElementKind::application, "application"},
    {AccessibilityElementKind::menuBar, "menuBar"},
    {AccessibilityElementKind::menuBarItem, "menuBarItem"},
    {AccessibilityElementKind::extrasMenuBar, "extrasMenuBar"},
    {AccessibilityElementKind::statusItem, "statusItem"},
    {AccessibilityElementKind::window, "window"},
}};

}  // namespace

void to_json(nlohmann::json& token, const AccessibilityElement& element) {
    for (const auto& [kind, name] : kKindNames) {
        if (kind == element.kind) token = {{"kind", name}, {"pid", element.pid}, {"number", element.number}};
    }
}

void from_json(const nlohmann::json& token, AccessibilityElement& element) {
    const auto name = token.at("kind").get<std::string>();
    for (const auto& [kind, kindName] : kKindNames) {
        if (kindName != name) continue;
        // The right side is built before the assignment, so a missing or unfit number throws and
        // leaves `element` unchanged.
        element = {kind, requireExactInteger<Pid>(token.at("pid")), requireExactInteger<std::uint64_t>(token.at("number"))};
        return;
    }
    throw std::invalid_argument("no element kind " + name);
}

}  // namespace vell::sim
