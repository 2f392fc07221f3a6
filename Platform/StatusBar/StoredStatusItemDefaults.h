#pragma once

#include "Platform/StatusBar/StatusItemDefaults.h"

namespace vell {

class UserDefaults;

// The status-item keys kept straight in a defaults domain's file, where the status bar reads them when an item
// takes its autosave name: for a process that writes them without joining the window server (a layout reset
// from the command line). Numbers and flags of another type read as absent.
class StoredStatusItemDefaults final : public StatusItemDefaults {
public:
    explicit StoredStatusItemDefaults(UserDefaults& domain) : domain_(domain) {}

    std::optional<double> number(std::string_view keyName, std::string_view autosaveName) override;
    void setNumber(std::string_view keyName, std::string_view autosaveName, std::optional<double> value) override;
    std::optional<bool> flag(std::string_view keyName, std::string_view autosaveName) override;
    void setFlag(std::string_view keyName, std::string_view autosaveName, std::optional<bool> value) override;

private:
    UserDefaults& domain_;
};

}  // namespace vell
