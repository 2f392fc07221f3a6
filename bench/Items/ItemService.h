#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/XPC/XPCListener.h"
#include "Simulator/Model/World.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

namespace vell::bench {

// The item service played in this process under its real name: it accepts the logging configuration and the
// start, and answers each window with the application its status item belongs to, as the world knows it.
class ItemService {
public:
    explicit ItemService(const sim::World& world);
    ~ItemService();

    // Requests answered since the last time they were taken.
    std::int64_t takeRequestCount() { return requests_.exchange(0); }

private:
    std::optional<XPCMessage> answer(const XPCMessage& request);

    std::map<WindowID, ProcessID> sources_;
    std::atomic<std::int64_t> requests_ = 0;
    XPCListener listener_;
};

}  // namespace vell::bench
