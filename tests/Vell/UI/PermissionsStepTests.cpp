/*
 * Exercises the permissions step from its model up to its drawn widgets, then the glass backdrop,
 * the material palette and the icon bubble it is styled with. The permission tests change the
 * simulated answers with decide() and let time.advance() or a grant bring them to the model and
 * the view. Widget tests draw offscreen and call settle() before looking at anything that is put
 * off to a later turn of the event loop. Several checks sit deliberately before a settle(), to
 * prove that an effect has not happened yet, so the order of statements is part of what is tested.
 */
#include "Vell/Settings/Permission.h"
#include "Vell/UI/Kit/AppearTransition.h"
#include "Vell/UI/Kit/GlassIconBubble.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/VisualEffectBackground.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/PermissionsStepModel.h"
#include "Vell/UI/VellPermissionsView.h"
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "Vell/Windowing/WindowSheet.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/Settings/PermissionsFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// A permission whose system calls are written down in order, granted or not as the test says.
class RecordingPermission final : public Permission {
public:
    // The callbacks hold a reference to calls, so the vector has to outlive the permission; the
    // tests declare it first for that reason. The check always answers false, so this permission
    // never counts as granted, and settingsOpen is merely what opening the page reports back.
    RecordingPermission(std::vector<std::string>& calls, std::optional<URL> settingsURL, bool settingsOpen = true)
        : Permission(Kind{.title = "Recorded",
                          .iconName = "gear",
                          .details = {},
                          .settingsURL = std::move(settingsURL),
                          .check = [&calls] { calls.push_back("check"); return false; },
                          .request = [&calls] { calls.push_back("request"); },
                          .openSettings = [&calls, settingsOpen](const URL& url) {
                              calls.push_back("open " + url.absoluteString());
                              return settingsOpen;
                          }}) {}
};

class PermissionsStepModelTest : public test::PermissionsTest {
protected:
    // makePermissions() also fills the fixture's permissions pointer, which the tests compare
    // against and which the view fixture uses after calling it for that effect alone.
    PermissionsStepModel model{makePermissions(), "Zed"};
};

TEST_F(PermissionsStepModelTest, TheContinueButtonWaitsForAccessibilityAndNamesLimitedMode) {
    struct Case {
        PermissionsState state;
        const char* label;
        bool enabled;
    };
    // A missing state disables the button but keeps the plain label; the limited label appears
    // when the required permission is there and another is not.
    for (const Case& each : {Case{PermissionsState::missing, "Continue", false},
                             Case{PermissionsState::hasAll, "Continue", true},
                             Case{PermissionsState::hasRequired, "Continue in Limited Mode", true}}) {
        const auto button = PermissionsStepModel::continueButton(each.state);
        EXPECT_EQ(button.label, each.label);
        EXPECT_EQ(button.enabled, each.enabled) << each.label;
    }
    EXPECT_FALSE(model.continueButton().enabled) << "nothing granted yet";
    // The first argument is the accessibility answer, the second the screen recording one.
    // Changing them does not touch the model by itself: the clock has to move on for polling to
    // notice.
    decide(true, false);
    time.advance(3s);
    EXPECT_EQ(model.continueButton().label, "Continue in Limited Mode");
}

TEST_F(PermissionsStepModelTest, TheTextsNameTheApplicationAndTheCardsComeInOrder) {
    EXPECT_EQ(model.texts().title, "Enable Permissions");
    EXPECT_EQ(model.texts().subtitle, "Almost there! Zed needs the permissions below to manage your menu bar.");
    EXPECT_EQ(model.texts().privacyNote, "Your data stays on your Mac — nothing is ever collected or shared.");
    // Compares addresses, so the cards must be the very permission objects of the fixture, in this
    // order, and not copies.
    EXPECT_THAT(model.cards(), ElementsAre(&permissions->accessibility(), &permissions->screenRecording()));
    EXPECT_EQ(PermissionsStepModel::statusText(true), "Permission Granted");
    EXPECT_EQ(PermissionsStepModel::statusText(false), "Grant Permission");
}

