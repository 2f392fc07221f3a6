/*
 * Drives the Advanced settings widgets and the functions behind them over test settings and
 * virtual time, and compares what is shown with what is stored. Where a widget is involved, a test
 * builds it through show(), clicks it or changes a setting, lets settleWindows() deliver pending
 * work where needed, then reads the widget and the settings or defaults. The fixtures derive from
 * AdvancedPaneTest and so share its settings world. Captures and log file names arrive after a
 * wait, so those tests must advance the time before they read a result.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/UI/Settings/AdvancedSettingsPane.h"
#include "Vell/UI/Settings/CaptureInspectorSection.h"
#include "Vell/UI/Settings/DiagnosticLoggingControls.h"
#include "Vell/UI/Settings/SearchSectionOrder.h"
#include "Vell/UI/Settings/SearchSectionOrderEditor.h"
#include "Vell/UI/Settings/SettingsNumberField.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <stdexcept>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Section = MenuBarSectionName;

// The Advanced pane's parts in a settings pane's world.
class AdvancedPaneTest : public test::SettingsPaneTest {
protected:
    // The order as stored, including a section the editor does not list at the moment;
    // visibleSearchSections() gives the listed part.
    std::vector<Section> storedOrder() const { return settings.searchSectionOrder.get(); }
};

// The neighbour is looked up among the listed sections, but the swap happens at the two places in
// the stored order. With visible, alwaysHidden, hidden stored and always-hidden disabled, the list
// is visible, hidden; moving hidden up swaps places 0 and 2 and leaves alwaysHidden at place 1. A
// move without a listed neighbour, or of a section that is not listed, leaves the order as it was.
TEST_F(AdvancedPaneTest, AMoveSwapsTheSectionWithItsListedNeighbourWhereBothStandInTheStoredOrder) {
    const std::vector<Section> natural{Section::visible, Section::hidden, Section::alwaysHidden};
    const struct {
        const char* name;
        std::vector<Section> stored;
        bool alwaysHiddenEnabled;
        Section moved;
        int offset;
        std::vector<Section> after;
    } cases[] = {
        {"down from the top", natural, true, Section::visible, 1, {Section::hidden, Section::visible, Section::alwaysHidden}},
        {"up from the bottom", natural, true, Section::alwaysHidden, -1, {Section::visible, Section::alwaysHidden, Section::hidden}},
        {"up past the first", natural, true, Section::visible, -1, natural},
        {"down past the last", natural, true, Section::alwaysHidden, 1, natural},
        {"past the last listed, always-hidden disabled", natural, false, Section::hidden, 1, natural},
        {"over the unlisted always-hidden entry, which keeps its place",
         {Section::visible, Section::alwaysHidden, Section::hidden}, false, Section::hidden, -1,
         {Section::hidden, Section::alwaysHidden, Section::visible}},
        {"an unlisted section does not move", natural, false, Section::alwaysHidden, -1, natural},
        {"a section missing from the order does not move", {Section::visible, Section::hidden}, true,
         Section::alwaysHidden, -1, {Section::visible, Section::hidden}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Both settings are written anew for each case, because the move before has changed the
        // stored order and the cases share one settings object.
        settings.enableAlwaysHiddenSection.set(testCase.alwaysHiddenEnabled);
        settings.searchSectionOrder.set(testCase.stored);
        moveSearchSection(settings, testCase.moved, testCase.offset);
        EXPECT_EQ(storedOrder(), testCase.after);
    }
    // Enabling always-hidden is not enough to list it: the section must also stand in the stored
    // order.
    settings.searchSectionOrder.set({Section::visible, Section::hidden});
    settings.enableAlwaysHiddenSection.set(true);
    EXPECT_THAT(visibleSearchSections(settings), ElementsAre(Section::visible, Section::hidden))
        << "nothing adds a missing section back";
}

TEST_F(AdvancedPaneTest, TheOrderEditorListsTheSectionsWithTheirButtonsAndSwitchesAndFollowsTheStoredOrder) {
    auto* editor = show(new SearchSectionOrderEditor(settings));
    // Asks the editor for its rows at each call, so a list taken after a move or a settings change
    // describes the rows of that moment.
    const auto titles = [&] {
        std::vector<QString> shown;
        for (QWidget* row : editor->rows()) shown.push_back(row->accessibleName());
        return shown;
    };
    // findChildren also returns hidden dividers, so they are counted by isVisibleTo(editor), which
    // adds one for each divider that would show with the editor.
    const auto dividers = [&] {
        std::size_t shown = 0;
        for (QWidget* divider : editor->findChildren<QWidget*>("searchSectionDivider")) shown += divider->isVisibleTo(editor);
        return shown;
    };
    const auto button = [&](std::size_t row, const char* name) {
        return editor->rows().at(row)->findChild<QToolButton*>(name);
    };
    // An ASSERT rather than an EXPECT, since the lines below index rows 0 and 1 and at() throws
    // when a row is missing.
    ASSERT_THAT(titles(), ElementsAre("Visible", "Hidden")) << "always-hidden disabled by default";
    EXPECT_FALSE(button(0, "moveUpButton")->isEnabled());
    EXPECT_TRUE(button(0, "moveDownButton")->isEnabled());
    EXPECT_TRUE(button(1, "moveUpButton")->isEnabled());
    EXPECT_FALSE(button(1, "moveDownButton")->isEnabled());
    EXPECT_EQ(dividers(), 1u);

    button(1, "moveUpButton")->click();
    settleWindows();
    EXPECT_THAT(titles(), ElementsAre("Hidden", "Visible"));
    // The stored array keeps alwaysHidden at its end although the editor lists two rows. A move
    // rewrites the whole order, not the listed part.
    EXPECT_EQ(defaults.value("SearchSectionOrder"),
              PlistValue(PlistArray{PlistValue("hidden"), PlistValue("visible"), PlistValue("alwaysHidden")}));

    // Row 0 is the Hidden section after the move above, so its switch must change
    // searchIncludeHidden. A switch bound to the row's position instead of its section would
    // change another setting.
    editor->rows().at(0)->findChild<QCheckBox*>("includeSwitch")->click();
    settleWindows();
    EXPECT_FALSE(settings.searchIncludeHidden.get());
    EXPECT_THAT(titles(), ElementsAre("Hidden", "Visible")) << "a switch never removes its row";
    EXPECT_FALSE(editor->rows().at(0)->findChild<QCheckBox*>("includeSwitch")->isChecked());

    // The stored order already holds alwaysHidden in third place, so enabling it brings the row in
    // at that place without another write of the order.
    settings.enableAlwaysHiddenSection.set(true);
    settleWindows();
    EXPECT_THAT(titles(), ElementsAre("Hidden", "Visible", "Always-Hidden"));
    // With a single row the first is also the last: both buttons are off, and there is nothing
    // left to divide.
    settings.searchSectionOrder.set({Section::visible});
    settleWindows();
    ASSERT_THAT(titles(), ElementsAre("Visible"));
    EXPECT_FALSE(button(0, "moveUpButton")->isEnabled());
    EXPECT_FALSE(button(0, "moveDownButton")->isEnabled());
    EXPECT_EQ(dividers(), 0u);
}

// The accepted range is 1 to the given maximum, here 100, both ends included. parse() gives no
// value for anything else, and the field then returns to the stored number.
TEST_F(AdvancedPaneTest, ANumberFieldTakesWholeNumbersInRangeOnlyAndItsStepperStaysWithinTheBounds) {
    // Surrounding blanks are dropped, but a fraction, a sign that leads below 1 or a thousands
    // separator is refused. The number of twenty digits does not fit 64 bits and must give no
    // value instead of wrapping into the range.
    const struct {
        const char* text;
        std::optional<std::int64_t> parsed;
    } texts[] = {{"1", 1}, {"100", 100}, {" 42 ", 42}, {"0", std::nullopt}, {"101", std::nullopt},
                 {"2.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"-3", std::nullopt},
                 {"1,000", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& testCase : texts) {
        EXPECT_EQ(SettingsNumberField::parse(testCase.text, 100), testCase.parsed) << testCase.text;
    }

    auto* field = show(new SettingsNumberField(settings.diagnosticLogMaxSizeMB, 100, "Maximum log file size"));
    for (const char* refused : {"0", "101", "2.5", "abc"}) {
        field->field()->setText(refused);
        // QLineEdit::setText() does not emit editingFinished, so the end of the edit is signalled
        // by hand; without it the field would never take up the text.
        Q_EMIT field->field()->editingFinished();
        EXPECT_EQ(settings.diagnosticLogMaxSizeMB.get(), 10) << refused;
        EXPECT_EQ(field->field()->text(), "10") << refused << " is replaced by the stored value";
    }
    // The 10 read above is the setting's default. A refused text must not write it back, or the
    // default would become a stored choice.
    EXPECT_FALSE(defaults.value("DiagnosticLogMaxSizeMB")) << "nothing stored";
    field->field()->setText("100");
    Q_EMIT field->field()->editingFinished();
    EXPECT_EQ(defaults.value("DiagnosticLogMaxSizeMB"), PlistValue(std::int64_t{100}));
    // The value already stands at the maximum of 100, so a step up keeps it there; after the model
    // is set to 1 below, a step down does the same at the other end.
    field->increment()->click();
    EXPECT_EQ(settings.diagnosticLogMaxSizeMB.get(), 100);
    settings.diagnosticLogMaxSizeMB.set(1);
    EXPECT_EQ(field->field()->text(), "1") << "follows the model";
    field->decrement()->click();
    EXPECT_EQ(settings.diagnosticLogMaxSizeMB.get(), 1);
    field->increment()->click();
    EXPECT_EQ(settings.diagnosticLogMaxSizeMB.get(), 2);
}

// The inspector over a capture the test scripts: what each capture returns, after a wait in virtual time.
class CaptureInspectorTest : public AdvancedPaneTest {
protected:
    // The three ways a scripted capture ends: with an image, with a null image, or with an
    // exception.
    enum class Outcome { image, nothing, failure };

    // The screen, the permission and the outcome are read through this at the time of each call,
    // so a test can change them after the section is built and the next capture follows. The
    // bounds carry a negative origin and a fractional width, which the bounds text has to cut.
    MenuBarCaptureInspection::Dependencies dependencies() {
        return {.screen = [this] { return screen; },
                .displayBounds = [](DisplayID) { return Rect{{-1920, 0}, {1512.9, 982}}; },
                .menuBarHeightEstimate = [](const Screen&) { return 24.5; },
                .hasScreenRecording = [this] { return granted; },
                .captureBelowWindow =
                    [this](WindowID window, DisplayID display, Rect band) {
                        // Recorded when the capture is asked for, before its wait, so requests
                        // counts captures that are still running as well as finished ones.
                        requests.push_back({window, display, band});
                        return scripted(outcome);
                    },
                .mainLoop = loop};
    }
    // Static, with the outcome taken by value: the coroutine keeps its own copy across the wait
    // and needs no fixture pointer. Changing outcome later affects the next capture, not the
    // running one.
    static Task<ImageRef> scripted(Outcome outcome) {
        co_await sleep(std::chrono::milliseconds(100));
        if (outcome == Outcome::failure) throw std::runtime_error("The display went to sleep.");
        if (outcome == Outcome::nothing) co_return nullptr;
        // A row of 40 pixels at 32 bits takes 160 bytes, so the 8 rows need the 160 × 8 = 1280
        // bytes supplied below.
        const ImageFormat format{40, 8, 8, 32, 160, ColorSpace::sRGB, kPremultipliedLast32Big};
        co_return CGImage::create(format, std::vector<std::uint8_t>(format.bytesPerRow * 8, 200));
    }
    // Advances by exactly the wait in scripted(), then lets the windows take up the result. A
    // longer wait there needs the same change here.
    void finishCapture() {
        time.advance(std::chrono::milliseconds(100));
        settleWindows();
    }

    struct Request {
        WindowID window;
        DisplayID display;
        Rect band;
    };
    std::optional<Screen> screen = Screen{.displayID = 7};
    bool granted = true;
    Outcome outcome = Outcome::image;
    std::vector<Request> requests;
};

// Cutting toward zero differs from rounding down for negatives and from rounding to nearest for
// large fractions: -0.7 becomes 0, not -1 or -0, and 99.99 becomes 99.
TEST_F(CaptureInspectorTest, TheBoundsTextCutsEachNumberTowardZero) {
    const struct {
        Rect frame;
        const char* text;
    } cases[] = {
        {{{0, 0}, {1512, 37}}, "Frame bounds: x=0, y=0, 1512×37 pt"},
        {{{-1920, 0}, {1920, 24.5}}, "Frame bounds: x=-1920, y=0, 1920×24 pt"},
        {{{-0.7, 3.9}, {99.99, 0.4}}, "Frame bounds: x=0, y=3, 99×0 pt"},
    };
    for (const auto& testCase : cases) EXPECT_EQ(MenuBarCaptureInspection::frameBoundsText(testCase.frame), testCase.text);
}

TEST_F(CaptureInspectorTest, ACaptureShowsTheBandOfTheScreenAndAFailureKeepsTheEarlierFrame) {
    auto* section = show(new CaptureInspectorSection(dependencies()));
    EXPECT_TRUE(section->captureButton()->isEnabled());
    EXPECT_FALSE(section->permissionNote()->isVisible());
    EXPECT_FALSE(section->frameBounds()->isVisibleTo(section));

    // The time does not move here, so the capture stays in its wait and the running state can be
    // observed.
    section->captureButton()->click();
    settleWindows();
    EXPECT_TRUE(section->model().isCapturing());
    EXPECT_FALSE(section->model().canCapture()) << "one capture at a time";
    // Calls the model directly, past the button, to show that the model itself turns down a second
    // capture: requests stays at one.
    section->model().captureOneFrame();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, 0u) << "nothing left out";
    EXPECT_EQ(requests[0].display, 7u);
    // The band takes the origin and width of the display's bounds but the estimated menu bar
    // height of 24.5 in place of the full 982.
    EXPECT_EQ(requests[0].band, (Rect{{-1920, 0}, {1512.9, 24.5}}));
    finishCapture();
    EXPECT_FALSE(section->model().isCapturing());
    EXPECT_TRUE(section->captureButton()->isVisible());
    // The numbers come from the requested band, cut from 1512.9 and 24.5, and not from the image,
    // which is 40 by 8 pixels.
    EXPECT_EQ(section->frameBounds()->text(), "Frame bounds: x=-1920, y=0, 1512×24 pt");
    EXPECT_TRUE(section->frameImage()->isVisible());
    EXPECT_TRUE(section->capturedTime()->isVisible());
    EXPECT_FALSE(section->errorText()->isVisible());

    const struct {
        Outcome outcome;
        const char* error;
    } failures[] = {{Outcome::failure, "The display went to sleep."},
                    {Outcome::nothing, "The capture returned nothing for this display."}};
    // An exception shows its own message, while a null image has none and gets a fixed text.
    // Neither replaces the frame or the bounds of the last success.
    for (const auto& failure : failures) {
        outcome = failure.outcome;
        section->captureButton()->click();
        finishCapture();
        EXPECT_EQ(section->errorText()->text(), failure.error);
        EXPECT_TRUE(section->errorText()->isVisible());
        EXPECT_TRUE(section->frameImage()->isVisible()) << "the earlier frame stays";
        EXPECT_EQ(section->frameBounds()->text(), "Frame bounds: x=-1920, y=0, 1512×24 pt");
    }
    outcome = Outcome::image;
    section->captureButton()->click();
    finishCapture();
    EXPECT_FALSE(section->errorText()->isVisible()) << "a success clears the error";

    // Without a screen the error comes before any wait, so settling is enough. The four requests
    // are the first success, the two failures and the second success.
    screen.reset();
    section->captureButton()->click();
    settleWindows();
    EXPECT_EQ(section->errorText()->text(), "No display found.");
    EXPECT_FALSE(section->model().isCapturing());
    EXPECT_EQ(requests.size(), 4u) << "no capture without a display";
}

TEST_F(CaptureInspectorTest, WithoutScreenRecordingTheButtonIsOffAndTheNoteSaysWhy) {
    granted = false;
    auto* section = show(new CaptureInspectorSection(dependencies()));
    EXPECT_FALSE(section->captureButton()->isEnabled());
    EXPECT_TRUE(section->permissionNote()->isVisible());
    EXPECT_EQ(section->permissionNote()->text(), "Screen Recording is off, so Vell reads nothing.");
}

// Deletes the section during the wait and then moves past it, so the capture finishes with its
// section gone and must not reach back into it.
TEST_F(CaptureInspectorTest, ACaptureStillRunningWhenTheSectionGoesChangesNothing) {
    auto* section = show(new CaptureInspectorSection(dependencies()));
    section->captureButton()->click();
    delete section;
    finishCapture();
    EXPECT_EQ(requests.size(), 1u);
}

// The diagnostic log's controls with the limits, as the Advanced pane shows them.
class DiagnosticControlsTest : public AdvancedPaneTest {
protected:
    // Builds the controls over the fixture's logger, so whatever a test did to the logger
    // beforehand is the state they start from.
    DiagnosticLoggingControls* showControls() {
        return show(new DiagnosticLoggingControls({settings, *logger, platform.workspace(), loop},
                                                  DiagnosticLoggingControls::Limits::shown));
    }
    void waitForName() {
        time.advance(LogFileNameTask::kDelay);
        settleWindows();
    }
};

TEST_F(DiagnosticControlsTest, WithLoggingOffAndNoLogFileOnlyTheSwitchShows) {
    auto* controls = showControls();
    // Waits for the file name task as well, so that its answer, and not just the state before it,
    // leaves the name hidden.
    waitForName();
    EXPECT_FALSE(controls->showLogFilesButton()->isVisible());
    EXPECT_FALSE(controls->fileName()->isVisible());
    EXPECT_FALSE(controls->limits()->isVisible());
}

TEST_F(DiagnosticControlsTest, TheFileNameFollowsTheSwitchFiftyMillisecondsLaterAndTheButtonOpensTheLogFolder) {
    // Switching the logger on and off again leaves a log file behind. Its name is taken while
    // logging is on, before the controls exist.
    logger->setEnabled(true);
    const std::string oldFile = logger->currentLogFile()->filename().string();
    logger->setEnabled(false);

    auto* controls = showControls();
    EXPECT_TRUE(controls->showLogFilesButton()->isVisible()) << "an old log file is there";
    EXPECT_FALSE(controls->fileName()->isVisible()) << "not before the task's wait";
    // One millisecond short of the delay the name must still be hidden; waitForName() then goes
    // past the end of it.
    time.advance(LogFileNameTask::kDelay - std::chrono::milliseconds(1));
    settleWindows();
    EXPECT_FALSE(controls->fileName()->isVisible());
    waitForName();
    EXPECT_EQ(controls->fileName()->text().toStdString(), oldFile);

    time.advance(std::chrono::seconds(2));  // the next file is named after a later time
    // The setting drives both sides at once: the limits appear and the logger has a current file,
    // before any time has passed.
    settings.enableDiagnosticLogging.set(true);
    EXPECT_TRUE(controls->limits()->isVisible());
    ASSERT_TRUE(logger->currentLogFile());
    const std::string newFile = logger->currentLogFile()->filename().string();
    ASSERT_NE(newFile, oldFile);
    settings.enableDiagnosticLogging.set(false);
    settings.enableDiagnosticLogging.set(true);  // each switch restarts the task; the cancelled runs answer too
    waitForName();
    // The expected name is read from the logger again, since switching off and on may have started
    // another file than newFile.
    EXPECT_EQ(controls->fileName()->text().toStdString(), logger->currentLogFile()->filename().string());

    controls->showLogFilesButton()->click();
    const auto opened = world.openedURLs();
    ASSERT_FALSE(opened.empty());
    // The button opens the folder that holds the logs, not the current file.
    EXPECT_EQ(opened.back().url, "file://" + logFolder.path().string());
}

}  // namespace
}  // namespace vell
