#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/CGError.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowBackingImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vell {

class WindowServer;

// One of this application's own windows as the window server lists it, with its traits (level, mouse
// behaviour) and alpha value: ordered in at a frame, moved, given its pixels, restacked, faded, ordered out. It
// works with the window server it is given, which outlives it: the one of the platform bound to the process
// (PlatformBinding). A window ordered in under one binding is forgotten, not ordered out, once another binding (or
// none) holds, as the windows went with that binding's platform. A window the window server no longer has is
// forgotten too, without an error, and ordered in anew when next placed. Main thread only.
class RegisteredWindow {
public:
    RegisteredWindow(WindowServer& windowServer, std::string title, OwnWindowTraits traits);
    // Orders the window out.
    ~RegisteredWindow();
    RegisteredWindow(const RegisteredWindow&) = delete;
    RegisteredWindow& operator=(const RegisteredWindow&) = delete;

    // Places the window at `frame` (AppKit's global space) in front of the other windows of its level, whether or
    // not the application is active; a window already in is moved there, keeping its number, its place in the
    // stack and its image.
    void orderFront(const Rect& frame);
    // The same with the frame in the window server's global space (top-left origin, y down), as Qt has it.
    void orderFrontAt(const Rect& bounds);
    void orderOut();
    // What the window shows from now on (WindowServer::setWindowImage); false when the window server refused it,
    // or the window is not in.
    bool setImage(const WindowBackingImage& image);
    // Part of what it shows from now on, at pixel (x, y) of its image (WindowServer::updateWindowImage); false when
    // the window server refused it, or the window is not in.
    bool updateImage(int x, int y, const WindowBackingImage& part);
    // The title the window is listed under from now on, and when it is next ordered in.
    void setTitle(std::string title);
    // The window becomes the window server's key window (WindowServer::makeKeyWindow), when it is in.
    void makeKey();
    // The level it stacks at from now on, and when it is next ordered in.
    void setLevel(WindowLevel level);
    // Whether the window server draws its edge and shadow, and how far it blurs what lies behind it, from now on
    // and when it is next ordered in.
    void setHasShadow(bool hasShadow);
    void setBackgroundBlurRadius(double radius);
    // How opaque it is drawn from now on (0 to 1), and when it is next ordered in; 1 at first.
    void setAlphaValue(double alpha);
    double alphaValue() const { return alpha_; }

    bool isVisible() const { return isVisible_; }
    // Where the window was last placed, kept once it is ordered out.
    const Rect& frame() const { return frame_; }
    // The window server's number while it lists the window; 0 otherwise, or when it refused the window.
    WindowID windowNumber() const;
    const OwnWindowTraits& traits() const { return traits_; }

private:
    void place(const Rect& bounds);
    bool isListedUnderThisBinding() const;
    // After a call the window server refused: a window it no longer has is forgotten.
    void forgetUnlessListed();
    // Makes the call while the window server lists the window, forgetting the window when it refused the call for
    // having it no longer; answers whether the call was made and taken.
    bool tellWhileListed(const std::function<CGError()>& call);

    WindowServer& windowServer_;
    std::string title_;
    OwnWindowTraits traits_;
    double alpha_ = 1;
    Rect frame_;
    bool isVisible_ = false;
    WindowID number_ = 0;
    std::uint64_t binding_ = 0;  // the binding the window server listed the window under
};

}  // namespace vell
