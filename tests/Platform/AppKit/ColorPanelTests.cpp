#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/OffscreenScreens.h"
#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <cstdlib>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

const Screen kBuiltIn{.displayID = 1, .localizedName = "Built-in Retina Display", .frame = makeRect(0, 0, 1512, 982)};
const Screen kStudio{.displayID = 2, .localizedName = "Studio Display", .frame = makeRect(1512, 0, 2560, 1440)};

// The offscreen platform's screens as the case found them, stood there again as it ends, so that the displays a
// case attaches and detaches are no later case's.
class KeptOffscreenScreens {
public:
    KeptOffscreenScreens() : platform_(QGuiApplication::platformNativeInterface()) {
        const auto read = reinterpret_cast<Configuration>(platform_->nativeResourceForIntegration("configuration"));
        if (read) kept_ = read(platform_);
    }
    ~KeptOffscreenScreens() {
        const auto write = reinterpret_cast<SetConfiguration>(platform_->nativeResourceForIntegration("setConfiguration"));
        if (write && !kept_.isEmpty()) write(kept_, platform_);
    }
    KeptOffscreenScreens(const KeptOffscreenScreens&) = delete;
    KeptOffscreenScreens& operator=(const KeptOffscreenScreens&) = delete;

private:
    using Configuration = QJsonObject (*)(QPlatformNativeInterface* platform);
    using SetConfiguration = void (*)(const QJsonObject& configuration, QPlatformNativeInterface* platform);

    QPlatformNativeInterface* const platform_;
    QJsonObject kept_;
};

// The panel's observers hear of it on the main loop, which the fixture makes this thread's.
class ColorPanelTest : public VirtualTimeFixture {
protected:
    ~ColorPanelTest() override {
        panel.close();
        loop.runUntilIdle();
    }

    QApplication& application = offscreenApplication();
    const KeptOffscreenScreens keptScreens;
    ColorPanel& panel = ColorPanel::shared();
};

// Qt places a dialog on a screen as it shows it, and the panel's screen can have gone since it last showed.
TEST_F(ColorPanelTest, OrderedFrontAfterItsDisplayIsDetachedItShowsAtOnceAndStaysShown) {
    placeOffscreenScreens({kBuiltIn});
    panel.orderFrontRegardless();
    ASSERT_TRUE(panel.isVisible());
    panel.close();
    loop.runUntilIdle();

    std::vector<bool> heard;
    const Subscription link = panel.visibilityValues().sink([&](bool visible) { heard.push_back(visible); });
    loop.runUntilIdle();
    placeOffscreenScreens({kStudio});
    panel.orderFrontRegardless();
    loop.runUntilIdle();
    EXPECT_TRUE(panel.dialog().isVisible());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_THAT(heard, ElementsAre(false, true)) << "the panel never left the screen on its way there";
}

// The application's loop can end more than once; the dialog goes with the first end. In a process of its own, as the
// panel is the process's.
TEST(ColorPanelQuitTest, ItsDialogEndsWhenTheApplicationIsAboutToQuitAndALaterEndOfTheLoopAsksNothingOfIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            offscreenApplication();
            RunLoop loop;
            loop.makeMain();
            ColorPanel& panel = ColorPanel::shared();
            const QPointer<QColorDialog> dialog = &panel.dialog();
            for (int end = 0; end < 2; ++end) {
                QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                QCoreApplication::exec();
            }
            panel.orderFrontRegardless();
            std::exit(dialog.isNull() && !panel.isVisible() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vell::test
