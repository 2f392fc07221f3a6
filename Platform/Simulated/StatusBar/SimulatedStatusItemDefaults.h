#pragma once

#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The status-item keys of this application's defaults domain. The simulated Mac's status bar keeps them in the
// application's own domain file and follows the positions written through it at once, so they go by way of it.
class SimulatedStatusItemDefaults final : public StatusItemDefaults {
public:
    explicit SimulatedStatusItemDefaults(sim::Link& link) : link_(link) {}

    std::optional<double> number(std::string_view keyName, std::string_view autosaveName) override;
    void setNumber(std::string_view keyName, std::string_view autosaveName, std::optional<double> value) override;
    std::optional<bool> flag(std::string_view keyName, std::string_view autosaveName) override;
    void setFlag(std::string_view keyName, std::string_view autosaveName, std::optional<bool> value) override;

private:
    nlohmann::json read(std::string_view keyName, std::string_view autosaveName);
    void write(std::string_view keyName, std::string_view autosaveName, nlohmann::json value);

    sim::Link& link_;
};

}  // namespace vell
