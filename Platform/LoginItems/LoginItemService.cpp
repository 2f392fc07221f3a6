/*
 * Keeps a login item as a desktop entry file in the user's autostart folder. The file is the only
 * record of it: registering writes it, unregistering deletes it, and the status is whether it
 * exists. All three find it through entryPath, which works the path out anew on each call.
 */
#include "Platform/LoginItems/LoginItemService.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Files/UserFolders.h"

#include <fstream>
#include <system_error>

namespace vell {

namespace {

std::filesystem::path autostartDirectory() {
    const auto config = absoluteEnvironmentPath("XDG_CONFIG_HOME");
    return (config ? *config : homeDirectory() / ".config") / "autostart";
}

std::filesystem::path mainBundleExecutable() {
    const Bundle& bundle = Bundle::main();
    const auto name = bundle.infoString("CFBundleExecutable");
    if (bundle.isEmpty() || !name) return std::filesystem::read_symlink("/proc/self/exe");
    return bundle.executablesPath() / *name;
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::string bundleIdentifier, std::filesystem::path executable)
    : bundleIdentifier_(std::move(bundleIdentifier)), executable_(std::move(executable)) {}

AutostartLoginItem AutostartLoginItem::ofMainBundle() {
    return AutostartLoginItem(Bundle::main().identifier().value_or("com.dravik.Vell"), mainBundleExecutable());
}

std::filesystem::path AutostartLoginItem::entryPath() const {
    return autostartDirectory() / (bundleIdentifier_ + ".desktop");
}

LoginItemStatus AutostartLoginItem::status() const {
    std::error_code error;
    // An entry that cannot be examined counts as not registered; its contents are not read.
    return std::filesystem::is_regular_file(entryPath(), error) ? LoginItemStatus::enabled
                                                                : LoginItemStatus::notRegistered;
}

std::string AutostartLoginItem::execLine(const std::filesystem::path& executable) {
    // Inside the quotes these four take a backslash; then the value's own escaping doubles every backslash, and
    // a percent sign, which would start a field code, is doubled.
    std::string argument;
    for (const char character : executable.string()) {
        if (character == '"' || character == '`' || character == '$' || character == '\\') argument += '\\';
        if (character == '%') argument += '%';
        argument += character;
    }
    // The two passes together turn one backslash into four, and /a$b comes out as "/a\\$b", quotes
    // included.
    std::string value = "\"";
    for (const char character : argument) {
        if (character == '\\') value += '\\';
        value += character;
    }
    return value + "\"";
}

void AutostartLoginItem::registerItem() {
    const std::filesystem::path entry = entryPath();
    std::error_code error;
    std::filesystem::create_directories(entry.parent_path(), error);
    if (error) throw LoginItemError("Could not create " + entry.parent_path().string() + ": " + error.message());
    // Written under another name and then renamed over the entry, so a session never reads a
    // half-written file and an older entry stays intact if writing fails.
    const std::filesystem::path partial = entry.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << "[Desktop Entry]\nType=Application\nName=" << bundleIdentifier_ << "\nExec=" << execLine(executable_)
             << "\nX-GNOME-Autostart-enabled=true\n";
        // Buffered text may fail only on its way to the file, so it is flushed before the stream
        // is tested.
        file.flush();
        if (!file) {
            std::filesystem::remove(partial, error);
            throw LoginItemError("Could not write " + entry.string());
        }
    }
    std::filesystem::rename(partial, entry, error);
    if (error) {
        // A second code, so that the clean-up does not overwrite the rename's error, which the
        // message below quotes.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw LoginItemError("Could not write " + entry.string() + ": " + error.message());
    }
}

void AutostartLoginItem::unregisterItem() {
    std::error_code error;
    // Removing an entry that does not exist is no error, so this also succeeds when nothing is
    // registered.
    std::filesystem::remove(entryPath(), error);
    if (error) throw LoginItemError("Could not remove " + entryPath().string() + ": " + error.message());
}

}  // namespace vell
