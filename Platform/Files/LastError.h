#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace vell {

// Throws the failure the last system call left in errno, naming the step that failed.
[[noreturn]] inline void throwLastError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace vell
