#pragma once

#include "Platform/Screens/Screen.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace vell {

// Qt draws the application's windows on its offscreen platform, whose screens are made to stand where the Mac's
// displays do, in the window server's global space and without window frames, so that a pop-up Qt keeps on its
// screen stays on the display a person sees. For its lifetime the Qt platform is set to one reading that
// configuration, unless the environment names a platform other than the plain offscreen one; the Qt application
// is to be made during that lifetime, and the environment is as it was once it ends. The screens stand as they
// were then until placeOffscreenScreens places them anew.
//
//     auto screens = std::make_unique<OffscreenScreens>(platform.screens().screens());
//     QApplication application(argc, argv);
//     screens.reset();
class OffscreenScreens {
public:
    explicit OffscreenScreens(const std::vector<Screen>& screens);
    ~OffscreenScreens();
    OffscreenScreens(const OffscreenScreens&) = delete;
    OffscreenScreens& operator=(const OffscreenScreens&) = delete;

private:
    const bool hadPlatform_;
    const QByteArray previousPlatform_;
    int descriptor_ = -1;
};

// The offscreen platform's configuration of those screens, as JSON. Each screen is named by its display's name,
// followed by its display's number when an earlier screen has the name, as Qt tells its screens apart by name.
std::string offscreenConfiguration(const std::vector<Screen>& screens);

// Qt's screens stand where `screens` do from now on, when the Qt application runs on the offscreen platform: a
// display attached, detached, moved or resized is a screen added, removed, moved or resized. Without screens, or
// on another platform, Qt's screens stay as they are.
void placeOffscreenScreens(const std::vector<Screen>& screens);

}  // namespace vell
