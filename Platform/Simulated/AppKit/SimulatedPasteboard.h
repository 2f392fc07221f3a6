#pragma once

#include "Platform/AppKit/Pasteboard.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The general pasteboard of the simulated Mac, which every process on it shares.
class SimulatedPasteboard final : public Pasteboard {
public:
    explicit SimulatedPasteboard(sim::Link& link) : link_(link) {}

    void clearContents() override;
    void setString(const std::string& text) override;
    std::optional<std::string> string() override;

private:
    sim::Link& link_;
};

}  // namespace vell
