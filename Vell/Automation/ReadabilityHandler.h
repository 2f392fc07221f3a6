#pragma once

#include "Platform/Files/OwnedFd.h"

#include <functional>
#include <memory>

namespace vell {

// Calls `onReadable` on a thread of its own each time the descriptor has something to read (or has reached its
// end), as the system's file handles call their readability handler, until `onReadable` answers false or the
// handler is removed. The descriptor is shared, so it stays open while the thread may still look at it.
class ReadabilityHandler {
public:
    ReadabilityHandler(std::shared_ptr<const OwnedFd> fd, std::function<bool(int fd)> onReadable);
    // Removes the handler.
    ~ReadabilityHandler();
    ReadabilityHandler(const ReadabilityHandler&) = delete;
    ReadabilityHandler& operator=(const ReadabilityHandler&) = delete;

    // The thread ends at its next look; a call it has already begun, or begins while this runs, may still run
    // after this returns, so whatever `onReadable` reads into guards against late reads itself.
    void remove();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vell
