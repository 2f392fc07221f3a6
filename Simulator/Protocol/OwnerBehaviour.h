#pragma once

#include <optional>
#include <string_view>

namespace vell::sim {

// How an application takes the events that reach it: as any would (`normal`); never letting its items be picked
// up (`ignoresPress`); putting a dropped item back exactly where it was lifted (`refusesDrop`); losing every event
// to it while the window server still calls it responsive (`deaf`); or taking each one a delay later (`slow`).
enum class OwnerBehaviour { normal, ignoresPress, refusesDrop, deaf, slow };

// The names scenarios, calls and vell-sim use: "normal", "ignores-press", "refuses-drop", "deaf", "slow".
inline std::optional<OwnerBehaviour> ownerBehaviourNamed(std::string_view name) {
    if (name == "normal") return OwnerBehaviour::normal;
    if (name == "ignores-press") return OwnerBehaviour::ignoresPress;
    if (name == "refuses-drop") return OwnerBehaviour::refusesDrop;
    if (name == "deaf") return OwnerBehaviour::deaf;
    if (name == "slow") return OwnerBehaviour::slow;
    return std::nullopt;
}

}  // namespace vell::sim
