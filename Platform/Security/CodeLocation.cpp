/*
 * Finds the application bundle around an executable from the names in its path alone, without
 * looking at the disk. enclosingApplicationBundle tries the direct place in an application first,
 * then that of a service nested in one. ownApplicationBundle applies it once to the running
 * executable and keeps the answer, present or absent.
 */
#include "Platform/Security/CodeLocation.h"

#include <algorithm>

namespace vell {

namespace fs = std::filesystem;

namespace {

bool isPlainAbsolute(const fs::path& path) {
    return path.is_absolute() &&
           std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == "." || part == ".."; });
}

// …/<name>.<extension>/Contents/MacOS/<file>: the bundle directory, if `executable` sits there.
std::optional<fs::path> bundleOfExecutable(const fs::path& executable, const char* extension) {
    const auto macOS = executable.parent_path();
    const auto contents = macOS.parent_path();
    const auto bundle = contents.parent_path();
    // Names must match exactly, case included. A directory called just ".app" has no extension and
    // is refused.
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || bundle.extension() != extension) {
        return std::nullopt;
    }
    return bundle;
}

}  // namespace

std::optional<fs::path> enclosingApplicationBundle(const fs::path& executable) {
    if (!isPlainAbsolute(executable)) return std::nullopt;
    if (auto application = bundleOfExecutable(executable, ".app")) return application;
    const auto service = bundleOfExecutable(executable, ".xpc");
    if (!service) return std::nullopt;
    // From /A/X.app/Contents/XPCServices/Y.xpc these steps reach XPCServices, then Contents, then
    // /A/X.app.
    const auto services = service->parent_path();
    const auto contents = services.parent_path();
    const auto application = contents.parent_path();
    if (services.filename() != "XPCServices" || contents.filename() != "Contents" ||
        application.extension() != ".app") {
        return std::nullopt;
    }
    return application;
}

// Never destroyed: the services' threads check their peers against it until the process is gone, also while its
// exit runs the destructors of statics.
const std::optional<fs::path>& ownApplicationBundle() {
    static const auto* const bundle = new std::optional<fs::path>([] {
        std::error_code error;
        // With the error-code overload a failed read gives an absent bundle rather than an
        // exception.
        const auto executable = fs::read_symlink("/proc/self/exe", error);
        return error ? std::nullopt : enclosingApplicationBundle(executable);
    }());
    return *bundle;
}

}  // namespace vell
