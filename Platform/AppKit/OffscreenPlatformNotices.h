#pragma once

namespace vell {

// Qt's offscreen platform, which draws the application's windows, cannot pass a window's size limits on and says
// so ("This plugin does not support propagateSizeHints()") every time a window with limits is shown or resized:
// nothing is wrong, and nothing a person can do about it. From now on that one notice is dropped; every other
// message goes on to the handler that was installed before. Call once, before the Qt application is made; a
// second call changes nothing.
void quietOffscreenPlatformNotices();

}  // namespace vell
