#pragma once

#include <optional>
#include <string>

namespace vell {

// The developer team identifier of the running executable: the value the build embedded in it. Absent in an
// ad-hoc build. Computed on the first read and kept for the life of the process; safe from any thread.
const std::optional<std::string>& teamIdentifier();

}  // namespace vell
