#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/CGError.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowBackingImage.h"
#include "Platform/WindowServer/WindowEvent.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The window-server calls the system makes: the private ones about windows, Spaces and the menu bar, and the
// public display and window-description ones. Rectangles are in the window server's global space (top-left
// origin, y down). Every call may come from any thread and answers at once; which connection a call goes
// through is the implementation's business.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual CGError setConnectionProperty(std::string_view key, const PropertyList& value) = 0;

    // Fills `displays` with up to its size of active display identifiers, main display first, and sets
    // `count` (when given) to how many there are (with an empty span: only the count).
    virtual CGError getActiveDisplayList(std::span<DisplayID> displays, std::uint32_t* count) = 0;
    virtual DisplayID mainDisplayID() = 0;
    // The display's bounds; a zero rectangle for an unknown display.
    virtual Rect displayBounds(DisplayID display) = 0;
    // The display's UUID in its text form; none for an unknown display.
    virtual std::optional<std::string> displayUUID(DisplayID display) = 0;
    // Whether the display mirrors another or is mirrored (CGDisplayIsInMirrorSet).
    virtual bool displayIsInMirrorSet(DisplayID display) = 0;
    // The UUID text of the display whose menu bar is active, or none.
    virtual std::optional<std::string> copyActiveMenuBarDisplayIdentifier() = 0;

    // 0, or kProcessNotFound when no process has the identifier.
    virtual std::int32_t getProcessForPID(ProcessID pid, ProcessSerialNumber& process) = 0;
    virtual bool eventIsAppUnresponsive(const ProcessSerialNumber& process) = 0;
    // How long an application may leave its events unanswered before the window server reports it
    // unresponsive, for the calling process's main connection.
    virtual CGError eventSetAppIsUnresponsiveNotificationTimeout(double seconds) = 0;

    // The current Space of the display named by its UUID text; 0 when unknown.
    virtual SpaceID managedDisplayGetCurrentSpace(std::string_view displayIdentifier) = 0;
    virtual SpaceID getActiveSpace() = 0;
    // The kind of the Space as CGSSpaceGetType numbers it: 0 a desktop, 2 a full-screen Space.
    virtual int spaceGetType(SpaceID space) = 0;
    // A list of Space identifiers.
    virtual PropertyList copySpacesForWindows(int mask, const std::vector<WindowID>& windows) = 0;
    // A list with one dictionary per display: "Display Identifier", "Current Space" and "Spaces", each Space a
    // dictionary with "id64", "ManagedSpaceID", "uuid" and "type".
    virtual PropertyList copyManagedDisplaySpaces() = 0;

    virtual CGError getScreenRectForWindow(WindowID window, Rect& rect) = 0;
    virtual CGError getWindowLevel(WindowID window, WindowLevel& level) = 0;
    virtual CGError getWindowCount(std::int32_t& count) = 0;
    virtual CGError getOnScreenWindowCount(std::int32_t& count) = 0;
    // Fill the buffer with up to its size of window identifiers in the window server's order (front to back)
    // and set `count` to how many were written.
    virtual CGError getOnScreenWindowList(std::span<WindowID> windows, std::int32_t& count) = 0;
    // The menu-bar windows of every process: status-item windows and the menu bars.
    virtual CGError getProcessMenuBarWindowList(std::span<WindowID> windows, std::int32_t& count) = 0;
    // One description dictionary per window that still exists, in the order asked (keys in
    // WindowDescriptionKeys.h), or null.
    virtual PropertyList windowListCreateDescriptionFromArray(const std::vector<WindowID>& windows) = 0;

    // The calling application's own windows, as the window server lists them: one ordered in on screen under a
    // title, at its level (the front of it), and ordered out again. A window that ignores mouse events is passed
    // over when the window server looks for the window under the pointer. Answers the window's number; 0 when it
    // was refused.
    virtual WindowID orderInWindow(std::string_view title, const Rect& bounds, const OwnWindowTraits& traits) = 0;
    virtual void orderOutWindow(WindowID window) = 0;
    // Moves or resizes one of them; it keeps its number, its place in the stack and its image.
    virtual CGError setWindowBounds(WindowID window, const Rect& bounds) = 0;
    // What one of them shows from now on, to the person and to screen capture, until the next image: the window's
    // size at the backing scale of its display (the one holding the window's middle, else the main one), no side
    // longer than kLargestBackingImageSide. Any other image, or a window the caller does not own, is refused with
    // illegalArgument and changes nothing. The window server keeps one image a window, and drops it with the window.
    virtual CGError setWindowImage(WindowID window, const WindowBackingImage& image) = 0;
    // Part of what one of them shows changes from now on: `part` stands with its top-left pixel at (x, y) of the
    // window's image, which stays as it was elsewhere, as a backing store flushes only its dirty rectangle. Refused
    // with illegalArgument, changing nothing, when the window has no image at its present size, the part does not
    // lie within it or is at another scale, or the caller does not own the window.
    virtual CGError updateWindowImage(WindowID window, int x, int y, const WindowBackingImage& part) = 0;
    // The title one of them is listed under from now on.
    virtual CGError setWindowTitle(WindowID window, std::string_view title) = 0;
    // One of them stacks at another level from now on, in front of that level's others (setLevel:).
    virtual CGError setWindowLevel(WindowID window, WindowLevel level) = 0;
    // How opaque one of them is drawn from now on, from 0 to 1 (alphaValue); at 0 it stays on screen, unseen.
    // A value outside that range is refused with illegalArgument.
    virtual CGError setWindowAlpha(WindowID window, double alpha) = 0;
    // Whether the window server draws the edge and shadow of one of them from now on (hasShadow).
    virtual CGError setWindowHasShadow(WindowID window, bool hasShadow) = 0;
    // How far, in points, the window server blurs what lies behind one of them from now on, from 0 (not at all) to
    // kLargestBackgroundBlurRadius; a value outside that range is refused with illegalArgument.
    virtual CGError setWindowBackgroundBlurRadius(WindowID window, double radius) = 0;
    // One of them becomes the key window, as a click in it or its showing makes it: while the application is active,
    // or always when the window is a non-activating panel, it takes the keys typed (windowEvents). It stays key
    // until another window is, it goes, another application comes to the front or the person presses in another
    // application's window. A window the caller does not own is refused with illegalArgument.
    virtual CGError makeKeyWindow(WindowID window) = 0;
    // What the window server hands to these windows, on the loop the platform delivers on (the main loop).
    virtual Publisher<WindowEvent> windowEvents() = 0;
};

}  // namespace vell
