/*
 * Drives the General settings pane, its row of show buttons and its icon picker as real widgets
 * laid out offscreen, and checks three things against each other: what is on screen, what the
 * settings models hold and what the test domain has stored. A change is made from one side, by a
 * click or by setting the model, and looked for on the other. A fake login item and fake file
 * access can be told to refuse, which covers the failure paths. The picker tests add a menu
 * driver, whose answer is arranged before a menu is opened, and a temporary folder for image
 * files. After a choice they let the event loop turn before they read the picker's button.
 */
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/LoginItems/LoginItemService.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/SettingsDescriptionsVisible.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Settings/GeneralSettingsPane.h"
#include "Vell/UI/Settings/GeneralSettingsRows.h"
#include "Vell/UI/Settings/ZelIconImport.h"
#include "Vell/UI/Settings/ZelIconPicker.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/WidgetLookup.h"
#include "tests/Vell/ItemManager/TestPictures.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace vell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Finishes as soon as it is run, so the advanced settings get the callback they take without any
// work behind it.
Task<void> noGeneralPaneLoggingResync() { co_return; }

// The person's login item as a test keeps it, refusing every change while told to.
class FakeLoginItem final : public LoginItemService {
public:
    LoginItemStatus status() const override { return registered ? LoginItemStatus::enabled : LoginItemStatus::notRegistered; }
    void registerItem() override { change(true); }
    void unregisterItem() override { change(false); }

    bool registered = false;
    bool refuses = false;

private:
    void change(bool wanted) {
        // Thrown before the assignment, so a refused change leaves `registered` as it was, and the
        // test can compare the screen with the real state.
        if (refuses) throw LoginItemError("Operation not permitted");
        registered = wanted;
    }
};

// Access to chosen files that can be refused, counting the accesses begun and ended.
class FakeFileAccess final : public SecurityScopedResources {
public:
    bool startAccessing(const fs::path&) override {
        // A refused access is not counted, so `started` and `stopped` agree when the code under
        // test ends exactly the accesses it was granted.
        if (refuses) return false;
        ++started;
        return true;
    }
    void stopAccessing(const fs::path&) override { ++stopped; }

    bool refuses = false;
    int started = 0;
    int stopped = 0;
};

std::vector<std::uint8_t> pngBytes(int side) { return test::pngBytes(side, side); }

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test goes on to import it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The General pane over general and advanced settings of a test domain, on a simulated Mac that tells the sliders
// the reduce-motion option, laid out offscreen.
class GeneralSettingsPaneTest : public sim::test::SimulatedMacTest {
protected:
    template <class Widget = QWidget>
    static Widget& part(const QWidget& root, const char* name) {
        return test::namedPart<Widget>(root, name);
    }
    static void layOut(QWidget& widget) {
        widget.resize(700, 1400);
        widget.show();
        // Delivers the pending show and layout events, so that positions and widths read
        // afterwards are the laid-out ones.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<GeneralSettingsPane> makePane() {
        // The pane works on the fixture's own models and fakes, so a test can change them after
        // building it. Tests hold the pane as a local, which is destroyed before those members.
        auto pane = std::make_unique<GeneralSettingsPane>(GeneralSettingsPaneDependencies{
            .settings = general, .advancedSettings = advanced, .loginItem = loginItem, .fileAccess = fileAccess,
            .host = platform.host()});
        layOut(*pane);
        return pane;
    }
    // Asks whether the part would show if `root` did, so the answer turns on what is hidden
    // between the two and not on the window's own state.
    bool shown(const QWidget& root, const char* name) { return part(root, name).isVisibleTo(&root); }
    // `std::nullopt` means that nothing was written under the key, which tells a setting still at
    // its default from one stored with the same value.
    std::optional<PlistValue> stored(const char* key) const { return defaults.value(key); }

    // Members are built in this order and destroyed in reverse: the application comes before any
    // widget a test makes, and the notifications and defaults come before the two models that take
    // them.
    QApplication& application = test::offscreenApplication();
    test::TemporaryHome home{"general-settings-pane"};
    UserDefaults defaults{"com.dravik.Vell.general-settings-pane-test"};
    NotificationCenter notifications{loop};
    GeneralSettings general{notifications, defaults};
    AdvancedSettings advanced{notifications, [] { return noGeneralPaneLoggingResync(); }, defaults};
    FakeLoginItem loginItem;
    FakeFileAccess fileAccess;
};

