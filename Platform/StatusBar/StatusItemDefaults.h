#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The keys the status bar keeps for this application's items in its defaults domain: "NSStatusItem", a
// blank, the key name ("Preferred Position", "Visible", "VisibleCC"), a blank and the autosave name. A value
// that is missing or of another type reads as absent; writing absent removes the key.
class StatusItemDefaults {
public:
    virtual ~StatusItemDefaults() = default;

    virtual std::optional<double> number(std::string_view keyName, std::string_view autosaveName) = 0;
    virtual void setNumber(std::string_view keyName, std::string_view autosaveName, std::optional<double> value) = 0;
    virtual std::optional<bool> flag(std::string_view keyName, std::string_view autosaveName) = 0;
    virtual void setFlag(std::string_view keyName, std::string_view autosaveName, std::optional<bool> value) = 0;
};

// The stored key of one of those: "NSStatusItem <key name> <autosave name>".
inline std::string storedStatusItemKey(std::string_view keyName, std::string_view autosaveName) {
    std::string key = "NSStatusItem ";
    key += keyName;
    key += ' ';
    key += autosaveName;
    return key;
}

}  // namespace vell
