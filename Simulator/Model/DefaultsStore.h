#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Protocol/StatusItemKey.h"

#include <optional>
#include <string_view>

namespace vell::sim {

// The user-defaults domains of the simulated processes, named by bundle identifier: the very files of the
// Preferences folder that the platform's defaults and the `defaults` tool read and write, so a domain here is
// that application's own. The status bar keeps each item's stored keys ("NSStatusItem Preferred Position
// <autosave name>" and the like) in the domain of the item's owner.
//
// Every call goes to the file, under the domain's lock when it writes. A domain that names no file of the folder
// holds nothing. Writes throw std::system_error when a file cannot be written.
class DefaultsStore {
public:
    // The stored value; null when missing or of a kind that has no JSON form, and while the file cannot be read.
    nlohmann::json value(std::string_view domain, std::string_view key) const;
    // Throw std::invalid_argument for a domain that names no file, a key that is not UTF-8 or a value no property
    // list holds.
    void set(std::string_view domain, std::string_view key, const nlohmann::json& value);
    void remove(std::string_view domain, std::string_view key);

    // "NSStatusItemSpacing" of the current host's global domain, which applications read when they start;
    // absent when missing or no integer.
    std::optional<double> currentHostItemSpacing() const;

    // The status bar's own keys. An item whose domain or autosave name no file can hold keeps none, as an
    // application without a domain of its own would.
    // The stored "Preferred Position"; absent when missing or not a number.
    std::optional<double> preferredPosition(std::string_view domain, std::string_view autosaveName) const;
    // Absent removes it. A settings file that cannot be written leaves it unstored, and the call succeeds.
    void setStatusItemValue(std::string_view domain, std::string_view keyName, std::string_view autosaveName,
                            const std::optional<nlohmann::json>& value);
    // A stored Boolean status-item key ("Visible"); absent when missing or not a Boolean.
    std::optional<bool> statusItemFlag(std::string_view domain, std::string_view keyName,
                                       std::string_view autosaveName) const;
};

}  // namespace vell::sim