TEST_F(PermissionsStepModelTest, AGrantPollsThenAsksThenOpensTheSettingsPageWhoseFailureIsIgnored) {
    const auto page = URL::parse("x-apple.systempreferences:com.apple.preference.security?Privacy_Example");
    for (const bool opens : {true, false}) {
        std::vector<std::string> calls;
        RecordingPermission permission(calls, page, opens);
        // Polling is stopped and the record emptied so that what follows can come from grant()
        // alone. Without the stop, isChecking() below could be true from before.
        permission.stopCheck();
        calls.clear();
        PermissionsStepModel::grant(permission);
        // The expected calls are the same in both rounds, so a settings page that fails to open
        // neither adds a retry nor cuts the sequence short.
        EXPECT_THAT(calls, ElementsAre("check", "request", "open " + page->absoluteString()));
        EXPECT_TRUE(permission.isChecking()) << "polling again until granted";
    }
    std::vector<std::string> calls;
    RecordingPermission withoutPage(calls, std::nullopt);
    calls.clear();
    PermissionsStepModel::grant(withoutPage);
    // With no settings URL there is nothing to open, and the sequence ends at the request.
    EXPECT_THAT(calls, ElementsAre("check", "request"));
}

// The step drawn offscreen at the size its hosts give it, over the permissions of a simulated Mac.
class PermissionsStepViewTest : public test::PermissionsTest {
protected:
    PermissionsStepViewTest() {
        test::offscreenApplication();
        makePermissions();
    }

    // Builds a new view in place of any earlier one, which is destroyed here, so references taken
    // from part() before a second call dangle. The count in continues carries over between views.
    // An empty onQuit stands for a host without a quit action.
    VellPermissionsView& showView(std::function<void()> onQuit = {}) {
        view = std::make_unique<VellPermissionsView>(*permissions, [this] { ++continues; }, std::move(onQuit));
        view->setFixedSize(608, 480);
        view->show();
        settle();
        return *view;
    }
    // Looks a descendant up by object name and type. A missing one throws with its name, which
    // fails the test with a readable message where a null pointer would crash it.
    template <typename Widget = QWidget>
    Widget& part(const QString& name) const {
        auto* found = view->findChild<Widget*>(name);
        if (!found) throw std::runtime_error("no " + name.toStdString());
        return *found;
    }
    QPushButton& continueButton() const { return part<QPushButton>("permissionsContinueButton"); }

    int continues = 0;
    // A member of the derived fixture, so it is destroyed before the members of the base, among
    // them the permissions it was given.
    std::unique_ptr<VellPermissionsView> view;
};

TEST_F(PermissionsStepViewTest, TheCardsSitSideBySideEquallyTallWithTheirTextsAsStored) {
    showView();
    EXPECT_EQ(part<QLabel>("permissionsHeading").text(), "Enable Permissions");
    EXPECT_LE(part("permissionsSubtitle").width(), 460);
    EXPECT_EQ(part<QLabel>("permissionTitle0").text(), "Accessibility");
    EXPECT_EQ(part<QLabel>("permissionTitle1").text(), "Screen Recording");
    const QWidget& left = part("permissionRow0");
    const QWidget& right = part("permissionRow1");
    // QRect::right() is the last column inside the rectangle, so a strict comparison means the
    // cards do not overlap.
    EXPECT_LT(left.geometry().right(), right.geometry().left());
    EXPECT_EQ(left.height(), right.height());

    std::vector<std::string> shown;
    // All detail labels of a card share one object name, so they are gathered with findChildren()
    // and compared as a list, which checks their number and order too.
    for (const QLabel* detail : view->findChildren<QLabel*>("permissionDetail1")) shown.push_back(detail->text().toStdString());
    EXPECT_EQ(shown, permissions->screenRecording().details());
}

TEST_F(PermissionsStepViewTest, TheHeaderGrowsAndFadesInOnlyWhenFirstShown) {
    showView();
    QWidget& header = *part("permissionsHeading").parentWidget();
    EXPECT_NE(dynamic_cast<ScaledFadeEffect*>(header.graphicsEffect()), nullptr);

    // Removing the effect deletes it and leaves a clean mark: if showing the view again started
    // the appearance anew, an effect would be found on the header afterwards.
    header.setGraphicsEffect(nullptr);
    view->hide();
    view->show();
    settle();
    EXPECT_EQ(header.graphicsEffect(), nullptr);
}

TEST_F(PermissionsStepViewTest, AnAppearanceStartsTransparentAtItsStartingScale) {
    QWidget appearing;
    animateAppearance(appearing, {.milliseconds = 600, .curve = QEasingCurve::OutBack, .fromScale = 0.96});
    // Read with no turn of the event loop in between, so these are the values set at the start and
    // not a later frame of the animation.
    auto* effect = dynamic_cast<ScaledFadeEffect*>(appearing.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->scale(), 0.96);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
}

