// The calls an application makes about its own windows (order in and out, move, draw, retitle, make key, restack,
// fade, shadow, blur behind), with the
// arguments as they arrive over the simulator's link (CBOR), from the window's owner or from another application: a
// refused call changes no window, an image the
// window server takes is its window's size at its display's scale within the longest side, a blur behind a window
// lies within its range, and the display draws whatever the calls left (a window resized since its image, a shadow
// and a blur reaching past the display, too).
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/WindowServer/WindowBackingImage.h"
#include "Simulator/Model/DisplayRenderer.h"
#include "Simulator/Model/Pixels.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/WorldService.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <array>
#include <optional>
#include <string>
#include <tuple>

using namespace vell;
using namespace vell::sim;

namespace {

constexpr std::array<const char*, 10> kCalls = {callNames::windowServer::setWindowImage,
                                                 callNames::windowServer::setWindowBounds,
                                                 callNames::windowServer::orderInWindow,
                                                 callNames::windowServer::orderOutWindow,
                                                 callNames::windowServer::setWindowTitle,
                                                 callNames::windowServer::makeKeyWindow,
                                                 callNames::windowServer::setWindowLevel,
                                                 callNames::windowServer::setWindowAlpha,
                                                 callNames::windowServer::setWindowHasShadow,
                                                 callNames::windowServer::setWindowBackgroundBlurRadius};

SessionId connectedApplication(WorldService& service, Pid pid) {
    const SessionId session = service.openSession([](nlohmann::json) {});
    service.handle(session, callNames::session::hello, {{"process", {{"pid", pid}, {"name", "Application"}}}});
    return session;
}

// What a call could change of the windows.
auto windowsOf(const World& world) {
    std::vector<std::tuple<WindowNumber, Rect, const ItemImage*, DisplayID, std::optional<std::string>, bool,
                           WindowLevel, double, bool, double>>
        windows;
    for (const WindowNumber number : world.windows().frontToBack()) {
        const Window& window = *world.windows().find(number);
        windows.emplace_back(number, window.bounds, window.image.get(), window.display, window.title,
                             world.keyWindow() == number, window.level, window.alpha, window.hasShadow,
                             window.backgroundBlurRadius);
    }
    return windows;
}

bool isItsWindowsSize(const World& world, const Window& window) {
    if (!window.image) return false;
    const Display* display = world.display(window.display);
    return display && window.image->scale == display->backingScale &&
           window.image->width == toPixels(window.bounds.width(), window.image->scale) &&
           window.image->height == toPixels(window.bounds.height(), window.image->scale) &&
           window.image->width <= kLargestBackingImageSide && window.image->height <= kLargestBackingImageSide;
}

}  // namespace

// The first byte picks the call and the caller; the rest are its arguments. Window 100 is the owner's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto args = decodeBoundedCbor(fuzz::bytesOf(data + 1, size - 1));
    if (!args) return 0;
    fuzz::clearPreferences();
    RunLoop& loop = fuzz::mainLoop();
    World world(loop);
    world.attachDisplay({.size = {200, 100}});
    WorldService service(world);
    const SessionId owner = connectedApplication(service, 90001);
    const SessionId stranger = connectedApplication(service, 90002);
    service.handle(owner, callNames::windowServer::orderInWindow,
                   {{"title", "Window"}, {"bounds", {10, 20, 30, 40}}, {"level", 0}, {"ignoresMouseEvents", false}});

    const auto before = windowsOf(world);
    const std::string_view call = kCalls[(data[0] >> 1) % kCalls.size()];
    const Reply reply = service.handle(data[0] & 1 ? stranger : owner, call, *args);
    if (!reply.ok()) fuzz::require(windowsOf(world) == before, "a refused call changes no window");
    if (reply.ok() && call == callNames::windowServer::setWindowImage) {
        const Window* drawn = world.windows().find(args->at("window").get<WindowNumber>());
        fuzz::require(drawn && isItsWindowsSize(world, *drawn), "an image taken is its window's size");
    }
    for (const WindowNumber number : world.windows().frontToBack()) {
        const Window& window = *world.windows().find(number);
        fuzz::require(window.alpha >= 0 && window.alpha <= 1, "a window's alpha value lies from 0 to 1");
        fuzz::require(window.backgroundBlurRadius >= 0 && window.backgroundBlurRadius <= kLargestBackgroundBlurRadius,
                      "a window's blur lies from 0 to the largest");
    }
    renderDisplay(world, world.mainDisplay());
    service.closeSession(stranger);
    service.closeSession(owner);
    loop.runUntilIdle();
    return 0;
}
