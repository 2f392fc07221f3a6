#pragma once

#include "Platform/Events/Cursor.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The pointer of the simulated Mac, reached through a link.
class SimulatedCursor final : public Cursor {
public:
    explicit SimulatedCursor(sim::Link& link) : link_(link) {}

    Point location() override;
    CGError warp(Point location) override;
    CGError hide() override;
    CGError show() override;
    bool isVisible() override;

private:
    CGError command(std::string_view method, nlohmann::json args = nlohmann::json::object());

    sim::Link& link_;
};

}  // namespace vell
