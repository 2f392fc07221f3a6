#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/DestructiveRole.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/SymbolButton.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace vell {
namespace {

std::string hex(const QColor& colour) { return colour.name(QColor::HexArgb).toStdString(); }

// The colour a label draws its text in now.
std::string drawn(const QLabel& label) { return hex(label.palette().color(label.foregroundRole())); }

using test::inkLightness;

// A label in a window of the light appearance, which the test switches to the dark one as the window's appearance
// follows the system's.
class LabelColourTest : public ::testing::Test {
protected:
    LabelColourTest() { window.setPalette(windowPalette(SystemAppearance::light)); }
    void switchToDark() { window.setPalette(windowPalette(SystemAppearance::dark)); }

    QApplication& application = test::offscreenApplication();
    QWidget window;
    QLabel* label = new QLabel("Text", &window);
};

// Each role of the kit in its light value in the light window and its dark one, where it has one, after the switch.
TEST_F(LabelColourTest, ALabelTakesItsRolesValueForTheWindowsAppearanceAtEachSwitch) {
    struct Case {
        const char* role;
        QColor colour;
        QColor light;
        QColor dark;
    };
    const QPalette lightWindow = windowPalette(SystemAppearance::light);
    const QPalette darkWindow = windowPalette(SystemAppearance::dark);
    const std::vector<Case> cases{
        {"primary", labelColors::primary, lightWindow.color(QPalette::WindowText), darkWindow.color(QPalette::WindowText)},
        {"secondary", labelColors::secondary, labelColors::secondary, labelColors::secondaryDark},
        {"tertiary", labelColors::tertiary, labelColors::tertiary, labelColors::tertiaryDark},
        {"separator", labelColors::separator, labelColors::separator, labelColors::quaternaryDark},
        {"accent", labelColors::accent, labelColors::accent, labelColors::accentDark},
        {"destructive", labelColors::destructive, labelColors::red, labelColors::redDark},
        {"warning", labelColors::warningText, labelColors::warningText, labelColors::orangeDark},
        {"orange", labelColors::orange, labelColors::orange, labelColors::orangeDark},
        {"green", labelColors::green, labelColors::green, labelColors::greenDark},
        {"yellow", labelColors::yellow, labelColors::yellow, labelColors::yellowDark},
    };
    for (const Case& each : cases) {
        window.setPalette(lightWindow);
        setLabelColour(*label, each.colour);
        EXPECT_EQ(drawn(*label), hex(each.light)) << each.role << " in the light window";
        switchToDark();
        EXPECT_EQ(drawn(*label), hex(each.dark)) << each.role << " in the dark window";
    }
}

// A system colour is known in its tints and in a stored colour read back, whose components are fractions: a notice's
// glass at 18 % and the permission's red stayed their light values on the dark window.
TEST(LabelColoursTest, ASystemColourAtAnOpacityOrReadBackFromFractionsTakesItsDarkValue) {
    const struct {
        const char* what;
        QColor colour;
        QColor darkValue;
    } cases[] = {
        {"orange at 18 %", labelColors::withOpacity(labelColors::orange, 0.18),
         labelColors::withOpacity(labelColors::orangeDark, 0.18)},
        {"red read back", QColor::fromRgbF(1.0F, 0.231F, 0.188F), labelColors::redDark},
        {"blue read back", QColor::fromRgbF(0.0F, 0.478F, 1.0F), labelColors::accentDark},
        {"secondary, its own alpha", labelColors::secondary, labelColors::secondaryDark},
        {"a black shadow, no role", QColor(0, 0, 0, 60), QColor(0, 0, 0, 60)},
        {"another colour", QColor(12, 34, 56), QColor(12, 34, 56)},
    };
    for (const auto& [what, colour, darkValue] : cases) {
        EXPECT_EQ(hex(labelColors::inAppearance(colour, true)), hex(darkValue)) << what;
        EXPECT_EQ(hex(labelColors::inAppearance(colour, false)), hex(colour)) << what << " in the light appearance";
    }
}

// A destructive button's title is the red of its window's appearance at each switch, while its other colours keep
// following the window: a palette copied whole would hold the light window's behind the red.
TEST_F(LabelColourTest, ADestructiveButtonsTitleIsTheRedOfItsWindowsAppearanceAtEachSwitch) {
    auto* button = new QPushButton("Remove", &window);
    setDestructiveRole(*button);
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        const QColor red = dark ? labelColors::redDark : labelColors::red;
        EXPECT_EQ(hex(button->palette().color(QPalette::ButtonText)), hex(red));
        EXPECT_EQ(hex(button->palette().color(QPalette::Button)), hex(windowPalette(shown).color(QPalette::Button)));
    }
}

