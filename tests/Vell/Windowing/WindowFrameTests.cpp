#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/OffscreenScreens.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Windowing/TitleBar.h"
#include "Vell/Windowing/WindowCommands.h"
#include "Vell/Windowing/WindowSheet.h"
#include "tests/Vell/Windowing/WindowLayerFixture.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell::test {
namespace {

// A titled window as the application makes one: its title bar along the top, below it its green content with a
// narrow field at its top-left corner, and a sheet that can stand over the content. It counts its closings.
class TitledWindow final : public QWidget {
public:
    explicit TitledWindow(Qt::WindowFlags flags = Qt::Window) : QWidget(nullptr, flags) {
        setWindowTitle("Titled");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new TitleBar(*this));
        auto* content = new ColourWidget(Qt::green);
        field = new QLineEdit(content);
        field->setGeometry(0, 0, 100, 24);
        layout->addWidget(content, 1);
        sheet = new WindowSheet(*content);
    }

    QAbstractButton& button(const char* name) { return *findChild<QAbstractButton*>(name); }

    QLineEdit* field = nullptr;
    WindowSheet* sheet = nullptr;
    int closings = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closings;
        QWidget::closeEvent(event);
    }
};

// The frame AppKit draws around a window, here drawn by the window layer's kit: the title bar's buttons, the
// commands they and the application's menu give the window, and the sheet below the title bar; on the simulated
// MacBook, in virtual time.
class WindowFrameTest : public WindowLayerTest {
protected:
    // Qt's screens stand where the displays do, without window frames, as the application has them: a window at the
    // display's edge stays there.
    WindowFrameTest() { placeOffscreenScreens(platform.screens().screens()); }
    ~WindowFrameTest() override { Application::shared().setMainMenu(nullptr); }

    void show(QWidget& shown, QRect frame = {300, 200, 400, 300}) {
        shown.setGeometry(frame);
        shown.show();
        settleWindows();
    }
    // The main display's visible frame, in the window server's space: below the menu bar.
    QRect visibleFrame() {
        const std::vector<Screen> screens = platform.screens().screens();
        const Rect visible = appKitToWindowServer(screens.front().visibleFrame, screens.front().frame.height());
        return {static_cast<int>(visible.minX()), static_cast<int>(visible.minY()), static_cast<int>(visible.width()),
                static_cast<int>(visible.height())};
    }
    // The application's menu with its File menu's Close, Command-W, as the application makes it.
    static void installCloseMenu() {
        auto file = std::make_shared<Menu>("File");
        file->addItem({.title = "Close", .action = "performClose:", .keyEquivalent = "w"});
        auto menu = std::make_shared<Menu>();
        menu->addItem({.title = "File", .submenu = file});
        Application::shared().setMainMenu(menu);
    }
    void type(std::uint32_t keyCode, EventFlags modifiers = {}) {
        world.typeKey(keyCode, modifiers);
        settleWindows();
    }

    static constexpr std::uint32_t kKeyW = 13;
    TitledWindow window;
};

TEST_F(WindowFrameTest, TheZoomButtonTogglesTheWindowBetweenItsFrameAndTheLargestItMayTake) {
    show(window);
    const QRect own = window.geometry();
    click(window.button("windowZoomButton"));
    EXPECT_EQ(window.geometry(), visibleFrame());
    ASSERT_NE(listed("Titled"), nullptr);
    EXPECT_EQ(listed("Titled")->bounds.minY(), visibleFrame().y()) << "below the menu bar";
    click(window.button("windowZoomButton"));
    EXPECT_EQ(window.geometry(), own);

    window.setMaximumSize(600, 500);
    click(window.button("windowZoomButton"));
    EXPECT_EQ(window.geometry(), QRect(300, 200, 600, 500)) << "as large as it may be, where it stood";
}

