/*
 * Decides whether other applications' windows can be read, forwards window captures to
 * WindowCapture and asks the system for access. checkPermissions lets titleAccessOf judge the
 * menu-bar windows in turn and takes the first definite answer, leaving the decision to the
 * preflight when there is none. cachedCheckPermissions keeps that result, and requestPermissions
 * does not touch it, so a caller must pass reset to notice access granted since.
 */
#include "Vell/Foundation/ScreenCapture.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <fmt/format.h>

#include <unistd.h>

namespace vell {

namespace {

std::string quoted(const std::optional<std::string>& text) { return "\"" + text.value_or("nil") + "\""; }

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// Everything but the log is held by reference and has to outlive this object.
ScreenCapture::ScreenCapture(ScreenCaptureKit& kit, const Bridging& bridging, Workspace& workspace,
                             WindowCapture& windowCapture, DiagLog log)
    : kit_(kit), bridging_(bridging), workspace_(workspace), windowCapture_(windowCapture), log_(std::move(log)) {}

Task<ImageRef> ScreenCapture::captureWindows(std::vector<WindowID> windowIDs, std::optional<Rect> screenBounds,
                                             WindowImageOption option) {
    co_return co_await windowCapture_.captureWindowsImageSCK(std::move(windowIDs), screenBounds, option);
}

Task<ImageRef> ScreenCapture::captureWindow(WindowID windowID, std::optional<Rect> screenBounds,
                                            WindowImageOption option) {
    std::vector<WindowID> windowIDs{windowID};
    co_return co_await windowCapture_.captureWindowsImageSCK(std::move(windowIDs), screenBounds, option);
}

// The result has three states: true or false settles the permission check, while none means that
// this window proves nothing and the next one should be tried.
std::optional<bool> ScreenCapture::titleAccessOf(WindowID windowID,
                                                 const std::optional<RunningApplication>& current) const {
    const auto window = WindowInfo::fromWindowID(bridging_, windowID);
    if (!window) return std::nullopt;
    const auto owner = workspace_.runningApplication(window->ownerPID);
    if (!owner && !current) return std::nullopt;
    // The system lets a process read its own windows' titles without screen-capture access, so
    // such a window would give a false yes. When only one of the two applications is known, the
    // window counts as another's.
    if (owner && current && owner->processIdentifier == current->processIdentifier) return std::nullopt;
    // Only the presence of a title counts, so an empty one still shows access.
    const bool hasTitle = window->title.has_value();
    log_.debug(fmt::format("checkPermissions: windowID={} pid={} owner={} title={} → hasTitle={}", windowID,
                           window->ownerPID, quoted(window->ownerName), quoted(window->title), flag(hasTitle)));
    return hasTitle;
}

bool ScreenCapture::checkPermissions() const {
    const auto windows =
        bridging_.getMenuBarWindowList(MenuBarWindowListOption::activeSpace | MenuBarWindowListOption::itemsOnly);
    log_.debug(fmt::format("checkPermissions: checking {} menu bar window(s) for title access", windows.size()));
    const auto current = workspace_.runningApplication(getpid());
    for (const WindowID windowID : windows) {
        // This tests whether there is an answer, not what it is: results of none, false, true end
        // at the second window with false.
        if (const auto decided = titleAccessOf(windowID, current)) return *decided;
    }
    // Also reached when the window list is empty.
    const bool allowed = kit_.preflightScreenCaptureAccess();
    log_.debug(std::string("checkPermissions: no suitable non-owned windows found, fallback "
                           "CGPreflightScreenCaptureAccess() → ") +
               flag(allowed));
    return allowed;
}

bool ScreenCapture::cachedCheckPermissions(bool reset) {
    requireMainActor();
    if (!reset && cachedPermissionResult_) return *cachedPermissionResult_;
    const bool result = checkPermissions();
    // Read before the new result is stored, so that the log tells whether an earlier one existed.
    const bool wasCached = cachedPermissionResult_.has_value();
    log_.debug(fmt::format("cachedCheckPermissions: computed fresh result = {} (reset={}, wasCached={})", flag(result),
                           flag(reset), flag(wasCached)));
    // A refusal is kept just like a grant.
    cachedPermissionResult_ = result;
    return result;
}

void ScreenCapture::requestPermissions() {
    log_.debug("requestPermissions: requesting screen capture access");
    // Asking for the content is how the system is asked for access; what it answers is not needed here.
    kit_.getShareableContent(ShareableContentOptions{},
                             [](std::optional<ShareableContent>, std::optional<ScreenCaptureError>) {});
}

}  // namespace vell
