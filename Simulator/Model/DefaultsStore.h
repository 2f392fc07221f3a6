#pragma once

#include "Simulator/Protocol/StatusItemKey.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vell::sim {

// The user-defaults domains of the simulated processes, keyed by bundle identifier. The status bar keeps
// each item's stored keys here ("NSStatusItem Preferred Position <autosave name>" and the like) in the
// domain of the item's owner.
class DefaultsStore {
public:
    // The stored value, or nullptr.
    const nlohmann::json* value(std::string_view domain, std::string_view key) const;
    void set(std::string_view domain, std::string_view key, nlohmann::json value);
    void remove(std::string_view domain, std::string_view key);

    // The stored "Preferred Position"; absent when missing or not a number.
    std::optional<double> preferredPosition(std::string_view domain, std::string_view autosaveName) const;
    void setPreferredPosition(std::string_view domain, std::string_view autosaveName, double position);
    // A stored Boolean status-item key ("Visible"); absent when missing or not a Boolean.
    std::optional<bool> statusItemFlag(std::string_view domain, std::string_view keyName,
                                       std::string_view autosaveName) const;

private:
    std::map<std::string, nlohmann::json, std::less<>> domains_;
};

}  // namespace vell::sim