TEST_F(PermissionsStepViewTest, GrantsReachTheCardsAndTheContinueButtonWithoutAnyAction) {
    showView();
    EXPECT_FALSE(continueButton().isEnabled());
    EXPECT_EQ(continueButton().text(), "Continue");
    // QAbstractButton::click() does nothing on a disabled button, so the count must stay at zero.
    continueButton().click();
    EXPECT_EQ(continues, 0);
    // isHidden() tells the widget's own state, whereas isVisible() would also depend on its
    // ancestors.
    EXPECT_FALSE(part("permissionGrantButton0").isHidden());
    EXPECT_TRUE(part("permissionGrantedLabel0").isHidden());

    decide(true, false);
    time.advance(3s);
    EXPECT_TRUE(part("permissionGrantButton0").isHidden());
    EXPECT_FALSE(part("permissionGrantedLabel0").isHidden());
    // The granted label is a container; its checkmark is recognised as a child QLabel that carries
    // a pixmap.
    const auto grantedParts = part("permissionGrantedLabel0").findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(grantedParts, [](const QLabel* label) { return !label->pixmap().isNull(); }))
        << "with its checkmark";
    EXPECT_FALSE(part("permissionGrantButton1").isHidden());
    EXPECT_EQ(continueButton().text(), "Continue in Limited Mode");
    ASSERT_TRUE(continueButton().isEnabled());
    continueButton().click();
    EXPECT_EQ(continues, 0) << "what comes next waits until the button is done with itself";
    settle();
    EXPECT_EQ(continues, 1);

    decide(true, true);
    // No time.advance() here: the click itself has to bring the new answer in, since granting
    // begins with a check.
    part<QPushButton>("permissionGrantButton1").click();
    settle();
    EXPECT_FALSE(part("permissionGrantedLabel1").isHidden());
    EXPECT_EQ(continueButton().text(), "Continue");
}

TEST_F(PermissionsStepViewTest, TheButtonsShareTheRowAndQuitOnlyWithAQuitAction) {
    showView();
    EXPECT_EQ(view->findChild<QPushButton*>("permissionsQuitButton"), nullptr);
    // The view is 608 wide with a margin of 30 on either side, which leaves 548 for a lone button.
    EXPECT_EQ(continueButton().width(), 608 - 2 * 30) << "alone it takes the row";
    EXPECT_EQ(continueButton().height(), 36);

    int quits = 0;
    showView([&quits] { ++quits; });
    QPushButton& quit = part<QPushButton>("permissionsQuitButton");
    EXPECT_EQ(quit.width(), continueButton().width());
    EXPECT_LT(quit.geometry().right(), continueButton().geometry().left());
    // Unlike the continue action, quitting is expected within the click, before any settle().
    quit.click();
    EXPECT_EQ(quits, 1);
}

class GlassViewsTest : public sim::test::SimulatedMacTest {
protected:
    GlassViewsTest() { test::offscreenApplication(); }
};

TEST_F(GlassViewsTest, TheBackgroundClearsItsWindowOnTheTurnAfterItIsPlaced) {
    QWidget window;
    // Created without a parent, so it is its own top-level widget at first; setParent() below
    // hands its ownership to the window.
    auto* background = new VisualEffectBackground;
    settle();
    EXPECT_FALSE(background->testAttribute(Qt::WA_TranslucentBackground)) << "not in a window";

    background->setParent(&window);
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground)) << "not within the move";
    settle();
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.autoFillBackground());
    EXPECT_GT(windowTraitsOf(window).backgroundBlurRadius, 0) << "the window server blurs what lies behind";
}

// In a window's sheet the backdrop stands on the sheet's panel: the window beneath stays opaque, without a blur.
TEST_F(GlassViewsTest, TheBackgroundInAWindowsSheetLeavesTheWindowOpaque) {
    QWidget window;
    auto* content = new QWidget;
    (new QVBoxLayout(&window))->addWidget(content);
    WindowSheet sheet(*content);
    auto* tour = new QWidget;
    (new QVBoxLayout(tour))->addWidget(new VisualEffectBackground);
    // Until this call tour has no parent and is a window of its own. No settle() comes before it,
    // so the backdrop's postponed work runs once the sheet has its content.
    sheet.hold(tour);
    settle();
    sheet.present(tour);
    settle();
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(windowTraitsOf(window).backgroundBlurRadius, 0);
}

