#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vell {

// Whether the application starts when the person logs in.
enum class LoginItemStatus { notRegistered, enabled };

// A registration or removal that the system refused, saying why.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application's own entry among the current user's login items. Main thread only.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // Both throw LoginItemError when the system refuses.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

// The login item as a desktop session keeps it: an autostart entry "<bundle identifier>.desktop" in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart) whose Exec line runs `executable`, quoted.
class AutostartLoginItem final : public LoginItemService {
public:
    AutostartLoginItem(std::string bundleIdentifier, std::filesystem::path executable);

    // The main bundle's own entry: its identifier and executable.
    static AutostartLoginItem ofMainBundle();

    std::filesystem::path entryPath() const;
    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;

    // The Exec value that runs `executable` with no arguments, quoted and escaped as a desktop entry wants.
    static std::string execLine(const std::filesystem::path& executable);

private:
    const std::string bundleIdentifier_;
    const std::filesystem::path executable_;
};

}  // namespace vell
