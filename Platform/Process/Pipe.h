#pragma once

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace vell {

// Both ends of a new pipe, each closed on exec, so that a child holds only the ends handed to it.
struct Pipe {
    OwnedFd readEnd;
    OwnedFd writeEnd;

    static Pipe make() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) throwLastError("pipe2");
        return {OwnedFd(ends[0]), OwnedFd(ends[1])};
    }
};

}  // namespace vell