TEST_F(GeneralSettingsPaneTest, TheRowsThatComeAndGoFollowBothModelsAsATable) {
    // Each case gives five switches and a strategy, then the rows expected from them. A row that
    // is not named keeps its default in the initializer. The third case, for instance, has
    // rehiding on with the focused-app strategy, and names the strategy row but not the interval;
    // the fourth has rehiding off and names neither.
    const struct {
        bool alwaysHidden, icon, click, hover, rehide;
        RehideStrategy strategy;
        GeneralSettingsPaneRows rows;
    } cases[] = {
        {false, true, true, false, true, RehideStrategy::smart, {.gesturesNote = true, .rehideStrategy = true, .rehideInterval = true}},
        {true, true, true, false, true, RehideStrategy::timed,
         {.optionClickGesture = true, .iconDoubleClickGesture = true, .doubleClickForAlwaysHidden = true,
          .rehideStrategy = true, .rehideInterval = true}},
        {true, false, false, true, true, RehideStrategy::focusedApp,
         {.optionClickGesture = true, .hoverDelay = true, .rehideStrategy = true}},
        {false, false, true, true, false, RehideStrategy::smart, {.gesturesNote = true, .hoverDelay = true}},
    };
    for (const auto& each : cases) {
        // The models carry over from one case to the next, so all six inputs are set on each pass.
        advanced.enableAlwaysHiddenSection.set(each.alwaysHidden);
        general.showZelIcon.set(each.icon);
        general.showOnClick.set(each.click);
        general.showOnHover.set(each.hover);
        general.autoRehide.set(each.rehide);
        general.rehideStrategy.set(each.strategy);
        // The flags are printed in the order of the table's columns, to tell which case failed.
        EXPECT_EQ(generalSettingsPaneRows(general, advanced), each.rows)
            << each.alwaysHidden << each.icon << each.click << each.hover << each.rehide;
    }
}

TEST_F(GeneralSettingsPaneTest, ChangesMadeAnywhereAddAndRemoveRowsAtOnceAndAHiddenRowKeepsItsValue) {
    const auto pane = makePane();
    EXPECT_TRUE(shown(*pane, "iconGesturesNote"));
    EXPECT_FALSE(shown(*pane, "useOptionClickToShowAlwaysHiddenSection"));
    EXPECT_FALSE(shown(*pane, "showOnDoubleClick"));
    EXPECT_FALSE(shown(*pane, "showOnHoverDelay"));
    EXPECT_TRUE(shown(*pane, "rehideInterval"));

    // Set on the model and not through a widget. No events are processed before the checks, so the
    // rows have to change within the call to `set`.
    advanced.enableAlwaysHiddenSection.set(true);
    EXPECT_FALSE(shown(*pane, "iconGesturesNote"));
    EXPECT_TRUE(shown(*pane, "useDoubleClickToShowAlwaysHiddenSection"));
    EXPECT_TRUE(shown(*pane, "showOnDoubleClick"));
    // The setting starts on, so this click turns it off and stores false. The double-click row
    // needs it on as well as the always-hidden section, and therefore goes.
    part<QCheckBox>(*pane, "showOnClick").click();
    EXPECT_FALSE(shown(*pane, "showOnDoubleClick"));
    EXPECT_EQ(stored("ShowOnClick"), PlistValue(false));
    EXPECT_EQ(stored("ShowOnDoubleClick"), std::nullopt) << "the hidden row keeps its value, unwritten";
    EXPECT_TRUE(general.showOnDoubleClick.get());

    // Without the icon its double-click gesture has no place, but the option-click row stays, as
    // in the third case of the table above.
    part<QCheckBox>(*pane, "showZelIcon").click();
    EXPECT_FALSE(shown(*pane, "useDoubleClickToShowAlwaysHiddenSection"));
    EXPECT_TRUE(shown(*pane, "useOptionClickToShowAlwaysHiddenSection"));

    part<QCheckBox>(*pane, "showOnHover").click();
    EXPECT_EQ(stored("ShowOnHover"), PlistValue(true));
    EXPECT_TRUE(shown(*pane, "showOnHoverDelay"));
    // This strategy does not use the interval, so the row goes, while the model still holds its 15
    // seconds.
    general.rehideStrategy.set(RehideStrategy::focusedApp);
    EXPECT_FALSE(shown(*pane, "rehideInterval"));
    EXPECT_EQ(general.rehideInterval.get(), 15);
    general.autoRehide.set(false);
    EXPECT_FALSE(shown(*pane, "rehideStrategy"));
    EXPECT_TRUE(shown(*pane, "tempShowInterval")) << "does not depend on rehiding";

    general.showOnScroll.set(false);
    EXPECT_FALSE(part<QCheckBox>(*pane, "showOnScroll").isChecked()) << "a switch shows a change made elsewhere";
}

