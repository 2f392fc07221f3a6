/*
 * Tests how a trigger condition that watches an item is read, changed and edited, from the plain
 * functions over the condition up to the two editor widgets. The fixtures hold one condition as
 * the single state: models, editors and test bodies reach it through bindings whose writes are
 * recorded in order. Capturing a reference is a coroutine that sleeps on virtual time, so a test
 * starts it, may change the condition or destroy the editor, and then advances the clock to see
 * what gets written. Flags looked up by key tell whether a capture is running and are shared by
 * the models and editors built with the same key.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Graphics/Png.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/AttentionConditionEditor.h"
#include "Vell/UI/Triggers/ImageConditionEditor.h"
#include "Vell/UI/Triggers/ImageConditionFields.h"
#include "Vell/UI/Triggers/WatchedItemPicker.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Support/WidgetLookup.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Mode = ImageComparisonMode;

// The first and third strings of an option are equal here; the second is the title that the
// pickers show and that the menu choices below go by.
const std::vector<TriggerItemOption> kWatchableItems = {{"com.a:A", "Alpha", "com.a:A"}, {"com.b:B", "Beta", "com.b:B"}};

// At 36 by 22 the image is wider than the 32 by 22 area of the preview, so the preview test needs
// it scaled down. Each call encodes afresh, so comparing conditions that hold it relies on equal
// pixels giving equal bytes.
std::vector<std::uint8_t> iconPng() { return encodePng(*solidImage(36, 22, {200, 30, 30, 255})); }

// Parts left out are absent rather than zero or empty, which matters because the tests tell a
// missing hash, mode or image from a stored one.
TriggerCondition imageCondition(std::string identifier, std::optional<std::uint64_t> hash = std::nullopt,
                       std::optional<std::uint64_t> exactHash = std::nullopt, std::optional<Mode> mode = std::nullopt,
                       std::optional<std::vector<std::uint8_t>> data = std::nullopt) {
    // Both hashes have the same type, so swapping them would still compile; the tests use
    // different values, mostly 7 and 9, to make a swap show.
    return {cnd::ImageChanged{std::move(identifier), hash, exactHash, mode, std::move(data)}};
}

// Each entry as "title=tag".
std::vector<std::string> watchedEntryTexts(const std::vector<ZelPickerOption<std::string>>& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.title + "=" + entry.tag);
    return texts;
}

// An empty identifier puts the placeholder first, with an empty tag. An identifier that no option
// has gets an entry of its own, so the picker can still show the stored choice. Identifiers are
// compared with case: "com.a:a" does not match "com.a:A" and is listed as not present.
TEST(WatchedItemEntriesTest, APlaceholderForNoItemTheStoredItemWhenNotPresentThenEveryOptionByName) {
    const struct {
        const char* name;
        std::string watchedID;
        std::vector<TriggerItemOption> options;
        std::vector<std::string> entries;
    } cases[] = {
        {"none watched", "", kWatchableItems, {"Choose an item\u2026=", "Alpha=com.a:A", "Beta=com.b:B"}},
        {"an option", "com.b:B", kWatchableItems, {"Alpha=com.a:A", "Beta=com.b:B"}},
        {"not present", "com.x:X", kWatchableItems, {"com.x:X (not present)=com.x:X", "Alpha=com.a:A", "Beta=com.b:B"}},
        {"exact comparison only", "com.a:a", kWatchableItems,
         {"com.a:a (not present)=com.a:a", "Alpha=com.a:A", "Beta=com.b:B"}},
        {"no options", "com.x:X", {}, {"com.x:X (not present)=com.x:X"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(watchedEntryTexts(watchedItemEntries(testCase.watchedID, testCase.options)), testCase.entries)
            << testCase.name;
    }
}

// Each row passes one condition through all the readers. Kinds other than the image one read as
// fuzzy with no reference instead of failing, and an absent mode reads as fuzzy too.
TEST(ImageConditionFieldsTest, WhatTheEditorReadsOfEachCondition) {
    const struct {
        const char* name;
        TriggerCondition condition;
        std::string watched;
        Mode mode;
        // True just for exact mode with a first hash and no exact one, as with 7 and none. With 7
        // and 9 there is something to compare exactly, and 9 alone does not count as a reference
        // at all, so the status is then "No reference yet".
        bool needsRecapture;
        // No row carries image bytes, so even a usable reference asks for a recapture to add the
        // preview.
        std::string status;
        // The two identifier readers are not symmetrical: this one also takes the identifier out
        // of an image condition, while the image reader gives an empty string for an attention
        // condition.
        std::string attentionWatched;
    } cases[] = {
        {"another kind", {cnd::BatteryBelow{20}}, "", Mode::fuzzy, false, "No reference yet", ""},
        {"the attention kind", {cnd::ItemSeekingAttention{"com.a:A"}}, "", Mode::fuzzy, false, "No reference yet",
         "com.a:A"},
        {"nothing watched", imageCondition(""), "", Mode::fuzzy, false, "No reference yet", ""},
        {"no mode, no reference", imageCondition("com.a:A"), "com.a:A", Mode::fuzzy, false, "No reference yet", "com.a:A"},
        {"exact over an old reference", imageCondition("com.a:A", 7, std::nullopt, Mode::exact), "com.a:A", Mode::exact, true,
         "Recapture required for Exact", "com.a:A"},
        {"fuzzy over an old reference", imageCondition("com.a:A", 7, std::nullopt, Mode::fuzzy), "com.a:A", Mode::fuzzy, false,
         "Reference captured \u2014 recapture to add preview", "com.a:A"},
        {"no mode over an old reference", imageCondition("com.a:A", 7), "com.a:A", Mode::fuzzy, false,
         "Reference captured \u2014 recapture to add preview", "com.a:A"},
        {"exact with both hashes", imageCondition("com.a:A", 7, 9, Mode::exact), "com.a:A", Mode::exact, false,
         "Reference captured \u2014 recapture to add preview", "com.a:A"},
        {"an exact hash alone", imageCondition("com.a:A", std::nullopt, 9, Mode::exact), "com.a:A", Mode::exact, false,
         "No reference yet", "com.a:A"},
    };
    for (const auto& testCase : cases) {
        const TriggerCondition& condition = testCase.condition;
        EXPECT_EQ(watchedImageItem(condition), testCase.watched) << testCase.name;
        EXPECT_EQ(comparisonModeOf(condition), testCase.mode) << testCase.name;
        EXPECT_EQ(needsExactRecapture(condition), testCase.needsRecapture) << testCase.name;
        EXPECT_EQ(statusText(referenceStatus(condition)), testCase.status) << testCase.name;
        EXPECT_EQ(attentionWatchedIdentifier(condition), testCase.attentionWatched) << testCase.name;
    }
    EXPECT_EQ(comparisonHelpText(Mode::exact),
              "Exact reveals on any pixel-content difference from the reference. Requires screen recording "
              "permission.");
    EXPECT_EQ(comparisonHelpText(Mode::fuzzy),
              "Fuzzy ignores small rendering differences and reveals when the icon meaningfully changes from the "
              "reference. Requires screen recording permission.");
}

TEST(ImageConditionFieldsTest, AnotherItemDropsTheReferenceAndKeepsTheModeTheModeChangesAloneAndOtherKindsStay) {
    const std::vector<std::uint8_t> png = iconPng();
    // Hashes and image belong to the item they were captured from, so 7, 9 and the bytes all go,
    // while the exact mode is the user's choice and stays.
    EXPECT_EQ(withWatchedImageItem(imageCondition("com.a:A", 7, 9, Mode::exact, png), "com.b:B"),
              imageCondition("com.b:B", std::nullopt, std::nullopt, Mode::exact));
    EXPECT_EQ(withWatchedImageItem(imageCondition("com.a:A", 7, 9, Mode::exact, png), "com.a:A"),
              imageCondition("com.a:A", std::nullopt, std::nullopt, Mode::exact))
        << "the identifier already stored drops it too";
    EXPECT_EQ(withWatchedImageItem(imageCondition("com.a:A", 7, 9, std::nullopt, png), "com.b:B"), imageCondition("com.b:B"))
        << "an absent mode stays absent";
    // The old hash 7 survives the switch to exact although there is no exact hash; that is the
    // state reported as needing a recapture.
    EXPECT_EQ(withComparisonMode(imageCondition("com.a:A", 7, std::nullopt, std::nullopt, png), Mode::exact),
              imageCondition("com.a:A", 7, std::nullopt, Mode::exact, png));
    // A reference is replaced as a whole: 1, 2 and the old bytes become 7, 9 and no bytes, so an
    // old picture is never paired with new hashes.
    EXPECT_EQ(withReference(imageCondition("com.a:A", 1, 2, std::nullopt, png), {7, 9, std::nullopt}), imageCondition("com.a:A", 7, 9))
        << "a capture without image bytes leaves none";
    EXPECT_EQ(withAttentionItem({cnd::ItemSeekingAttention{"com.a:A"}}, "com.b:B"),
              (TriggerCondition{cnd::ItemSeekingAttention{"com.b:B"}}));

    // Image changes applied to another kind must give back an equal condition. The attention
    // condition is included because it also holds an identifier that could be overwritten by
    // mistake.
    for (const TriggerCondition& other : {TriggerCondition{cnd::BatteryBelow{20}},
                                          TriggerCondition{cnd::ItemSeekingAttention{"com.a:A"}}}) {
        EXPECT_EQ(withWatchedImageItem(other, "com.b:B"), other);
        EXPECT_EQ(withComparisonMode(other, Mode::exact), other);
        EXPECT_EQ(withReference(other, {7, 9, png}), other);
    }
    // The same holds the other way round, even though the attention reader does read identifiers
    // from image conditions.
    EXPECT_EQ(withAttentionItem(imageCondition("com.a:A", 7), "com.b:B"), imageCondition("com.a:A", 7));
}

// A condition held by the test with every write recorded, on a main loop in virtual time; the capture callback
// takes a second and answers what the test set, and the test may change the condition meanwhile.
class ImageCaptureTest : public VirtualTimeFixture {
protected:
    // Each call makes a new binding over the same member, so a write through one is seen by all
    // the others. Writes made by a test through a binding are recorded as well, whereas assigning
    // the member directly leaves the record untouched.
    ViewBinding<TriggerCondition> binding() {
        return {[this] { return condition; },
                [this](TriggerCondition written) {
                    // The copy has to come before the move, or the condition would be set from a
                    // moved-from value.
                    condition = written;
                    writes.push_back(std::move(written));
                }};
    }
    // The coroutine reaches the captured pointer through the closure, also after the sleep, so
    // whoever holds this callback must keep it alive until the capture ends. The identifier is
    // taken by value and therefore lives in the coroutine's own frame.
    ReferenceCapture capture() {
        return [this](std::string identifier) -> Task<std::optional<ImageComparisonReference>> {
            // Recorded before the sleep, so the list counts captures that began, including those
            // whose result is later dropped.
            askedFor.push_back(identifier);
            co_await sleep(1s);
            // Runs after the full second but before the answer is handed back, so a change made
            // here is already in place when the model decides what to write.
            if (duringCapture) duringCapture();
            co_return answer;
        };
    }

    // Hashes 1 and 2 and these bytes differ from the answer below, so a stored result can be told
    // from the starting state. The mode is absent to show that a capture does not fill it in.
    TriggerCondition condition = imageCondition("com.a:A", 1, 2, std::nullopt, std::vector<std::uint8_t>{1, 2});
    std::vector<TriggerCondition> writes;
    std::vector<std::string> askedFor;
    std::optional<ImageComparisonReference> answer = ImageComparisonReference{7, 9, iconPng()};
    std::function<void()> duringCapture;
    // Must be declared before the model, whose initializer asks it for a flag; members are also
    // destroyed in reverse order, so the model goes first.
    ReferenceCapturesInProgress captures;
    std::unique_ptr<ImageConditionEditorModel> model =
        std::make_unique<ImageConditionEditorModel>(binding(), capture(), captures.flag("c0-A"));
};

// The flag is raised inside the call itself, before any time passes. At 999 ms the capture still
// runs and nothing is written; one more millisecond completes it, with a single write that turns 1
// and 2 into 7 and 9.
TEST_F(ImageCaptureTest, TheReferenceIsStoredWithTheItemAndModeKeptAndTheFlagClearsWhenTheCaptureReturns) {
    EXPECT_TRUE(model->canCapture());
    model->captureReference();
    EXPECT_TRUE(model->isCapturing().get());
    EXPECT_FALSE(model->canCapture()) << "one capture at a time";
    time.advance(1s - 1ms);
    EXPECT_TRUE(model->isCapturing().get());
    EXPECT_THAT(writes, IsEmpty());
    time.advance(1ms);
    EXPECT_FALSE(model->isCapturing().get());
    EXPECT_THAT(askedFor, ElementsAre("com.a:A"));
    EXPECT_THAT(writes, ElementsAre(imageCondition("com.a:A", 7, 9, std::nullopt, iconPng()))) << "no mode stays none";
}

// The result is merged into the condition as it stands when the capture returns, not into the one
// it started from. In the first row the mode becomes exact meanwhile, and the second write holds 7
// and 9 together with that mode. A different item drops the result, and so does a different kind,
// even one with the same identifier.
TEST_F(ImageCaptureTest, WhatComesBackOrChangesMeanwhileDecidesWhetherTheConditionIsWritten) {
    const struct {
        const char* name;
        std::optional<ImageComparisonReference> answer;
        TriggerCondition duringCapture;  // written from elsewhere while the capture runs, unless the same
        std::vector<TriggerCondition> writes;
    } cases[] = {
        {"an exact mode kept, no image bytes", ImageComparisonReference{7, 9, std::nullopt},
         imageCondition("com.a:A", 1, 2, Mode::exact), {imageCondition("com.a:A", 1, 2, Mode::exact), imageCondition("com.a:A", 7, 9, Mode::exact)}},
        {"nothing came back", std::nullopt, condition, {}},
        {"another item chosen", ImageComparisonReference{7, 9, iconPng()}, imageCondition("com.b:B"), {imageCondition("com.b:B")}},
        {"another kind chosen", ImageComparisonReference{7, 9, iconPng()},
         TriggerCondition{cnd::ItemSeekingAttention{"com.a:A"}}, {TriggerCondition{cnd::ItemSeekingAttention{"com.a:A"}}}},
    };
    // The rows overwrite the condition, so each starts again from this copy.
    const TriggerCondition initial = condition;
    for (const auto& testCase : cases) {
        condition = initial;
        writes.clear();
        answer = testCase.answer;
        duringCapture = [this, change = testCase.duringCapture] {
            // Writing an equal condition would still be recorded and spoil the expected list, so
            // rows without a change skip the write.
            if (change != condition) binding().set(change);
        };
        model->captureReference();
        time.advance(1s);
        EXPECT_EQ(writes, testCase.writes) << testCase.name;
        // The flag must clear even when the result is dropped, or the next row could not start its
        // capture on the same model.
        EXPECT_FALSE(model->isCapturing().get()) << testCase.name;
    }
}

TEST_F(ImageCaptureTest, NoItemWatchedNoCaptureAndACaptureOutlivesItsEditor) {
    condition = imageCondition("");
    EXPECT_FALSE(model->canCapture());
    // The call checks for a watched item itself, so calling it without asking first starts nothing
    // and raises no flag.
    model->captureReference();
    EXPECT_FALSE(model->isCapturing().get());
    time.advance(1s);
    EXPECT_THAT(askedFor, IsEmpty());

    condition = imageCondition("com.a:A");
    model->captureReference();
    // Destroying the model does not cancel the capture: the reference is still written a second
    // later. Whatever the binding and the callback refer to must therefore outlive the capture,
    // not just the editor.
    model.reset();
    time.advance(1s);
    EXPECT_THAT(writes, ElementsAre(imageCondition("com.a:A", 7, 9, std::nullopt, iconPng())));
}

// The editors offscreen over a condition the test holds, choices made through their menus.
class WatchedItemEditorsTest : public ImageCaptureTest {
protected:
    // Closing the window here rather than leaving it to member destruction lets the events it
    // leaves behind be handled while the condition and the flags still exist.
    ~WatchedItemEditorsTest() override {
        window.reset();
        QCoreApplication::processEvents();
    }
    // The window becomes the editor's parent and so its owner, which is why callers pass a bare
    // new and need not delete it. Events are processed before returning so that later checks meet
    // a widget that has been laid out.
    template <class Editor>
    Editor& show(Editor* editor) {
        window->setGeometry(100, 100, 320, 400);
        editor->setParent(window.get());
        editor->setGeometry(0, 0, 320, 400);
        window->show();
        QCoreApplication::processEvents();
        return *editor;
    }
    // The title is that of the menu entry, such as "Beta", not the button's text, which ends in an
    // arrow. The driver gets its choice before the menu opens, and events still queued are
    // processed before the caller checks the outcome.
    void choose(ZelPicker& picker, const std::string& title) {
        MenuDriver driver;
        driver.choose({title});
        picker.openMenu();
        QCoreApplication::processEvents();
    }

    // Declared before the window, because Qt needs the application object to exist before a widget
    // is created.
    QApplication& application = offscreenApplication();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(WatchedItemEditorsTest, TheCaptureButtonAndThePickersWhileACaptureRuns) {
    ImageConditionEditor& editor = show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c0-A")));
    QPushButton& button = *editor.captureButton();
    EXPECT_EQ(button.text(), "Capture Reference");
    EXPECT_TRUE(button.isEnabled());

    button.click();
    EXPECT_EQ(button.text(), "Capturing\u2026");
    EXPECT_FALSE(button.isEnabled());
    // The item is locked during a capture, as a result for another item would be dropped; the mode
    // stays open because the result is merged with whatever mode is stored by then.
    EXPECT_FALSE(editor.watchedItemPicker()->isEnabled());
    EXPECT_TRUE(editor.comparisonPicker()->isEnabled());
    choose(*editor.comparisonPicker(), "Exact");
    EXPECT_EQ(comparisonModeOf(condition), Mode::exact) << "the mode may change meanwhile";
    EXPECT_EQ(button.text(), "Capturing\u2026") << "the editor shows the change and the capture still runs";
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(editor.watchedItemPicker()->isEnabled());

    time.advance(1s);
    editor.refresh(kWatchableItems);
    EXPECT_EQ(button.text(), "Capture Reference");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(editor.watchedItemPicker()->isEnabled());
    // The mode chosen halfway through is kept together with the new hashes and image.
    EXPECT_EQ(condition, imageCondition("com.a:A", 7, 9, Mode::exact, iconPng()));

    // This write comes from outside the editor, so the refresh that follows is what brings the
    // widgets in line with it.
    binding().set(imageCondition(""));
    editor.refresh(kWatchableItems);
    EXPECT_FALSE(button.isEnabled()) << "no item watched";
    EXPECT_EQ(editor.watchedItemPicker()->button()->text(), "Choose an item\u2026 \u25BE");
    EXPECT_EQ(editor.referenceStatus()->text(), "No reference yet");
}

// The row is built anew with each change of its trigger: an editor built while its condition's capture runs shows
// it running and starts no second one; another condition's editor is free.
TEST_F(WatchedItemEditorsTest, AnEditorBuiltAgainWhileItsConditionsCaptureRunsShowsItRunning) {
    auto* first = &show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c0-A")));
    first->captureButton()->click();
    // Deleting a child also removes it from its parent, so the window will not delete it a second
    // time. The capture started by the click goes on without it.
    delete first;

    // The same key gives the same flag, which is how a new editor learns of a capture it did not
    // start. The key decides, not the condition: the next editor uses "c1-A" over the same binding
    // and is free.
    ImageConditionEditor& again = show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c0-A")));
    EXPECT_EQ(again.captureButton()->text(), "Capturing\u2026");
    EXPECT_FALSE(again.captureButton()->isEnabled());
    EXPECT_FALSE(again.watchedItemPicker()->isEnabled());
    ImageConditionEditor& other = show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c1-A")));
    EXPECT_EQ(other.captureButton()->text(), "Capture Reference");

    time.advance(1s);
    EXPECT_EQ(again.captureButton()->text(), "Capture Reference");
    EXPECT_TRUE(again.captureButton()->isEnabled());
    // One request in all: the rebuilt editor took over the running state without asking again.
    EXPECT_EQ(askedFor.size(), 1u);
    EXPECT_EQ(condition, imageCondition("com.a:A", 7, 9, std::nullopt, iconPng()));
}

TEST_F(WatchedItemEditorsTest, ChoosingAnItemOrAModeWritesTheConditionAndTheEditorShowsIt) {
    // The stored item is not among the options and hash 7 has no exact partner, so the editor
    // opens with both unusual states showing.
    condition = imageCondition("com.x:X", 7, std::nullopt, Mode::exact);
    ImageConditionEditor& editor = show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c0-A")));
    EXPECT_EQ(editor.watchedItemPicker()->button()->text(), "com.x:X (not present) \u25BE");
    EXPECT_EQ(editor.referenceStatus()->text(), "Recapture required for Exact");
    EXPECT_EQ(editor.helpText()->text().toStdString(), comparisonHelpText(Mode::exact));

    // Going back to fuzzy makes hash 7 usable again, so the status changes from needing a
    // recapture to captured without anything being captured.
    choose(*editor.comparisonPicker(), "Fuzzy");
    EXPECT_THAT(writes, ElementsAre(imageCondition("com.x:X", 7, std::nullopt, Mode::fuzzy)));
    EXPECT_EQ(editor.referenceStatus()->text(), "Reference captured \u2014 recapture to add preview");
    // Reads the colour through the label's own foreground role, so the check holds whichever role
    // the label draws its text with.
    const auto drawnIn = [](const QWidget& label) { return label.palette().color(label.foregroundRole()); };
    EXPECT_EQ(drawnIn(*editor.referenceStatus()), labelColors::green);
    EXPECT_EQ(editor.helpText()->text().toStdString(), comparisonHelpText(Mode::fuzzy));

    choose(*editor.watchedItemPicker(), "Beta");
    // Choosing another item drops hash 7 but keeps the fuzzy mode chosen just before.
    EXPECT_EQ(condition, imageCondition("com.b:B", std::nullopt, std::nullopt, Mode::fuzzy));
    EXPECT_EQ(editor.watchedItemPicker()->button()->text(), "Beta \u25BE");
    EXPECT_EQ(editor.referenceStatus()->text(), "No reference yet");
    EXPECT_EQ(drawnIn(*editor.referenceStatus()), labelColors::secondary);
}

TEST_F(WatchedItemEditorsTest, StoredBytesThatDecodeShowThePreviewWhateverTheHashesAndOthersTheStatus) {
    // Exact mode with hash 7 alone would give the recapture status, but bytes that decode take
    // precedence and the preview replaces the status label, which is then null.
    condition = imageCondition("com.a:A", 7, std::nullopt, Mode::exact, iconPng());
    ImageConditionEditor& editor = show(new ImageConditionEditor(binding(), kWatchableItems, capture(), captures.flag("c0-A")));
    ASSERT_NE(editor.referencePreview(), nullptr);
    EXPECT_EQ(editor.referenceStatus(), nullptr);
    const auto& icon = namedPart<QLabel>(*editor.referencePreview(), "referenceIcon");
    EXPECT_EQ(icon.accessibleName(), "Captured reference icon");
    EXPECT_EQ(icon.size(), QSize(40, 30));
    const QSizeF fitted = icon.pixmap().deviceIndependentSize();
    // Fitting 36 by 22 into 32 by 22 scales by 32/36, giving 32 by about 19.6, so the width is the
    // side that reaches its limit. Sizes are device-independent so that a high-density screen does
    // not double them.
    EXPECT_LE(fitted.width(), 32);
    EXPECT_LE(fitted.height(), 22);
    EXPECT_TRUE(fitted.width() == 32 || fitted.height() == 22) << "fitted, not cropped or left small";
    const QList<QLabel*> labels = editor.referencePreview()->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) { return label->text() == "Reference"; }));

    const std::vector<std::uint8_t> png = iconPng();
    const std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    // This image is one long row of 16,385 pixels, while the next has 1,100,000 pixels with much
    // shorter sides; between them they try a long side and a large area. Both are complete PNG
    // data, unlike the cut one, and must still be refused.
    const std::vector<std::uint8_t> tooWide = encodePng(*solidImage(16385, 1, {0, 0, 0, 255}));
    const std::vector<std::uint8_t> tooLarge = encodePng(*solidImage(1100, 1000, {0, 0, 0, 255}));
    for (const std::vector<std::uint8_t>& undecodable :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, cut, tooWide, tooLarge}) {
        binding().set(imageCondition("com.a:A", 7, std::nullopt, Mode::exact, undecodable));
        editor.refresh(kWatchableItems);
        // Preview and status are fetched anew in each round, because which of the two exists
        // depends on the bytes last shown.
        EXPECT_EQ(editor.referencePreview(), nullptr);
        ASSERT_NE(editor.referenceStatus(), nullptr);
        EXPECT_EQ(editor.referenceStatus()->text(), "Recapture required for Exact");
    }
}

TEST_F(WatchedItemEditorsTest, TheAttentionEditorWritesItsItemAndItsExplanationIsNeverCut) {
    // An empty identifier means that nothing is chosen yet, so the button shows the placeholder.
    condition = {cnd::ItemSeekingAttention{""}};
    AttentionConditionEditor& editor = show(new AttentionConditionEditor(binding(), kWatchableItems));
    EXPECT_EQ(editor.watchedItemPicker()->button()->text(), "Choose an item\u2026 \u25BE");
    choose(*editor.watchedItemPicker(), "Alpha");
    EXPECT_THAT(writes, ElementsAre(TriggerCondition{cnd::ItemSeekingAttention{"com.a:A"}}));
    EXPECT_EQ(editor.watchedItemPicker()->button()->text(), "Alpha \u25BE");

    QLabel& explanation = *editor.explanation();
    EXPECT_TRUE(explanation.text().startsWith("Reveals the item while its icon is blinking."));
    EXPECT_TRUE(explanation.wordWrap());
    // For wrapped text, the height needed depends on the width, so the label must be at least as
    // tall as its text requires at the width it actually got.
    EXPECT_GE(explanation.height(), explanation.heightForWidth(explanation.width()));
    // Guards the check above from passing trivially: the text has to take more than two line
    // heights, so it really wraps.
    EXPECT_GT(explanation.height(), 2 * explanation.fontMetrics().height()) << "on several lines at 320 points";
}

}  // namespace
}  // namespace vell::test
