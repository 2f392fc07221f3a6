#pragma once

#include "Platform/Events/Keyboard.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The keyboard of the simulated Mac, reached through a link: its layout and its symbolic hot keys, as the
// scenario gives them.
class SimulatedKeyboard final : public Keyboard {
public:
    explicit SimulatedKeyboard(sim::Link& link) : link_(link) {}

    std::optional<std::string> asciiCapableLayoutCharacter(std::uint16_t keyCode) override;
    SymbolicHotKeys copySymbolicHotKeys() override;

private:
    sim::Link& link_;
};

}  // namespace vell