TEST_F(GeneralSettingsPaneTest, DescriptionsHideAtOnceButTheGesturesNoteStaysAndStrategyTextsFollowTheChoice) {
    const auto pane = makePane();
    const auto descriptions = [&] {
        int visible = 0;
        // The descriptions share one object name, so they are counted, each visible one adding 1.
        // The gestures note has a name of its own and stays out of the count.
        for (const QLabel* label : pane->findChildren<QLabel*>("annotation")) visible += label->isVisibleTo(pane.get());
        return visible;
    };
    // Searched from the strategy control's own parent, because the name alone would match
    // descriptions of other rows. The label is looked up on each call, so the text is the current
    // one.
    const auto strategyText = [&] { return part(*pane, "rehideStrategy").parentWidget()->findChild<QLabel*>("annotation")->text(); };
    EXPECT_EQ(strategyText(), "Menu bar items are rehidden using a smart algorithm, or after the interval below.");
    general.rehideStrategy.set(RehideStrategy::timed);
    EXPECT_EQ(strategyText(), "Menu bar items are rehidden after a fixed amount of time.");
    // Some descriptions must be visible first, or the count of zero below would prove nothing.
    EXPECT_GT(descriptions(), 0);

    setSettingsDescriptionsVisible(*pane, false);
    EXPECT_EQ(descriptions(), 0);
    EXPECT_TRUE(shown(*pane, "iconGesturesNote"));
}

// Every switch has its title at the leading end and its box at the trailing end, all boxes in one column.
TEST_F(GeneralSettingsPaneTest, EverySwitchHasItsTitleLeadingAndItsBoxInOneTrailingColumn) {
    // Brings the rows that depend on this section on screen, so that their switches are compared
    // too.
    advanced.enableAlwaysHiddenSection.set(true);
    const auto pane = makePane();
    std::vector<QCheckBox*> switches;
    for (QCheckBox* box : pane->findChildren<QCheckBox*>()) {
        // A hidden row is skipped by its layout, so the position of its box would mean nothing.
        if (box->isVisibleTo(pane.get())) switches.push_back(box);
    }
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(switches.size(), 8U);
    std::optional<int> column;
    for (const QCheckBox* box : switches) {
        QStyleOptionButton option;
        // `initFrom` takes over the widget's state, rectangle and direction but not its text,
        // which is set separately before the style is asked for the two rectangles.
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect title = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // The style answers in the box's own coordinates. Mapping them to the pane makes switches
        // in different rows comparable.
        const int right = box->mapTo(pane.get(), indicator.topRight()).x();
        EXPECT_GT(indicator.left(), title.left()) << box->objectName().toStdString() << ": its box after its title";
        // The first switch sets the column, so if that one is out of place the failures name the
        // others.
        if (!column) column = right;
        EXPECT_EQ(right, *column) << box->objectName().toStdString() << ": its box in the column of the first";
    }
}

