/*
 * Plays a person's key presses and clicks on the simulated Mac against a hotkey recorder control,
 * and checks the control's look, the hotkey's state, the saved settings and the actions fired.
 * Tests of the whole control go through show(), which builds it, then through click() and press(),
 * which let both event loops catch up before anything is read. The same Hotkey object is held by
 * the fixture and shown by the control, so a test may change it from either side. What was saved
 * is read back from the defaults and what fired from the responder, both apart from the control.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "Vell/UI/Kit/HotkeyRecorder.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Input/RecordingHotkeyResponder.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Codes handed to typeKey. They return in what is saved: key K's 40 is the first number of the
// stored "[40,12]".
constexpr std::uint32_t kRecorderKeyA = 0;
constexpr std::uint32_t kRecorderKeyK = 40;
constexpr std::uint32_t kRecorderSpace = 49;
constexpr std::uint32_t kRecorderEscape = 53;
// Flags a key press can carry that do not make it a hotkey: with one of them alone the recorder
// beeps and goes on recording.
constexpr EventFlags kCapsLockFlag = static_cast<EventFlags>(0x10000);
constexpr EventFlags kFunctionFlag = static_cast<EventFlags>(0x800000);
const KeyCombination kRecorderCommandSpace{{kRecorderSpace}, Modifiers::command};
const KeyCombination kCommandShiftK{{kRecorderKeyK}, Modifiers::shift | Modifiers::command};

// A recorder for the hotkey that toggles zen mode, in a window of the application on the simulated
// MacBook, frontmost so that the person's keys reach it, with a text field that has the focus; the hotkeys
// settings save under "Hotkeys", and the actions of the hotkeys pressed are kept.
class HotkeyRecorderTest : public sim::test::SimulatedMacTest {
protected:
    // The member initialisers have run by now, so the settings, the window and the field exist.
    // The setup hands over the responder before a test sets a combination, so that a hotkey
    // pressed later lands in its list.
    HotkeyRecorderTest() {
        world.activate(vellPid());
        hotkeys.performSetup(responder);
        window.setGeometry(300, 200, 320, 80);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
    }

    // Adding the recorder to the layout makes the window its parent and owner. The field takes the
    // focus last, after the window is active, so a key that neither the hotkey nor the recorder
    // takes ends up as text in it.
    HotkeyRecorder& show() {
        recorder = new HotkeyRecorder(hotkey, new QLabel("Toggle zen mode"), platform.events(),
                                      platform.keyboard(), platform.systemSound());
        window.layout()->addWidget(recorder);
        window.show();
        window.activateWindow();
        field->setFocus();
        settleWindows();
        return *recorder;
    }
    // Alternates Qt's events with the simulated Mac's, so that work one side hands to the other
    // still gets its turn. It runs three fixed rounds and does not wait for idleness: a longer
    // chain of hand-overs would need more.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // The key enters at the simulated keyboard and not at a widget, so a test sees who takes it:
    // the registered hotkey, the recorder or the focused field.
    void press(std::uint32_t key, EventFlags modifiers = {}) {
        world.typeKey(key, modifiers);
        settleWindows();
    }
    void click(QAbstractButton* segment) {
        segment->click();
        settleWindows();
    }
    // This and trailingSymbol() read through the recorder pointer, so they need show() before them
    // and a recorder that has not been deleted.
    QString leadingText() const { return recorder->leadingSegment()->text(); }
    std::string trailingSymbol() const { return recorder->trailingSegment()->symbol(); }
    // Searches all the window's descendants by object name. Hidden dialogs are passed over because
    // a dismissed one can remain a child of the window; null means that no alert is on screen.
    QDialog* alert() const {
        for (QDialog* dialog : window.findChildren<QDialog*>("alert")) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    // Reads the defaults rather than the hotkey, so it tells what was really saved. Nothing under
    // "Hotkeys" and a dictionary without this hotkey's entry both give nullopt; a value that is
    // there has to be a dictionary.
    std::optional<PlistValue> storedCombination() const {
        const auto stored = defaults.value("Hotkeys");
        if (!stored) return std::nullopt;
        const auto* dictionary = stored->getIf<PlistDictionary>();
        const auto entry = dictionary->find("ToggleZenMode");
        if (entry == dictionary->end()) return std::nullopt;
        return entry->second;
    }

    // The order of these members matters. The application must exist before the first widget, the
    // defaults before the settings that save into them, and the settings before the hotkey taken
    // from them. Destruction runs backwards, so the window takes the recorder down while the
    // hotkey and the settings are still alive.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    std::shared_ptr<RecordingHotkeyResponder> responder = std::make_shared<RecordingHotkeyResponder>();
    // A reference into the responder's own list, so later presses show up in it without asking
    // again.
    std::vector<HotkeyAction>& actions = responder->actions;
    HotkeysSettings hotkeys{platform.hotKeys(), defaults};
    std::shared_ptr<Hotkey> hotkey = hotkeys.hotkey(HotkeyAction::toggleZenMode);
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    HotkeyRecorder* recorder = nullptr;
};

TEST_F(HotkeyRecorderTest, TheControlIsTwoSegmentsWithASeamAndShowsWhetherTheHotkeyIsRegistered) {
    show();
    EXPECT_EQ(window.findChild<QWidget*>("hotkeyRecorderControl")->size(), QSize(132, 24));
    EXPECT_EQ(recorder->trailingSegment()->size(), QSize(24, 24));
    // The seam takes one point between the segments: 132 - 1 - 24 leaves 107 for the leading one.
    EXPECT_EQ(recorder->leadingSegment()->size(), QSize(132 - 1 - 24, 24));
    EXPECT_EQ(leadingText(), "Record Hotkey");
    EXPECT_EQ(trailingSymbol(), "record.circle");
    EXPECT_EQ(recorder->trailingSegment()->padding(), 5.5);
    EXPECT_EQ(recorder->trailingSegment()->accessibleName(), "Record");

    hotkey->setKeyCombination(kRecorderCommandSpace);
    settleWindows();
    // The expected text is asked of the combination with the same keyboard the control was given,
    // so no spelling of it is fixed here.
    EXPECT_EQ(leadingText(), QString::fromStdString(kRecorderCommandSpace.stringValue(platform.keyboard()))) << "set elsewhere";
    EXPECT_EQ(trailingSymbol(), "xmark");
    EXPECT_EQ(recorder->trailingSegment()->padding(), 7.5);
    EXPECT_EQ(recorder->trailingSegment()->accessibleName(), "Clear");

    // With a combination shown, the trailing segment clears it; with none, the same segment starts
    // a recording.
    click(recorder->trailingSegment());
    EXPECT_EQ(hotkey->keyCombination(), std::nullopt);
    EXPECT_EQ(storedCombination(), std::nullopt) << "the clearing is saved";
    EXPECT_EQ(leadingText(), "Record Hotkey");
    EXPECT_EQ(trailingSymbol(), "record.circle");
}

TEST_F(HotkeyRecorderTest, ASegmentIsFilledStronglyWhenExactlyOneOfPressedAndHighlightedHolds) {
    HotkeyRecorderSegment segment(HotkeyRecorderSegment::Segment::leading, &window);
    const struct {
        bool pressed;
        bool highlighted;
        bool strong;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    // The four rows are every pair of the two states, and the rule is an exclusive or: pressing a
    // highlighted segment weakens its fill, so a press changes the look in either state.
    for (const auto& [pressed, highlighted, strong] : cases) {
        segment.setDown(pressed);
        segment.setHighlighted(highlighted);
        EXPECT_EQ(segment.isStronglyFilled(), strong) << pressed << highlighted;
    }
}

// Both segments draw their glass and their text or symbol in the window's appearance at each switch of it: dark ink
// on the light window and light ink on the dark one, where the light ink stood on the dark window too.
TEST_F(HotkeyRecorderTest, TheSegmentsInkAndGlassTakeTheWindowsAppearanceAtEachSwitch) {
    show();
    // How far the segment's ink stands from its fill: lighter (above 0) or darker (below 0).
    const auto inkAgainstFill = [](QAbstractButton& segment) {
        const QImage drawn = segment.grab().toImage();
        // The fill is sampled two pixels from the left edge at mid-height, which must stay free of
        // text and symbol for the comparison to hold.
        const int fill = drawn.pixelColor(2, drawn.height() / 2).lightness();
        int lightest = fill;
        int darkest = fill;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Pixels that are not fully opaque are left out, since their lightness would be
                // measured without what lies behind them.
                if (drawn.pixelColor(x, y).alpha() < 255) continue;
                lightest = std::max(lightest, drawn.pixelColor(x, y).lightness());
                darkest = std::min(darkest, drawn.pixelColor(x, y).lightness());
            }
        }
        // The larger of the two distances wins and keeps its sign. With a fill of 240, a lightest
        // pixel of 250 and a darkest of 20, 10 is not above 220, so the result is 20 - 240 = -220,
        // dark ink.
        return lightest - fill > fill - darkest ? lightest - fill : darkest - fill;
    };
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        settleWindows();
        const int ground = window.palette().color(QPalette::Window).lightness();
        for (QAbstractButton* segment : {static_cast<QAbstractButton*>(recorder->leadingSegment()),
                                         static_cast<QAbstractButton*>(recorder->trailingSegment())}) {
            SCOPED_TRACE(segment->objectName().toStdString());
            const int ink = inkAgainstFill(*segment);
            // The sign is turned for the light window, where the ink is the darker one: -220
            // counts as 220 and passes the 96.
            EXPECT_GT(dark ? ink : -ink, 96) << "the ink stands out of the fill";
            const QImage drawn = segment->grab().toImage();
            EXPECT_LT(std::abs(drawn.pixelColor(2, drawn.height() / 2).lightness() - ground), 64)
                << "the glass keeps near its window";
        }
    }
}

TEST_F(HotkeyRecorderTest, RecordingSwallowsEveryKeyAndBeepsAtKeysWithoutARealModifier) {
    show();
    click(recorder->leadingSegment());
    ASSERT_TRUE(recorder->model().isRecording());
    EXPECT_EQ(leadingText(), "Type Hotkey");
    EXPECT_EQ(trailingSymbol(), "escape");
    EXPECT_EQ(recorder->trailingSegment()->padding(), 6);
    EXPECT_EQ(recorder->trailingSegment()->accessibleName(), "Cancel");
    EXPECT_TRUE(recorder->leadingSegment()->isHighlighted());

    const struct {
        const char* what;
        EventFlags modifiers;
    } refused[] = {
        {"a key alone", {}},
        {"Shift alone", EventFlags::shift},
        {"Caps Lock alone", kCapsLockFlag},
        {"Function alone", kFunctionFlag},
    };
    std::size_t beeps = 0;
    for (const auto& [what, modifiers] : refused) {
        press(kRecorderKeyA, modifiers);
        // The count goes up before the comparison, so every refused press must add exactly one
        // beep: 1 after the first row, 4 after the last.
        EXPECT_EQ(world.beeps().size(), ++beeps) << what;
        EXPECT_TRUE(recorder->model().isRecording()) << what;
    }
    EXPECT_EQ(field->text(), "") << "no key reached the field";
    EXPECT_EQ(hotkey->keyCombination(), std::nullopt);
    // Each beep is kept as the process that made it, so this also rules out one from another
    // application.
    EXPECT_THAT(world.beeps(), ::testing::Each(vellPid()));
}

TEST_F(HotkeyRecorderTest, EscapeAloneStopsAndRegistersThePreviousCombinationAgain) {
    hotkey->setKeyCombination(kRecorderCommandSpace);
    show();
    click(recorder->leadingSegment());
    ASSERT_TRUE(recorder->model().isRecording());
    // Recording takes the listener away but leaves the combination in the hotkey; a null listener
    // means that it is not registered.
    EXPECT_EQ(hotkey->listener(), nullptr) << "the old combination does not fire while the person types";
    press(kRecorderEscape);
    EXPECT_FALSE(recorder->model().isRecording());
    EXPECT_EQ(hotkey->keyCombination(), kRecorderCommandSpace);
    EXPECT_NE(hotkey->listener(), nullptr);
    EXPECT_EQ(leadingText(), QString::fromStdString(kRecorderCommandSpace.stringValue(platform.keyboard())));
    EXPECT_THAT(world.beeps(), IsEmpty());
    press(kRecorderKeyA);
    EXPECT_EQ(field->text(), "a") << "keys reach the window again";
}

TEST_F(HotkeyRecorderTest, WhileRecordingTheOldCombinationDoesNotFire) {
    hotkey->setKeyCombination(kRecorderCommandSpace);
    show();
    press(kRecorderSpace, EventFlags::command);
    EXPECT_THAT(actions, ElementsAre(HotkeyAction::toggleZenMode)) << "registered before recording";
    click(recorder->leadingSegment());
    // Reserved only now, after the first press has fired. Otherwise the recorder would accept
    // Command-Space and stop recording, and the checks on the error and on the recording going on
    // could not hold.
    world.setSymbolicHotKeys({{kRecorderSpace, carbonModifiers::cmdKey}});
    press(kRecorderSpace, EventFlags::command);
    EXPECT_THAT(actions, ElementsAre(HotkeyAction::toggleZenMode)) << "the recorder took it";
    EXPECT_TRUE(recorder->model().isPresentingSystemReservedError());
    EXPECT_TRUE(recorder->model().isRecording());
}

TEST_F(HotkeyRecorderTest, CommandEscapeIsACombinationNotACancel) {
    show();
    click(recorder->leadingSegment());
    // Escape cancels only when no modifier is held; with Command it is recorded like another key.
    press(kRecorderEscape, EventFlags::command);
    EXPECT_FALSE(recorder->model().isRecording());
    EXPECT_EQ(hotkey->keyCombination(), (KeyCombination{{kRecorderEscape}, Modifiers::command}));
}

TEST_F(HotkeyRecorderTest, AReservedCombinationRaisesTheAlertAndTheNextOneIsStoredSavedAndRegistered) {
    world.setSymbolicHotKeys({{kRecorderSpace, carbonModifiers::controlKey | carbonModifiers::optionKey}});
    show();
    click(recorder->trailingSegment());
    ASSERT_TRUE(recorder->model().isRecording()) << "record.circle records";
    press(kRecorderSpace, EventFlags::control | EventFlags::option);
    QDialog* shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>("alertMessage")->text(), "Hotkey is reserved by macOS");
    EXPECT_EQ(shown->findChild<QPushButton*>("alertButton1")->text(), "OK");
    EXPECT_EQ(shown->findChild<QPushButton*>("alertButton2"), nullptr);
    EXPECT_TRUE(recorder->model().isPresentingSystemReservedError());
    EXPECT_TRUE(recorder->model().isRecording());
    EXPECT_EQ(hotkey->keyCombination(), std::nullopt);
    EXPECT_EQ(leadingText(), "Type Hotkey");

    // Dismissing the alert leaves the recording running, so the next press is taken without
    // another click on the control.
    shown->findChild<QPushButton*>("alertButton1")->click();
    settleWindows();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(recorder->model().isPresentingSystemReservedError());
    EXPECT_TRUE(recorder->model().isRecording());

    press(kRecorderKeyK, EventFlags::command | EventFlags::shift);
    EXPECT_FALSE(recorder->model().isRecording());
    EXPECT_EQ(hotkey->keyCombination(), kCommandShiftK);
    // The saved pair is the key code, 40, and one number for Shift and Command together, 12.
    EXPECT_EQ(storedCombination(), PlistValue(plistDataOf("[40,12]")));
    EXPECT_NE(hotkey->listener(), nullptr);
    EXPECT_EQ(leadingText(), QString::fromStdString(kCommandShiftK.stringValue(platform.keyboard())));
    EXPECT_EQ(trailingSymbol(), "xmark");
    EXPECT_THAT(actions, IsEmpty()) << "the press that set it was the recorder's alone";
    // The same keys a second time: the first press only set the hotkey, this one fires it.
    press(kRecorderKeyK, EventFlags::command | EventFlags::shift);
    EXPECT_THAT(actions, ElementsAre(HotkeyAction::toggleZenMode));
}

TEST_F(HotkeyRecorderTest, ACombinationTheSystemRefusesIsStoredAndShownAsNotRegisteredWithClear) {
    show();
    click(recorder->leadingSegment());
    // Refused when stored and again when recording stops.
    world.faults().arm({.call = "hotKeys.register", .errorCode = -9878, .times = 2});
    press(kRecorderKeyK, EventFlags::command | EventFlags::shift);
    // Storing does not depend on registering: the combination is held and saved although no
    // listener came of it.
    EXPECT_EQ(hotkey->keyCombination(), kCommandShiftK);
    EXPECT_EQ(hotkey->listener(), nullptr);
    EXPECT_TRUE(storedCombination().has_value()) << "kept, to be tried again at the next launch";
    EXPECT_EQ(leadingText(), QString::fromStdString(kCommandShiftK.stringValue(platform.keyboard())));
    EXPECT_EQ(trailingSymbol(), "xmark");
    EXPECT_THAT(recorder->leadingSegment()->toolTip().toStdString(), ::testing::HasSubstr("not registered"));

    click(recorder->trailingSegment());
    EXPECT_EQ(hotkey->keyCombination(), std::nullopt);
    EXPECT_EQ(storedCombination(), std::nullopt) << "removed from the pane";
    EXPECT_EQ(leadingText(), "Record Hotkey");
    EXPECT_TRUE(recorder->leadingSegment()->toolTip().isEmpty());
}

TEST_F(HotkeyRecorderTest, AControlGoneMidRecordingRegistersTheHotkeyAgainAndLetsKeysThrough) {
    hotkey->setKeyCombination(kRecorderCommandSpace);
    show();
    click(recorder->leadingSegment());
    ASSERT_EQ(hotkey->listener(), nullptr);
    // Deleting a child takes it out of its window and layout. The fixture's pointer dangles from
    // here on, so the rest of the test reads only the hotkey, the actions and the field.
    delete recorder;
    settleWindows();
    EXPECT_NE(hotkey->listener(), nullptr) << "the stored hotkey works on";
    press(kRecorderSpace, EventFlags::command);
    EXPECT_THAT(actions, ElementsAre(HotkeyAction::toggleZenMode));
    press(kRecorderKeyA);
    EXPECT_EQ(field->text(), "a");
}

}  // namespace
}  // namespace vell::test