// On a material every text of the palette keeps a contrast of at least 4.5:1 to the wash, whatever lies behind it:
// the darkest and the lightest of backdrops, in either appearance.
TEST(WindowPaletteTest, EveryTextOnAMaterialKeepsItsContrastOverABlackOrAWhiteBackdrop) {
    test::offscreenApplication();
    // Lays a translucent colour over an opaque one, channel by channel, and returns an opaque
    // result. White at an alpha of 0.5 over black gives 0.5 in each channel.
    const auto over = [](const QColor& top, const QColor& under) {
        const double alpha = top.alphaF();
        return QColor::fromRgbF(static_cast<float>(top.redF() * alpha + under.redF() * (1 - alpha)),
                                static_cast<float>(top.greenF() * alpha + under.greenF() * (1 - alpha)),
                                static_cast<float>(top.blueF() * alpha + under.blueF() * (1 - alpha)));
    };
    // Relative luminance as WCAG defines it: the sRGB channels are made linear, then weighted. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    for (const SystemAppearance appearance : {SystemAppearance::light, SystemAppearance::dark}) {
        const QPalette palette = windowPalette(appearance, WindowBackground::material);
        QColor washColour = palette.color(QPalette::Window);
        // The palette's window colour is given the opacity at which the backdrop paints its wash,
        // so part of what lies behind shows through.
        washColour.setAlphaF(static_cast<float>(VisualEffectBackground::kWashOpacity));
        for (const QColor& backdrop : {QColor(Qt::black), QColor(Qt::white)}) {
            const QColor wash = over(washColour, backdrop);
            for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                   QPalette::PlaceholderText}) {
                // Text colours may be translucent themselves, so each is first laid over the wash,
                // and the colour actually seen is measured.
                const double shown = luminance(over(palette.color(text), wash));
                const double under = luminance(wash);
                // Taking the larger luminance on top makes the ratio independent of which side is
                // lighter. White on black gives 1.05 / 0.05 = 21, the highest possible.
                const double ratio = (std::max(shown, under) + 0.05) / (std::min(shown, under) + 0.05);
                EXPECT_GE(ratio, 4.5) << (appearance == SystemAppearance::dark ? "dark" : "light") << ", over "
                                      << backdrop.name().toStdString() << ", role " << text;
            }
        }
    }
}

TEST_F(GlassViewsTest, ABubbleDrawsItsTintedSymbolAndItsDiscOnlyWhenAsked) {
    EXPECT_DOUBLE_EQ(GlassIconBubble::symbolPointSize(30), 13.8);
    const QColor tint(Qt::red);
    for (const bool disc : {false, true}) {
        GlassIconBubble bubble("gear", 30, tint, disc);
        EXPECT_EQ(bubble.size(), QSize(30, 30));
        const QImage drawn = bubble.grab().toImage();
        // The point lies about 12 pixels above the centre of a circle of radius 15: inside the
        // disc but clear of the symbol. Comparing with disc covers both rounds, painted and empty.
        EXPECT_EQ(qAlpha(drawn.pixel(15, 3)) > 0, disc) << "between the symbol and the rim";
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "outside the circle";
        // With a disc beneath, the pixels would mix its colour and alpha into the symbol's, so the
        // tint is measured without one.
        if (disc) continue;
        QRgb strongest = 0;
        // Searches the middle 14 by 14 pixels for the most opaque one, because the antialiased
        // edges of strokes are fainter than the tint.
        for (int y = 8; y < 22; ++y)
            for (int x = 8; x < 22; ++x)
                if (qAlpha(drawn.pixel(x, y)) > qAlpha(strongest)) strongest = drawn.pixel(x, y);
        EXPECT_GT(qRed(strongest), qGreen(strongest)) << "the symbol in its tint";
        // Three quarters of 255 is about 191. Strokes blended one by one at that opacity would
        // reach about 239 where two of them cross, well outside the tolerance of 4.
        EXPECT_NEAR(qAlpha(strongest), 255 * GlassIconBubble::kTintOpacity, 4) << "at three quarters, however its strokes overlap";
    }
}

// The disc is the frost of its window's appearance, a faint one under the dark appearance's white symbols, which the
// light frost washed out.
TEST_F(GlassViewsTest, ABubblesDiscIsTheFrostOfItsWindowsAppearance) {
    QWidget window;
    // One bubble serves both rounds, so its disc has to follow the window's palette as it changes
    // and cannot be fixed at construction.
    auto* bubble = new GlassIconBubble("gear", 30, Qt::white, true, &window);
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        const QColor frost = labelColors::inAppearance(labelColors::frost, dark);
        EXPECT_NEAR(qAlpha(bubble->grab().toImage().pixel(15, 3)), frost.alpha(), 2) << "between the symbol and the rim";
    }
}

}  // namespace
}  // namespace vell
