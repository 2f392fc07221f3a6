#pragma once

#include <filesystem>
#include <optional>

namespace vell {

// The application bundle an executable belongs to: X.app for X.app/Contents/MacOS/<file> and for
// X.app/Contents/XPCServices/<Y>.xpc/Contents/MacOS/<file>. Absent for any other place, and for paths that are
// relative or hold "." or "..", which could make a place outside a bundle look like one inside.
std::optional<std::filesystem::path> enclosingApplicationBundle(const std::filesystem::path& executable);

// The application bundle of the running executable, found once; absent when it runs from outside one.
const std::optional<std::filesystem::path>& ownApplicationBundle();

}  // namespace vell
