#pragma once

#include "Platform/System/DynamicStore.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's system-configuration store, reached through a link: each connection is opened there under
// its name, and hears the changes of the keys it watches.
class SimulatedDynamicStore final : public DynamicStore {
public:
    explicit SimulatedDynamicStore(sim::Link& link) : link_(link) {}

    std::unique_ptr<DynamicStoreConnection> connect(std::string_view name) override;

private:
    sim::Link& link_;
};

}  // namespace vell