TEST_F(GeneralSettingsPaneTest, TheSlidersShowSecondsAndTheLabelledOnesShareTheWiderLabelMeasuredAfreshOnEachShowing) {
    // Turned on before the pane is built, so that the hover delay row is on screen and its label
    // counts towards the shared width.
    general.showOnHover.set(true);
    advanced.showOnHoverDelay.set(0.2);
    const auto pane = makePane();
    EXPECT_EQ(part<ZelSlider>(*pane, "rehideInterval").valueLabel()->text(), "15 seconds");
    EXPECT_EQ(part<ZelSlider>(*pane, "showOnHoverDelay").valueLabel()->text(), "0.2 seconds");
    // 4.25 lies exactly halfway between 4.2 and 4.3 and has an exact binary value, so this fixes
    // that a tie goes up; rounding ties to the even digit would give 4.2.
    general.tempShowInterval.set(4.25);
    EXPECT_EQ(part<ZelSlider>(*pane, "tempShowInterval").valueLabel()->text(), "4.3 seconds");

    auto& hoverLabel = part<QLabel>(*pane, "showOnHoverDelayLabel");
    auto& tempLabel = part<QLabel>(*pane, "tempShowIntervalLabel");
    // Taken from the labels' own size hints, so the expected width does not depend on the font in
    // use.
    const int wider = std::max(hoverLabel.sizeHint().width(), tempLabel.sizeHint().width());
    EXPECT_EQ(pane->maxSliderLabelWidth(), wider);
    EXPECT_EQ(hoverLabel.minimumWidth(), wider);
    EXPECT_EQ(tempLabel.minimumWidth(), wider);

    general.showOnHover.set(false);
    EXPECT_EQ(pane->maxSliderLabelWidth(), wider) << "it only grows while on screen";
    // The new showing starts the measuring again. The hover row is off by now, so its label no
    // longer counts.
    pane->hide();
    pane->show();
    EXPECT_EQ(pane->maxSliderLabelWidth(), tempLabel.sizeHint().width()) << "measured afresh, the shown label alone";
}

TEST_F(GeneralSettingsPaneTest, LaunchAtLoginShowsAndChangesTheRegistrationAndARefusalIsLoggedAndUndoneOnScreen) {
    // Set before the pane is built, which has to read the registration and not a stored setting.
    loginItem.registered = true;
    const auto pane = makePane();
    auto& toggle = part<QCheckBox>(*pane, "launchAtLogin");
    EXPECT_TRUE(toggle.isChecked());
    toggle.click();
    EXPECT_FALSE(loginItem.registered);
    EXPECT_FALSE(toggle.isChecked());

    // Started after the change that succeeded, so the one line expected below comes from the
    // refusal.
    test::CategoryLogLines log("LaunchAtLogin");
    loginItem.refuses = true;
    // The switch is off here, so this click asks to register. The fake throws, `registered` stays
    // false, and the box has to fall back to unchecked.
    toggle.click();
    EXPECT_FALSE(toggle.isChecked()) << "the registration as it really is";
    EXPECT_THAT(log.sinceLastLook(),
                ElementsAre("ERROR change: failed to register the login item: Operation not permitted"));
    EXPECT_EQ(stored("LaunchAtLogin"), std::nullopt) << "nothing in the settings";
}