TEST_F(WindowFrameTest, TheCloseButtonClosesTheWindowAndTheMinimiseButtonHidesItUntilItIsShownAgain) {
    show(window);
    click(*window.field);
    click(window.button("windowMinimizeButton"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(listed("Titled"), nullptr);
    EXPECT_EQ(window.closings, 0) << "hidden, not closed";

    window.show();
    settleWindows();
    ASSERT_NE(listed("Titled"), nullptr);
    EXPECT_EQ(world.keyWindow(), listed("Titled")->number) << "the key window again, as it was";
    click(window.button("windowCloseButton"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(listed("Titled"), nullptr);
    EXPECT_EQ(window.closings, 1);
}

// A window's Qt flags are its style: one its maker left without the buttons shows them grey and takes none of their
// commands; one that cannot change its size does not zoom.
TEST_F(WindowFrameTest, AWindowWithoutAButtonShowsItGreyAndTakesNoneOfItsCommand) {
    TitledWindow bare(Qt::Window | Qt::CustomizeWindowHint);
    show(bare);
    for (const char* name : {"windowCloseButton", "windowMinimizeButton", "windowZoomButton"}) {
        EXPECT_FALSE(bare.button(name).isEnabled()) << name;
    }
    for (const WindowCommand command : {WindowCommand::close, WindowCommand::miniaturize, WindowCommand::zoom}) {
        performWindowCommand(bare, command);
        settleWindows();
    }
    EXPECT_TRUE(bare.isVisible());
    EXPECT_EQ(bare.geometry(), QRect(300, 200, 400, 300));
    EXPECT_EQ(bare.closings, 0);

    window.setFixedSize(400, 300);
    show(window, {700, 200, 400, 300});
    EXPECT_TRUE(window.button("windowCloseButton").isEnabled());
    EXPECT_TRUE(window.button("windowMinimizeButton").isEnabled());
    EXPECT_FALSE(window.button("windowZoomButton").isEnabled());
}

// Command-W is the application's menu's: it closes the key window, whose field never sees the key, as a Mac's menu
// takes its key equivalents before the key window; a window without a close button stays open.
TEST_F(WindowFrameTest, TheApplicationsMenuTakesCommandWAndClosesTheKeyWindowBeforeItsFieldSeesTheKey) {
    installCloseMenu();
    show(window);
    click(*window.field);
    type(kKeyW);
    EXPECT_EQ(window.field->text(), "w") << "without Command, the field's";
    type(kKeyW, EventFlags::command);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.closings, 1);
    EXPECT_EQ(window.field->text(), "w");

    TitledWindow bare(Qt::Window | Qt::CustomizeWindowHint);
    show(bare);
    click(*bare.field);
    type(kKeyW, EventFlags::command);
    EXPECT_TRUE(bare.isVisible());
    EXPECT_EQ(bare.closings, 0);
    EXPECT_EQ(bare.field->text(), "") << "taken by the menu, though nothing closed";
}

// A sheet hangs from the title bar, centred over the window's content, which stays drawn around it and takes no
// clicks until the sheet goes.
TEST_F(WindowFrameTest, ASheetStandsAtTheTopOfTheContentWhichTakesNoClickWhileItIsUp) {
    auto* answer = new QPushButton("Answer");
    answer->setFixedSize(120, 40);
    window.sheet->present(answer);
    show(window);
    QWidget& panel = *window.findChild<QWidget*>("windowSheetPanel");
    const QPoint panelTopLeft = panel.mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(panelTopLeft.y(), TitleBar::kHeight);
    EXPECT_NEAR(panelTopLeft.x() + panel.width() / 2, window.width() / 2, 1);
    EXPECT_TRUE(isInSheet(*answer));
    EXPECT_FALSE(isInSheet(*window.field));
    EXPECT_EQ(colourAt(*listed("Titled")->image, 2 * 20, 2 * (TitleBar::kHeight + 100)), (Colour{0, 255, 0, 255}))
        << "the content, drawn beside the sheet";

    int answers = 0;
    QObject::connect(answer, &QPushButton::clicked, [&] { ++answers; });
    click(*window.field);
    EXPECT_FALSE(window.field->hasFocus()) << "the click beside the sheet reached nothing beneath it";
    click(*answer);
    EXPECT_EQ(answers, 1);

    window.sheet->present(nullptr);
    settleWindows();
    click(*window.field);
    EXPECT_TRUE(window.field->hasFocus());
}

}  // namespace
}  // namespace vell::test
