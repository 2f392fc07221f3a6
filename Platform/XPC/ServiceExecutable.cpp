/*
 * Finds a service's executable by searching the application's own bundle for a service bundle with
 * the wanted identifier. What does not fit, from a missing bundle to an unusable executable name,
 * gives nullopt.
 */
#include "Platform/XPC/ServiceExecutable.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Security/CodeLocation.h"

namespace vell::xpc {

namespace fs = std::filesystem;

namespace {

// CFBundleExecutable is a plain file name; anything else could lead out of Contents/MacOS.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::optional<fs::path> executableOf(const Bundle& service) {
    const auto name = service.infoString("CFBundleExecutable");
    if (!name || !isPlainFileName(*name)) return std::nullopt;
    auto executable = service.executablesPath() / *name;
    std::error_code error;
    if (!fs::is_regular_file(executable, error)) return std::nullopt;
    return executable;
}

}  // namespace

std::optional<fs::path> serviceExecutable(std::string_view serviceName) {
    const auto& application = ownApplicationBundle();
    if (!application) return std::nullopt;
    std::error_code error;
    // Without an XPCServices directory the error overload yields an empty range, so the search
    // ends in nullopt instead of an exception.
    for (const auto& entry : fs::directory_iterator(*application / "Contents" / "XPCServices", error)) {
        if (entry.path().extension() != ".xpc" || entry.is_symlink(error) || !entry.is_directory(error)) continue;
        const auto service = Bundle::at(entry.path());
        // The first bundle with the identifier settles the answer: if its executable is unusable,
        // the search does not go on to another.
        if (service && service->identifier() == serviceName) return executableOf(*service);
    }
    return std::nullopt;
}

}  // namespace vell::xpc