// The rows and the icon picker, their menus answered by the test's driver and their open panel through its dialog.
class ZelIconPickerTest : public GeneralSettingsPaneTest {
protected:
    std::unique_ptr<ShowZelIconRow> makeRow() {
        auto row = std::make_unique<ShowZelIconRow>(general, fileAccess);
        layOut(*row);
        return row;
    }
    static ZelIconPicker& pickerOf(const ShowZelIconRow& row) {
        // The row has no picker while the icon is hidden. An ASSERT cannot be used in a function
        // that returns a value, so an exception ends the test in place of a null dereference.
        if (!row.picker()) throw std::runtime_error("no picker");
        return *row.picker();
    }
    static std::vector<std::string> entriesShown(ZelIconPicker& picker, test::MenuDriver& driver) {
        // Arranged before the menu opens, so that listing the entries makes no choice. The last
        // menu the driver saw is the one just opened.
        driver.dismiss();
        picker.menu()->openMenu();
        return test::MenuDriver::titlesShown(driver.shownMenus().back());
    }
    // The picker shows a choice on the turn after it, and the content it replaced goes once that is over.
    void showChoice() {
        settle();
        // Qt does not deliver deferred deletions from a plain `processEvents` call, so they are
        // sent by hand. This comes after settling, since the old content is let go during that
        // turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Chooses `file` in the picker's open panel, as the person would.
    void importFile(ZelIconPicker& picker, const std::optional<fs::path>& file) {
        picker.chooseImage();
        auto* panel = picker.findChild<QFileDialog*>("openPanel");
        // An ASSERT that fails in here leaves this helper alone; the calling test goes on.
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(picker.isImportingCustomZelIcon());
        ASSERT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
        // No file stands for the person cancelling the panel.
        if (!file) {
            panel->reject();
        } else {
            panel->selectFile(QString::fromStdString(file->string()));
            // `accept` is protected in `QFileDialog`, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(panel, "accept");
        }
        // The import is checked as over after this turn. The same `picker` is used again then, so
        // it has to outlive the content it replaces.
        showChoice();
        EXPECT_FALSE(picker.isImportingCustomZelIcon());
    }
    // The menu button's title, before the kit's indicator.
    static QString menuTitle(const ZelIconPicker& picker) { return picker.menu()->button()->text().section(" \u25BE", 0, 0); }
    static QString alertTitle(ZelIconPicker& picker) {
        auto* alert = picker.findChild<QWidget*>("alert");
        // No alert gives an empty title, which is how a test checks that nothing was told.
        if (!alert) return {};
        return alert->findChild<QLabel*>("alertMessage")->text();
    }
    static void answerAlert(ZelIconPicker& picker) {
        picker.findChild<QWidget*>("alert")->findChild<QPushButton*>("alertButton1")->click();
        // Clears away the answered alert, so that the next search by name finds the new one and
        // not this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::MenuDriver driver;
    test::TemporaryFolder folder{"zel-icon-picker"};
};

TEST_F(ZelIconPickerTest, TheMenuOffersTheBuiltInSetsThenChooseImageAndAChoiceOfTheCurrentSetStoresNothing) {
    const auto row = makeRow();
    ZelIconPicker& picker = pickerOf(*row);
    EXPECT_EQ(menuTitle(picker), "Zel Cube");
    EXPECT_EQ(picker.menu()->rowTitle()->text(), "Vell icon");
    EXPECT_THAT(entriesShown(picker, driver), ElementsAre("Arrow", "Chevron", "Chevron (Down)", "Door", "Dot",
                                                          "Ellipsis", "Zel Cube", "Sunglasses", "-", "Choose image…"));
    // The switch belongs to a custom image; a built-in set has none.
    EXPECT_EQ(picker.templateSwitch(), nullptr);

    driver.choose({"Zel Cube"});
    picker.menu()->openMenu();
    EXPECT_EQ(stored("ZelIcon"), std::nullopt) << "the current set again";
    driver.choose({"Chevron (Down)"});
    picker.menu()->openMenu();
    // Index 2 is the third entry, "Chevron (Down)", since the menu lists the sets in their own
    // order. The model has the choice at once, while the button's title has to wait for the next
    // turn.
    EXPECT_EQ(general.zelIcon.get(), ControlItemImageSet::userSelectableImageSets()[2]);
    ASSERT_TRUE(stored("ZelIcon"));
    showChoice();
    EXPECT_EQ(menuTitle(pickerOf(*row)), "Chevron (Down)");
    EXPECT_FALSE(pickerOf(*row).menu()->button()->icon().isNull()) << "the set's preview";
}

// The set's template icon is drawn in its window's text colour, light on the dark window and dark on the light one,
// at each switch of the appearance while the pane is open.
TEST_F(ZelIconPickerTest, TheIconTakesItsWindowsTextColourAtEachSwitchOfTheAppearance) {
    const auto row = makeRow();
    general.zelIcon.set(ControlItemImageSet::userSelectableImageSets()[2]);
    showChoice();
    const auto inkIn = [&](SystemAppearance shown) {
        row->setPalette(windowPalette(shown));
        QCoreApplication::processEvents();
        const QPushButton& button = *pickerOf(*row).menu()->button();
        const QImage icon = button.icon().pixmap(button.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        // Looks for the most opaque pixel, so that soft edges and the clear background do not blur
        // the result. An icon with no ink at all would leave this at lightness 0, which the light
        // checks accept and the dark check refuses.
        QColor ink(0, 0, 0, 0);
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (icon.pixelColor(x, y).alpha() > ink.alpha()) ink = icon.pixelColor(x, y);
            }
        }
        return ink.lightness();
    };
    // Lightness runs from 0 to 255, so the limits ask for about the darkest and the lightest
    // quarter. The return to light at the end catches a colour kept from the dark window.
    EXPECT_LT(inkIn(SystemAppearance::light), 64);
    EXPECT_GT(inkIn(SystemAppearance::dark), 192);
    EXPECT_LT(inkIn(SystemAppearance::light), 64);
}

TEST_F(ZelIconPickerTest, AnImportedImageBecomesTheCustomSetStoredUnchangedWithItsSwitchAndItsEntryKept) {
    const auto row = makeRow();
    const std::vector<std::uint8_t> bytes = pngBytes(64);
    writeBytes(folder.path() / "icon.png", bytes);
    importFile(pickerOf(*row), folder.path() / "icon.png");

    // Both images of a custom set are the file's bytes as they are. Comparing with them rules out
    // an import that scales or encodes the picture again.
    const ControlItemImageSet custom{ControlItemImageSet::Name::custom, ControlItemImage::data(bytes),
                                     ControlItemImage::data(bytes)};
    EXPECT_EQ(general.zelIcon.get(), custom);
    EXPECT_EQ(general.lastCustomZelIcon.get(), custom);
    ASSERT_TRUE(stored("ZelIcon"));
    // Decodes what was really written, so the stored form is checked and not just the model's
    // copy.
    EXPECT_EQ(decodeControlItemImageSet(*defaults.dataValue("ZelIcon")), custom);
    EXPECT_EQ(fileAccess.started, 1);
    EXPECT_EQ(fileAccess.stopped, 1);

    ZelIconPicker& picker = pickerOf(*row);
    EXPECT_EQ(menuTitle(picker), "Custom");
    EXPECT_EQ(picker.menu()->button()->iconSize(), QSize(18, 18)) << "whatever the file's size";
    ASSERT_NE(picker.templateSwitch(), nullptr);
    picker.templateSwitch()->click();
    EXPECT_EQ(stored("CustomZelIconIsTemplate"), PlistValue(true));
    showChoice();

    // Leaving the custom set takes its switch away, but the last custom set is kept, so "Custom"
    // stays in the menu and brings back the same bytes without another import.
    driver.choose({"Arrow"});
    pickerOf(*row).menu()->openMenu();
    showChoice();
    EXPECT_EQ(pickerOf(*row).templateSwitch(), nullptr);
    EXPECT_THAT(entriesShown(pickerOf(*row), driver),
                ElementsAre("Arrow", "Chevron", "Chevron (Down)", "Door", "Dot", "Ellipsis", "Zel Cube", "Sunglasses",
                            "Custom", "-", "Choose image…"));
    driver.choose({"Custom"});
    pickerOf(*row).menu()->openMenu();
    EXPECT_EQ(general.zelIcon.get(), custom);
}

TEST_F(ZelIconPickerTest, ACancelOrARefusedAccessChangesNothingSilentlyAndAFileThatCannotBeTheIconIsToldInAnAlert) {
    const auto row = makeRow();
    const ControlItemImageSet before = general.zelIcon.get();
    importFile(pickerOf(*row), std::nullopt);
    fileAccess.refuses = true;
    // A proper image, so the refused access is the one thing that can stop this import.
    writeBytes(folder.path() / "icon.png", pngBytes(8));
    importFile(pickerOf(*row), folder.path() / "icon.png");
    EXPECT_EQ(alertTitle(pickerOf(*row)), "");
    fileAccess.refuses = false;

    writeBytes(folder.path() / "notes.png", {'n', 'o', 't', 'e', 's'});
    std::vector<std::uint8_t> oversized = pngBytes(8);
    // Padded with zeros to one byte over the limit. It still begins as a proper image, so the size
    // is what has to be reported.
    oversized.resize(kMaximumCustomZelIconBytes + 1);
    writeBytes(folder.path() / "huge.png", oversized);
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"notes.png", "\u201Cnotes.png\u201D is not an image that can be shown in the menu bar."},
        {"huge.png", "\u201Chuge.png\u201D is larger than the 1 MB limit for a custom icon."},
    };
    for (const auto& each : cases) {
        // The alert of each case is answered before the next import, and the picker is asked for
        // again on each pass.
        ZelIconPicker& picker = pickerOf(*row);
        importFile(picker, folder.path() / each.file);
        EXPECT_TRUE(picker.isPresentingError()) << each.file;
        EXPECT_EQ(alertTitle(picker).toStdString(), each.title);
        answerAlert(picker);
        EXPECT_FALSE(picker.isPresentingError());
    }
    EXPECT_EQ(general.zelIcon.get(), before);
    EXPECT_EQ(general.lastCustomZelIcon.get(), std::nullopt);
    EXPECT_EQ(stored("ZelIcon"), std::nullopt);
    EXPECT_EQ(fileAccess.started, fileAccess.stopped) << "every access begun was ended";
}

