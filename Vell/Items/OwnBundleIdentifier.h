#pragma once

#include <string>

namespace vell {

// The application's own bundle identifier, read once from the main bundle and kept for the life of the process;
// "com.dravik.Vell" when the running executable is in no bundle or its bundle names none.
const std::string& bundleIdentifier();

}  // namespace vell
