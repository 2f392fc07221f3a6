#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Protocol/Identifiers.h"

#include <compare>
#include <cstdint>

namespace vell::sim {

enum class AccessibilityElementKind { systemWide, application, menuBar, menuBarItem, extrasMenuBar, statusItem, window };

// Names one element of an application's accessibility tree, or the system-wide element. Elements are worked
// out from the world as it is when asked, so a name stays valid exactly as long as what it names exists.
struct AccessibilityElement {
    AccessibilityElementKind kind = AccessibilityElementKind::application;
    Pid pid = 0;
    // The application menu's index, the status item, or the window; 0 for the others.
    std::uint64_t number = 0;

    auto operator<=>(const AccessibilityElement&) const = default;

    static AccessibilityElement systemWide() { return {AccessibilityElementKind::systemWide, 0, 0}; }
    static AccessibilityElement application(Pid pid) { return {AccessibilityElementKind::application, pid, 0}; }
    static AccessibilityElement menuBar(Pid pid) { return {AccessibilityElementKind::menuBar, pid, 0}; }
    static AccessibilityElement menuBarItem(Pid pid, std::size_t index) {
        return {AccessibilityElementKind::menuBarItem, pid, index};
    }
    static AccessibilityElement extrasMenuBar(Pid pid) { return {AccessibilityElementKind::extrasMenuBar, pid, 0}; }
    static AccessibilityElement statusItem(Pid pid, StatusItemID item) {
        return {AccessibilityElementKind::statusItem, pid, item};
    }
    static AccessibilityElement window(Pid pid, WindowNumber number) {
        return {AccessibilityElementKind::window, pid, number};
    }
};

// The token form of the protocol: {"kind": "statusItem", "pid": 80003, "number": 4}.
void to_json(nlohmann::json& token, const AccessibilityElement& element);
void from_json(const nlohmann::json& token, AccessibilityElement& element);

}  // namespace vell::sim
