/*
 * Checks that the quieting drops the offscreen platform's size hint notice and hands other
 * messages to the handler installed before it. The fixture puts a recording handler underneath and
 * the quieting on top, so `received` holds exactly what got through.
 */
#include "Platform/AppKit/OffscreenPlatformNotices.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QLoggingCategory>
#include <QWidget>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// At namespace scope because a Qt message handler is a plain function pointer and can carry no
// state of its own. It outlives each test, so the fixture empties it first.
std::vector<std::string> received;

void record(QtMsgType, const QMessageLogContext&, const QString& message) { received.push_back(message.toStdString()); }

Q_LOGGING_CATEGORY(vellCategory, "com.dravik.Vell.tests")

// What reaches the handler installed before, while the quieting stands on top of it.
class OffscreenPlatformNoticesTest : public ::testing::Test {
protected:
    OffscreenPlatformNoticesTest() {
        offscreenApplication();
        received.clear();
        // The order matters: the quieting passes messages to the handler it finds in place, so the
        // recorder must be installed first.
        qInstallMessageHandler(record);
        quietOffscreenPlatformNotices();
    }
    // As the offscreen application left it: the quieting over Qt's own handler.
    ~OffscreenPlatformNoticesTest() override {
        qInstallMessageHandler(nullptr);
        quietOffscreenPlatformNotices();
    }
};

TEST_F(OffscreenPlatformNoticesTest, AWindowWithSizeLimitsShownAndResizedSaysNothing) {
    QWidget window;
    window.setMinimumSize(200, 100);
    window.setMaximumSize(400, 300);
    window.show();
    window.setFixedSize(300, 200);
    window.close();
    EXPECT_THAT(received, IsEmpty());
}

TEST_F(OffscreenPlatformNoticesTest, EveryOtherMessageGoesOnToTheHandlerBefore) {
    qWarning("Vell: the menu bar has no items");
    // The same text is sent three ways: under another category, at info level, and as a plain
    // warning. Two copies are expected to arrive.
    qCWarning(vellCategory, "This plugin does not support propagateSizeHints()");
    qInfo("This plugin does not support propagateSizeHints()");
    qWarning("This plugin does not support propagateSizeHints()");
    // Quieting twice must neither lose the recorder nor deliver a message twice, so the next
    // warning has to arrive exactly once.
    quietOffscreenPlatformNotices();
    qWarning("Vell: a second quieting keeps the handler before");
    EXPECT_THAT(received, ElementsAre("Vell: the menu bar has no items", "This plugin does not support propagateSizeHints()",
                                      "This plugin does not support propagateSizeHints()",
                                      "Vell: a second quieting keeps the handler before"));
}

}  // namespace
}  // namespace vell::test
