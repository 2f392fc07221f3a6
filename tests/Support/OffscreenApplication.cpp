#include "tests/Support/OffscreenApplication.h"

#include "Platform/AppKit/OffscreenPlatformNotices.h"

namespace vell::test {

QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "VellTests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        quietOffscreenPlatformNotices();
        return new QApplication(argc, argv);  // never deleted: widgets of static lifetime may outlive main
    }();
    return *application;
}

}  // namespace vell::test

// Fontconfig, which Qt loads to draw text, keeps allocations it never frees; they are not ours to mend, so the
// leak checker of sanitized builds is told to let them be.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