// A status line that turns from a warning back to a plain status reads in the window's secondary text again, in
// either appearance, not in the warning's colour nor in the appearance it had when it was set.
TEST_F(LabelColourTest, ALabelBackToASecondaryTextFollowsTheWindowAgain) {
    setLabelColour(*label, labelColors::destructive);
    setLabelColour(*label, labelColors::secondary);
    EXPECT_EQ(drawn(*label), hex(labelColors::secondary));
    switchToDark();
    EXPECT_EQ(drawn(*label), hex(labelColors::secondaryDark));

    setLabelColour(*label, labelColors::tertiary);
    setLabelColour(*label, labelColors::primary);
    EXPECT_EQ(drawn(*label), hex(windowPalette(SystemAppearance::dark).color(QPalette::WindowText)));
}

// The kit's badge reads in the dark window as its texts do.
TEST_F(LabelColourTest, ABadgesTextFollowsTheWindowsAppearance) {
    QLabel* badge = makeSettingsBadge("Notch", sharedFonts::smallText(), labelColors::primary);
    badge->setParent(&window);
    switchToDark();
    EXPECT_EQ(drawn(*badge), hex(windowPalette(SystemAppearance::dark).color(QPalette::WindowText)));
}

// The kit's glass buttons stand in the dark appearance on a dark glass, which their white titles read on, and on the
// light one again after a switch back: the light glass stayed behind them, near white under a white title.
TEST_F(LabelColourTest, AGlassButtonTakesTheGlassOfItsWindowsAppearanceAtEachSwitch) {
    auto* button = new QPushButton("Choose", &window);
    styleAsGlassButton(*button);
    const auto showsFill = [button](const QColor& fill) { return button->styleSheet().contains(styleSheetColour(fill)); };
    EXPECT_TRUE(showsFill(labelColors::controlGlass)) << button->styleSheet().toStdString();
    switchToDark();
    EXPECT_TRUE(showsFill(labelColors::controlGlassDark)) << button->styleSheet().toStdString();
    window.setPalette(windowPalette(SystemAppearance::light));
    EXPECT_TRUE(showsFill(labelColors::controlGlass)) << button->styleSheet().toStdString();
}

// A toggle button that is on is filled with the accent of its window's appearance: on the dark window it stayed the
// light accent.
TEST_F(LabelColourTest, AToggleButtonIsFilledWithTheAccentOfItsWindowsAppearanceAtEachSwitch) {
    auto* button = new QPushButton("Click", &window);
    button->setCheckable(true);
    styleAsToggleButton(*button);
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        const QString sheet = button->styleSheet();
        EXPECT_TRUE(sheet.contains(labelColors::inAppearance(labelColors::accent, dark).name())) << sheet.toStdString();
        EXPECT_FALSE(sheet.contains(labelColors::inAppearance(labelColors::accent, !dark).name()));
    }
}

// A symbol made before its view joins a window takes its role's value for the window it joins, and the other one at
// each switch: made in the light palette a view has on its own, it stayed near black on the dark window. A symbol
// shown again in place of another follows the switches alone.
TEST_F(LabelColourTest, ASymbolTakesItsRolesValueForTheWindowItJoinsAndAtEachSwitch) {
    switchToDark();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    auto* symbol = new QLabel;
    showSymbol(*symbol, "globe", 32);
    auto* button = new QToolButton;
    showButtonSymbol(*button, "doc.on.doc");
    showButtonSymbol(*button, "checkmark");
    QToolButton* symbolButton = makeSymbolButton("trash", "Delete");
    line->addWidget(symbol);
    line->addWidget(button);
    line->addWidget(symbolButton);
    row->setParent(&window);
    const auto buttonInk = [](const QToolButton& shown) {
        return inkLightness(shown.icon().pixmap(shown.iconSize()).toImage());
    };
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        for (const int ink : {inkLightness(symbol->pixmap().toImage()), buttonInk(*button), buttonInk(*symbolButton)}) {
            EXPECT_EQ(ink > 160, dark) << ink;
        }
    }
    EXPECT_EQ(button->children().size(), symbol->children().size()) << "one follower each";
    EXPECT_TRUE(symbolButton->text().isEmpty()) << "the symbol in place of the help text";
}

// A picture shown in place of a symbol stays as it is at a switch: the symbol drawn for the other appearance took
// its place again.
TEST_F(LabelColourTest, APictureInPlaceOfASymbolStaysAtASwitch) {
    showSymbol(*label, "globe", 32);
    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    showPicture(*label, picture);
    switchToDark();
    EXPECT_EQ(label->pixmap().size(), QSize(20, 10));
    EXPECT_EQ(label->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
}

}  // namespace
}  // namespace vell