TEST_F(ZelIconPickerTest, AnUnreadableFileIsAnImportErrorAndAnyBytesEndInASetOrOne) {
    EXPECT_THROW(readCustomZelIconSet(folder.path() / "missing.png"), ZelIconImportError);
    EXPECT_THROW(readCustomZelIconSet(folder.path()), ZelIconImportError) << "a folder";
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The mode
    // lets the owner read it, so the refusal has to come from the kind of file and not from its
    // permissions.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.png").c_str(), 0600), 0);
    // Caught by hand because the wording matters here, and `EXPECT_THROW` checks the type alone.
    try {
        readCustomZelIconSet(folder.path() / "fifo.png");
        ADD_FAILURE() << "a FIFO was read";
    } catch (const ZelIconImportError& error) {
        // Once held the main thread in its open for good.
        EXPECT_STREQ(error.what(), "The file \u201Cfifo.png\u201D couldn\u2019t be opened: Not a regular file.");
    }
    // No bytes at all, and the opening of a PNG with no image after it: both have to end in the
    // import error.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}}) {
        EXPECT_THROW(customZelIconSet(bytes, "x"), ZelIconImportError);
    }
    const std::vector<std::uint8_t> png = pngBytes(2);
    EXPECT_EQ(customZelIconSet(png, "x").hidden, ControlItemImage::data(png));
}

