#include "Platform/Simulated/SkyLight/SimulatedWindowListImage.h"
#include "Platform/SkyLight/SkyLight.h"
#include "Simulator/Link/SocketLink.h"
#include "Simulator/Link/SocketPath.h"

#include <memory>
#include <mutex>

// The framework itself, a library of the simulated Mac that the capture service opens at run time. Like the real
// one it reaches the window server over a connection of its own: made on the first call, and made again on the
// next call after the simulator has gone.

namespace {

struct WindowServerConnection {
    std::mutex mutex;
    std::unique_ptr<vell::sim::Link> link;
};

// Never released: a call may still be under way while the process exits.
WindowServerConnection& connection() {
    static auto* const shared = new WindowServerConnection;
    return *shared;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vell::RetainedImageRef SLWindowListCreateImageFromArray(
    vell::Rect bounds, const std::vector<vell::WindowID>* windows, std::uint32_t /*options*/) {
    if (!windows) return nullptr;
    auto& server = connection();
    std::lock_guard lock(server.mutex);
    try {
        if (!server.link) server.link = vell::sim::SocketLink::connect(vell::sim::simulatorSocketPath(), nullptr);
        return vell::retainImage(vell::simulatedWindowListImage(*server.link, bounds, *windows));
    } catch (const std::exception&) {
        server.link.reset();
        return nullptr;
    }
}
