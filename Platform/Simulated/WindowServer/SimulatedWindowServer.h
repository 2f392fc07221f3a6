/*
 * Declares a window server whose questions about displays, spaces and windows, and whose orders to
 * the application's own windows, are put as named calls with JSON arguments over a link. Private
 * helpers share the work of making a call and checking the shape of its result, so a public method
 * has only its own values to pass and read. Window events travel the other way, into one subject
 * that windowEvents() exposes to subscribers. The link is held by reference and must outlive the
 * object.
 */
#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Simulator/Link/Link.h"

#include <memory>

namespace vell {

// The window server of the simulated Mac, reached through a link. An image the link cannot carry in one call
// (kLargestImageBytesInACall) is not sent, and answers cannotComplete.
class SimulatedWindowServer final : public WindowServer {
public:
    // Explicit, so that a link is not turned into a window server by an implicit conversion.
    explicit SimulatedWindowServer(sim::Link& link);
    ~SimulatedWindowServer() override;
    // A copy would carry the same push handler id as the original, leaving two objects to answer
    // for one registration.
    SimulatedWindowServer(const SimulatedWindowServer&) = delete;
    SimulatedWindowServer& operator=(const SimulatedWindowServer&) = delete;

    CGError setConnectionProperty(std::string_view key, const PropertyList& value) override;
    CGError getActiveDisplayList(std::span<DisplayID> displays, std::uint32_t* count) override;
    DisplayID mainDisplayID() override;
    Rect displayBounds(DisplayID display) override;
    std::optional<std::string> displayUUID(DisplayID display) override;
    bool displayIsInMirrorSet(DisplayID display) override;
    std::optional<std::string> copyActiveMenuBarDisplayIdentifier() override;
    std::int32_t getProcessForPID(ProcessID pid, ProcessSerialNumber& process) override;
    bool eventIsAppUnresponsive(const ProcessSerialNumber& process) override;
    CGError eventSetAppIsUnresponsiveNotificationTimeout(double seconds) override;
    SpaceID managedDisplayGetCurrentSpace(std::string_view displayIdentifier) override;
    SpaceID getActiveSpace() override;
    int spaceGetType(SpaceID space) override;
    PropertyList copySpacesForWindows(int mask, const std::vector<WindowID>& windows) override;
    PropertyList copyManagedDisplaySpaces() override;
    CGError getScreenRectForWindow(WindowID window, Rect& rect) override;
    CGError getWindowLevel(WindowID window, WindowLevel& level) override;
    CGError getWindowCount(std::int32_t& count) override;
    CGError getOnScreenWindowCount(std::int32_t& count) override;
    CGError getOnScreenWindowList(std::span<WindowID> windows, std::int32_t& count) override;
    CGError getProcessMenuBarWindowList(std::span<WindowID> windows, std::int32_t& count) override;
    PropertyList windowListCreateDescriptionFromArray(const std::vector<WindowID>& windows) override;
    WindowID orderInWindow(std::string_view title, const Rect& bounds, const OwnWindowTraits& traits) override;
    void orderOutWindow(WindowID window) override;
    CGError setWindowBounds(WindowID window, const Rect& bounds) override;
    CGError setWindowImage(WindowID window, const WindowBackingImage& image) override;
    CGError updateWindowImage(WindowID window, int x, int y, const WindowBackingImage& part) override;
    CGError setWindowTitle(WindowID window, std::string_view title) override;
    CGError setWindowLevel(WindowID window, WindowLevel level) override;
    CGError setWindowAlpha(WindowID window, double alpha) override;
    CGError setWindowHasShadow(WindowID window, bool hasShadow) override;
    CGError setWindowBackgroundBlurRadius(WindowID window, double radius) override;
    CGError makeKeyWindow(WindowID window) override;
    // Hands out a publisher of the one subject, so every subscriber hears from the same source.
    Publisher<WindowEvent> windowEvents() override { return windowEvents_->publisher(); }

private:
    // The call's result when it succeeded, else none.
    std::optional<PropertyList> resultOf(std::string_view method, nlohmann::json args = nlohmann::json::object());
    // The call's error, or a type-check error when its result is not what `isExpected` wants.
    template <typename Check>
    CGError checkedCall(std::string_view method, nlohmann::json args, Check&& isExpected, PropertyList& result);
    // Takes the method's name beside the same `count` out parameter that getWindowCount and
    // getOnScreenWindowCount have.
    CGError countCall(std::string_view method, std::int32_t& count);
    // The list counterpart of countCall: the caller owns the storage behind `windows`, whose size
    // bounds what can be written there, and `count` is a separate out parameter.
    CGError listCall(std::string_view method, std::span<WindowID> windows, std::int32_t& count);

    sim::Link& link_;
    // Shared ownership lets a holder of the pointer keep the subject alive after this object is
    // gone.
    std::shared_ptr<PassthroughSubject<WindowEvent>> windowEvents_ = std::make_shared<PassthroughSubject<WindowEvent>>();
    // Declared last, so it is initialized after the link and the subject.
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