TEST_F(ZelIconPickerTest, HidingTheIconRemovesThePickerWithItsPanelAndKeepsTheChoice) {
    general.zelIcon.set(ControlItemImageSet::userSelectableImageSets()[0]);
    // Set although the chosen set is a built-in one, to see that hiding the icon leaves this
    // setting alone as well.
    general.customZelIconIsTemplate.set(true);
    const auto row = makeRow();
    pickerOf(*row).chooseImage();
    // A `QPointer` turns null when its object is destroyed, so the panel's end can be checked
    // without touching a dangling pointer.
    QPointer<QWidget> panel = pickerOf(*row).findChild<QFileDialog*>("openPanel");
    ASSERT_TRUE(panel);

    general.showZelIcon.set(false);
    EXPECT_EQ(row->picker(), nullptr);
    // The row gives up its picker at once, but the widgets themselves are gone after the deferred
    // deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull()) << "the open panel ends with the picker";
    EXPECT_EQ(general.zelIcon.get(), ControlItemImageSet::userSelectableImageSets()[0]);
    EXPECT_TRUE(general.customZelIconIsTemplate.get());

    // The row makes a new picker, which takes the choice from the model, hence "Arrow", and knows
    // nothing of the import that was open.
    general.showZelIcon.set(true);
    ASSERT_NE(row->picker(), nullptr);
    EXPECT_FALSE(row->picker()->isImportingCustomZelIcon()) << "started afresh";
    EXPECT_EQ(menuTitle(*row->picker()), "Arrow");
}

TEST_F(GeneralSettingsPaneTest, TheShowHiddenItemsButtonsToggleTheirOwnSettingsAndKeepTheirTooltips) {
    ShowHiddenItemsOnRow row(general);
    // Hidden before the row is laid out: the tooltips have to keep their texts even when the
    // description is not on screen.
    setSettingsDescriptionsVisible(row, false);
    layOut(row);
    const struct {
        const char* button;
        // A reference to the model's own setting, so what a click changes can be read back through
        // the table.
        StoredSetting<bool>& setting;
        const char* key;
        const char* tooltip;
    } cases[] = {
        {"showOnClickButton", general.showOnClick, "ShowOnClick",
         "Click an empty area of the menu bar to show hidden menu bar items."},
        {"showOnHoverButton", general.showOnHover, "ShowOnHover",
         "Hover over an empty area of the menu bar to show hidden menu bar items."},
        {"showOnScrollButton", general.showOnScroll, "ShowOnScroll",
         "Scroll or swipe in the menu bar to show hidden menu bar items."},
    };
    for (const auto& each : cases) {
        auto& button = part<QPushButton>(row, each.button);
        EXPECT_EQ(button.toolTip(), each.tooltip);
        // Read first, so that the test holds whichever way each setting starts. Checking the
        // stored key as well shows that each button is tied to its own setting.
        const bool before = each.setting.get();
        EXPECT_EQ(button.isChecked(), before);
        button.click();
        EXPECT_EQ(each.setting.get(), !before);
        EXPECT_EQ(stored(each.key), PlistValue(!before));
    }
    EXPECT_FALSE(part<QLabel>(row, "annotation").isVisibleTo(&row));
}

}  // namespace
}  // namespace vell
