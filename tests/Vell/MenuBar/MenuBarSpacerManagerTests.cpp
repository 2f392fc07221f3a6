/*
 * Exercises the spacer manager against a simulated Mac and checks what it leaves behind: its list,
 * the JSON under one settings key, the status items with their own stored keys, and its log lines.
 * A test changes the list through addSpacer, removeSpacer and the update methods, or sets it
 * directly and calls sync to bring the items into line. Loading fills the list but makes no item
 * until a sync. Time is virtual, so work that waits for a button's window moves on when the test
 * advances the clock and settles. The table of stored forms covers decoding, and the later tests
 * follow a spacer from creation to removal.
 */
#include "Vell/MenuBar/MenuBarSpacerManager.h"

#include "Platform/StatusBar/StatusBar.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/MenuBarSpacerCoding.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Items/ItemModelFixture.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/WatchedStatusBar.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::plistDataOf;
using test::WatchedStatusBar;
using test::WatchedStatusItem;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Holds the whole list as one piece of JSON data in the application's settings. What the system
// keeps about a single item, such as its position and visibility, is looked up in
// statusItemDefaults by autosave name.
constexpr std::string_view kKey = "MenuBarSpacers";
constexpr std::string_view kPreferredPosition = "Preferred Position";
// Upper case on purpose: the LowerCaseIdAndGreyColour row stores the same identifier in lower case
// and must load as an equal UUID.
constexpr char kFirstId[] = "0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10";
constexpr char kSecondId[] = "6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F";
// "sRGB IEC61966-2.1" and "Device Gray", the simulated Mac's profiles of those spaces, in Base64.
constexpr char kSRGBProfile[] = "c1JHQiBJRUM2MTk2Ni0yLjE=";
constexpr char kDeviceGrayProfile[] = "RGV2aWNlIEdyYXk=";

// The parse result is dereferenced unchecked, so pass only well-formed identifiers.
UUID uuid(const char* text) { return *UUID::parse(text); }
std::string textOf(const PlistData& data) { return std::string(data.begin(), data.end()); }

// The value that kRedColorField must decode to: red, green, blue, then alpha.
ZelColor opaqueRed() { return {CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}}; }

// The spacer manager on the in-process simulated Mac in virtual time, with the application's settings domain.
class MenuBarSpacerManagerTest : public test::ItemModelTest {
protected:
    // The simulated Mac's item of a spacer; null when there is none.
    const sim::StatusItem* simulatedItem(const UUID& id) const {
        // The autosave name is what links a spacer's identifier to its item, so the search goes by
        // name and not by the order in which items were made.
        for (const sim::StatusItem& item : world.statusItems()) {
            if (item.autosaveName == MenuBarSpacerManager::autosaveName(id)) return &item;
        }
        return nullptr;
    }
    // The window is looked up and dereferenced without a check, so the item must already have one.
    // Its title is a separate step that needs the window too, which is why the caller settles
    // first.
    std::optional<std::string> windowTitle(const sim::StatusItem& item) const {
        return world.windows().find(item.window)->title;
    }

    // Spacers made by addSpacer get identifiers the test does not choose, so tests read them back
    // here, in list order. Read them before removing a spacer, since the list then forgets them.
    std::vector<UUID> ids() const {
        std::vector<UUID> result;
        for (const MenuBarSpacer& spacer : manager.spacers.get()) result.push_back(spacer.id);
        return result;
    }
    // Null means that the key holds no data, which differs from a stored empty list, read back as
    // "[]".
    std::optional<std::string> storedText() const {
        const auto data = defaults.dataValue(kKey);
        return data ? std::optional(textOf(*data)) : std::nullopt;
    }

    StatusItemDefaults& statusItemDefaults = platform.statusItemDefaults();
    // Stands between the manager and the platform's status bar, keeping the items made and
    // counting calls on them. It can also hold back a button's window for a number of looks.
    WatchedStatusBar statusBar{platform.statusBar()};
    // Looking uses the lines up: a test that cares only about later lines calls sinceLastLook()
    // once and drops the result.
    test::CategoryLogLines lines{"MenuBarSpacerManager"};
    // Declared last because it is built from the members above. Members are destroyed in reverse
    // order, so the manager goes while the status bar and the log capture it uses still exist.
    MenuBarSpacerManager manager{{statusBar, statusItemDefaults, defaults, "Vell"}};
};

// Loading.

struct StoredSpacersCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores, as GoogleTest requires.
    std::string name;
    std::string stored;
    std::vector<MenuBarSpacer> loaded;  // empty when the data does not read
    std::string error;                  // the description the ERROR line ends with, when it does not
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const StoredSpacersCase& row, std::ostream* out) { *out << row.name; }

class StoredSpacersTest : public MenuBarSpacerManagerTest,
                          public ::testing::WithParamInterface<StoredSpacersCase> {};

TEST_P(StoredSpacersTest, LoadingTakesTheStoredListOrLogsWhyItDoesNotReadAndLeavesBothAsTheyWere) {
    const StoredSpacersCase& example = GetParam();
    // Differs from what the rows load, so a list that was kept can be told from one that was
    // emptied or replaced. Its identifier also serves the check below that no item was made,
    // neither by setting the list nor by loading.
    const std::vector<MenuBarSpacer> earlier = {{uuid(kSecondId), 100, std::nullopt}};
    manager.spacers.set(earlier);
    defaults.set(kKey, PlistValue(plistDataOf(example.stored)));

    manager.loadSpacers();

    // The empty error marks a row that reads, not the loaded list: the Empty row reads well and
    // loads no spacers, while a failing row also has an empty list.
    if (example.error.empty()) {
        EXPECT_EQ(manager.spacers.get(), example.loaded);
        EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    } else {
        EXPECT_EQ(manager.spacers.get(), earlier) << "the list keeps its value";
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Error decoding spacers: " + example.error));
    }
    EXPECT_EQ(storedText(), example.stored) << "the stored data is left as it was";
    EXPECT_EQ(simulatedItem(uuid(kSecondId)), nullptr) << "loading does not sync";
}

// One stored spacer: its identifier, then the rest of its keys.
std::string stored(std::string_view id, std::string_view rest) {
    // The comma is written in any case, so `rest` needs at least one key or the result is not
    // valid JSON.
    return std::string(R"({"id":")") + std::string(id) + R"(",)" + std::string(rest) + "}";
}
std::string arrayOf(std::initializer_list<std::string> spacers) {
    std::string text = "[";
    // The text starts as "[", of size 1, so the first spacer gets no comma and the later ones do:
    // "a" and "b" give "[a,b]".
    for (const std::string& spacer : spacers) text += (text.size() > 1 ? "," : "") + spacer;
    return text + "]";
}
// The components are whole numbers here, while the manager itself writes 1.0. Loading has to take
// both as the same colour.
const std::string kRedColorField =
    std::string(R"("color":{"components":[1,0,0,1],"colorSpace":")") + kSRGBProfile + R"("})";
// A grey colour has two components, the level and the alpha, where an sRGB one has four.
const std::string kGrey =
    std::string(R"("color":{"components":[0.5,1],"colorSpace":")") + kDeviceGrayProfile + R"("})";

// Widths are brought into the range 8 to 300: 5 loads as 8, 1000.5 as 300, and 40.25 stays.
// Unknown keys such as "other" are ignored, and a null colour counts as none. A spacer that does
// not decode fails the whole list, even after a good one, as NotAnObject and NoWidthInTheSecond
// show. The error text names the first thing that went wrong, and the test compares it in full.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, StoredSpacersTest,
    ::testing::Values(
        StoredSpacersCase{"Empty", "[]", {}, ""},
        StoredSpacersCase{"WidthsClampedAndColours",
                          arrayOf({stored(kFirstId, R"("width":5,"other":1)"),
                                   stored(kSecondId, R"("width":1000.5,)" + kRedColorField)}),
                          {{uuid(kFirstId), 8, std::nullopt}, {uuid(kSecondId), 300, opaqueRed()}},
                          ""},
        StoredSpacersCase{"LowerCaseIdAndGreyColour",
                          arrayOf({stored("0f3b6c0e-1d2a-4c35-9c41-5b1e8e0d2f10", R"("width":40.25,)" + kGrey)}),
                          {{uuid(kFirstId), 40.25, ZelColor{CGColor{ColorSpace::deviceGray, {0.5, 1}}}}},
                          ""},
        StoredSpacersCase{"NullColour", arrayOf({stored(kFirstId, R"("width":40,"color":null)")}),
                          {{uuid(kFirstId), 40, std::nullopt}}, ""},
        StoredSpacersCase{"NotJSON", "[", {}, "the data is not valid JSON"},
        StoredSpacersCase{"NotAnArray", "{}", {}, "the data is not a JSON array"},
        StoredSpacersCase{"NotAnObject", arrayOf({stored(kFirstId, R"("width":40)"), "3"}), {},
                          "type mismatch: a spacer is not a JSON object"},
        StoredSpacersCase{"NoId", R"([{"width":40}])", {}, "key not found: id"},
        StoredSpacersCase{"IdNotAUUID", arrayOf({stored("spacer", R"("width":40)")}), {},
                          "type mismatch: id is not a UUID"},
        StoredSpacersCase{"NoWidthInTheSecond",
                          arrayOf({stored(kFirstId, R"("width":40)"), stored(kSecondId, R"("other":40)")}), {},
                          "key not found: width"},
        StoredSpacersCase{"WidthAsText", arrayOf({stored(kFirstId, R"("width":"40")")}), {},
                          "type mismatch: width is not a number"},
        StoredSpacersCase{"ColourWithoutSpace",
                          arrayOf({stored(kFirstId, R"("width":40,"color":{"components":[1]})")}), {},
                          "key not found: colorSpace"},
        StoredSpacersCase{"ColourOfAnUnknownProfile",
                          arrayOf({stored(kFirstId,
                                          R"("width":40,"color":{"components":[1,0,0,1],"colorSpace":"AAAA"})")}),
                          {}, "colorSpace: Invalid ICC profile data"},
        StoredSpacersCase{"ColourWithTooFewComponents",
                          arrayOf({stored(kFirstId, std::string(R"("width":40,"color":{"components":[1,0,0],)") +
                                                        R"("colorSpace":")" + kSRGBProfile + R"("})")}),
                          {}, "Invalid color space or components"}),
    [](const auto& info) { return info.param.name; });

// Clamped, a negative width made the narrowest spacer. (JSON has no NaN or infinity: its reader refuses a number
// past the largest double as it refuses any text that is not JSON.)
TEST_F(MenuBarSpacerManagerTest, ASpacerOfAWidthThatIsNoLengthIsRefusedAloneAndLoggedAndTheRestLoad) {
    // All three are valid JSON numbers and finite doubles, so decoding succeeds and the refusal
    // comes from the sign. A small positive width such as 5 is widened to 8 instead.
    for (const std::string width : {"-5", "-0.5", "-1.7e308"}) {
        SCOPED_TRACE(width);
        const std::string text = arrayOf({stored(kFirstId, R"("width":40)"), stored(kSecondId, R"("width":)" + width)});
        defaults.set(kKey, PlistValue(plistDataOf(text)));

        manager.loadSpacers();

        EXPECT_EQ(manager.spacers.get(), (std::vector<MenuBarSpacer>{{uuid(kFirstId), 40, std::nullopt}}));
        const auto logged = lines.sinceLastLook();
        // Asserted, not expected, because the next line indexes the first entry.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_THAT(logged[0], StartsWith("ERROR Refused a stored spacer: the spacer " + uuid(kSecondId).string() +
                                          " has a width that is no length"));
        EXPECT_EQ(storedText(), text) << "the stored data is left as it was";
    }
}

// A missing key is a normal first start, not an error: nothing is logged, and neither call writes
// an empty list under the key.
TEST_F(MenuBarSpacerManagerTest, NothingStoredLoadsNothingAndMakesNoItem) {
    manager.loadSpacers();
    manager.sync();
    EXPECT_THAT(manager.spacers.get(), IsEmpty());
    EXPECT_THAT(statusBar.made, IsEmpty());
    EXPECT_EQ(defaults.value(kKey), std::nullopt);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

// Creating.

TEST_F(MenuBarSpacerManagerTest, EachAddedSpacerGetsAnItemOfItsOwnNamedAndTitledByItsAutosaveNameWithATooltip) {
    manager.addSpacer();
    manager.addSpacer();
    // Titles wait for the button's window, so pending work gets its turn before windowTitle is
    // read.
    settle();

    const std::vector<UUID> spacers = ids();
    ASSERT_EQ(spacers.size(), 2u);
    EXPECT_NE(spacers[0], spacers[1]);
    EXPECT_EQ(manager.spacers.get()[0].width, 40);
    EXPECT_EQ(manager.spacers.get()[1].color, std::nullopt);
    // Pins the stored form: id before width, widths written with a decimal point, and no color key
    // at all for a spacer without a colour.
    EXPECT_EQ(storedText(), std::string(R"([{"id":")") + spacers[0].string() + R"(","width":40.0},{"id":")" +
                                spacers[1].string() + R"(","width":40.0}])");
    for (const UUID& id : spacers) {
        SCOPED_TRACE(id.string());
        const std::string name = "Vell.Spacer." + id.string();
        const sim::StatusItem* item = simulatedItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->length, 40);
        EXPECT_EQ(windowTitle(*item), name);
        EXPECT_EQ(item->button.toolTip, "Vell spacer");
        // Both flags are kept under the item's autosave name, and removing the spacer must clear
        // both again.
        EXPECT_EQ(statusItemDefaults.flag("Visible", name), true);
        EXPECT_EQ(statusItemDefaults.flag("VisibleCC", name), true);
        EXPECT_EQ(manager.applied.get().at(id), manager.spacers.get()[id == spacers[0] ? 0 : 1]);
    }
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Created spacer " + spacers[0].string() + ", width=40pt",
                                                   "INFO Created spacer " + spacers[1].string() + ", width=40pt"));
}

// The expected position is the visible control item's less 1, but not below 0: 12 gives 11, and
// 0.5 would give -0.5 and so gives 0. With no control item position it is 0, and a position
// already stored for the spacer wins over all of this.
TEST_F(MenuBarSpacerManagerTest, ANewSpacerStandsJustLeftOfTheVisibleControlItemUnlessItHasAPosition) {
    const struct {
        const char* name;
        std::optional<double> visibleControlItem;
        std::optional<double> storedForSpacer;
        double expected;
    } cases[] = {
        {"visible item at 12", 12, std::nullopt, 11},
        {"visible item at 0.5", 0.5, std::nullopt, 0},
        {"visible item at 0", 0, std::nullopt, 0},
        {"no visible item position", std::nullopt, std::nullopt, 0},
        {"the spacer's own position kept", 12, 77, 77},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A fresh identifier in each round keeps a position stored in an earlier round from
        // counting as the spacer's own.
        const UUID id = UUID::random();
        const std::string name = MenuBarSpacerManager::autosaveName(id);
        statusItemDefaults.setNumber(kPreferredPosition, "Vell.ControlItem.Visible", example.visibleControlItem);
        statusItemDefaults.setNumber(kPreferredPosition, name, example.storedForSpacer);
        manager.spacers.set({{id, 20, std::nullopt}});
        // Both positions have to be stored before this, since the sync makes the item and settles
        // its place. The two checks that follow tell a number merely written to the defaults from
        // one the item really took up.
        manager.sync();
        EXPECT_EQ(statusItemDefaults.number(kPreferredPosition, name), example.expected);
        EXPECT_EQ(simulatedItem(id)->storedPosition, example.expected) << "the item took its place from it";
        // Takes the item away, so the next round starts without a spacer.
        manager.spacers.set({});
        manager.sync();
    }
}

// Spacer and control items both have autosave names that begin with "Vell.", so that prefix alone
// cannot tell them apart; the item's tag has to.
TEST_F(MenuBarSpacerManagerTest, TheItemModelNamesTheSpacerItemSpacerAndKeepsItApartFromControlItems) {
    manager.addSpacer();
    const sim::StatusItem* made = simulatedItem(ids().front());
    ASSERT_NE(made, nullptr);
    const std::vector<WindowInfo> windows =
        reader.getMenuBarItemWindows(std::nullopt, MenuBarWindowListOption::itemsOnly);
    const auto record = std::ranges::find(windows, WindowID{made->window}, &WindowInfo::windowID);
    ASSERT_NE(record, windows.end());

    const MenuBarItem item = reader.resolved(*record, vellPid());
    EXPECT_EQ(item.displayName(platform.workspace()), "Spacer");
    EXPECT_FALSE(item.tag.isControlItem());
}

// Updating.

TEST_F(MenuBarSpacerManagerTest, AChangedSpacerIsRedrawnInItsOwnItemAndAnUnchangedOneIsLeftAlone) {
    manager.addSpacer();
    const UUID id = ids().front();
    WatchedStatusItem& item = *statusBar.made.front();
    const sim::StatusItem* simulated = simulatedItem(id);
    // A copy, because the same simulated item is redrawn later and a reference would show the new
    // picture on both sides of the comparison.
    const auto drawnAtFirst = simulated->button.image;
    // Making the item already sets its button, so redraws are counted from here. The length given
    // at creation is not counted as a change, hence the 0 below.
    const int buttons = item.buttonsSet;

    manager.sync();
    EXPECT_EQ(item.buttonsSet, buttons) << "nothing changed, nothing is drawn";
    EXPECT_EQ(item.lengthsSet, 0);

    // The limits hold for updates as they do for loading: 2 becomes 8 and 1000 becomes 300, and it
    // is the limited width that gets stored.
    manager.updateSpacerWidth(id, 2);
    EXPECT_EQ(simulatedItem(id)->length, 8);
    manager.updateSpacerWidth(id, 1000);
    EXPECT_EQ(simulatedItem(id)->length, 300);
    EXPECT_EQ(storedText(), std::string(R"([{"id":")") + id.string() + R"(","width":300.0}])");

    manager.updateSpacerColor(opaqueRed(), id);
    EXPECT_EQ(storedText(), std::string(R"([{"id":")") + id.string() + R"(","width":300.0,"color":{"components":)"
                                R"([1.0,0.0,0.0,1.0],"colorSpace":")" + kSRGBProfile + R"("}}])");
    EXPECT_EQ(statusBar.made.size(), 1u) << "no new item";
    EXPECT_EQ(simulatedItem(id), simulated);
    EXPECT_NE(simulatedItem(id)->button.image, drawnAtFirst);
    EXPECT_EQ(manager.applied.get().at(id).color, opaqueRed());
    // Two width changes and one colour change, each drawn once.
    EXPECT_EQ(item.buttonsSet, buttons + 3);

    const int redrawn = item.buttonsSet;
    manager.updateSpacerWidth(UUID::random(), 50);
    manager.updateSpacerColor(std::nullopt, UUID::random());
    EXPECT_EQ(item.buttonsSet, redrawn) << "an identifier no spacer has changes nothing";
    EXPECT_EQ(manager.spacers.get().front().width, 300);
}

// The picture: a colour fills the middle and leaves a one-point edge clear; no colour, or a clear one, draws
// nothing.
TEST_F(MenuBarSpacerManagerTest, TheButtonShowsTheColourInsetByAPointOrNothing) {
    const struct {
        const char* name;
        std::optional<ZelColor> color;
        // Alpha expected at the centre pixel. Red comes first, so the "none" row also proves that
        // an earlier colour is wiped out.
        std::uint8_t middleAlpha;
    } cases[] = {
        {"red", opaqueRed(), 255},
        {"none", std::nullopt, 0},
        {"fully transparent", ZelColor{CGColor{ColorSpace::sRGB, {1, 0, 0, 0}}}, 0},
    };
    manager.addSpacer();
    const UUID id = ids().front();
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        manager.updateSpacerColor(example.color, id);
        const auto& image = simulatedItem(id)->button.image;
        ASSERT_TRUE(image.has_value());
        // The spacer is 40 points wide and the picture has 2 pixels to a point, hence 80. A
        // one-point edge is therefore 2 pixels wide.
        ASSERT_EQ(image->width, 80);
        ASSERT_EQ(image->height, 32);
        // Four bytes to a pixel with alpha last, in rows of the 80 pixels asserted above. The
        // centre (40, 16) is pixel 16 * 80 + 40 = 1320, so its alpha is byte 5283.
        const auto alphaAt = [&](int x, int y) { return image->rgba[(static_cast<std::size_t>(y) * 80 + x) * 4 + 3]; };
        EXPECT_EQ(alphaAt(40, 16), example.middleAlpha);
        EXPECT_EQ(alphaAt(0, 16), 0) << "the edge stays clear";
        EXPECT_EQ(alphaAt(40, 0), 0);
        // The system draws a template image in its own tint and uses only its alpha, which would
        // lose the spacer's colour.
        EXPECT_FALSE(image->isTemplate);
    }
}

// Removing.

TEST_F(MenuBarSpacerManagerTest, RemovingTheLastSpacerRemovesItsItemItsStoredKeysAndTheList) {
    manager.addSpacer();
    manager.addSpacer();
    const UUID first = ids()[0];
    const UUID second = ids()[1];
    // Drops the two "Created" lines, so that the check below sees only what removal logs.
    lines.sinceLastLook();

    manager.removeSpacer(first);
    EXPECT_EQ(simulatedItem(first), nullptr);
    EXPECT_NE(simulatedItem(second), nullptr);
    EXPECT_EQ(storedText(), std::string(R"([{"id":")") + second.string() + R"(","width":40.0}])");

    manager.removeSpacer(second);
    EXPECT_EQ(simulatedItem(second), nullptr);
    EXPECT_EQ(defaults.value(kKey), std::nullopt) << "an empty list removes the key";
    EXPECT_TRUE(manager.applied.get().empty());
    // These keys are stored per autosave name, apart from the list, so emptying the list does not
    // show that they are gone.
    for (const UUID& id : {first, second}) {
        const std::string name = MenuBarSpacerManager::autosaveName(id);
        EXPECT_EQ(statusItemDefaults.number(kPreferredPosition, name), std::nullopt);
        EXPECT_EQ(statusItemDefaults.flag("Visible", name), std::nullopt);
        EXPECT_EQ(statusItemDefaults.flag("VisibleCC", name), std::nullopt);
    }
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("INFO Removed spacer " + first.string(), "INFO Removed spacer " + second.string()));

    manager.removeSpacer(first);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "an identifier no spacer has removes nothing";
}

// The list is set directly, without removeSpacer, so sync has to find the leftover item itself by
// comparing what it has applied with what is listed.
TEST_F(MenuBarSpacerManagerTest, SyncRemovesTheItemsOfSpacersNoLongerListed) {
    manager.spacers.set({{uuid(kFirstId), 40, std::nullopt}, {uuid(kSecondId), 40, std::nullopt}});
    manager.sync();
    manager.spacers.set({{uuid(kSecondId), 40, std::nullopt}});
    manager.sync();
    EXPECT_EQ(simulatedItem(uuid(kFirstId)), nullptr);
    EXPECT_NE(simulatedItem(uuid(kSecondId)), nullptr);
    EXPECT_EQ(manager.applied.get().size(), 1u);
}

// The window test.

TEST_F(MenuBarSpacerManagerTest, OnlyTheSpacersButtonWindowsAreSpacerWindows) {
    const sim::Pid clock = launchApplication("com.example.clock", "Clock");
    // A real status item of another application, so being a status item's window is not enough to
    // pass for a spacer's.
    const auto otherWindow = world.statusItem(world.createStatusItem(clock, {.autosaveName = "Clock"}))->window;
    EXPECT_FALSE(manager.isSpacerWindow(otherWindow)) << "no spacer, no spacer window";

    manager.addSpacer();
    manager.addSpacer();
    for (const UUID& id : ids()) EXPECT_TRUE(manager.isSpacerWindow(simulatedItem(id)->window));
    EXPECT_FALSE(manager.isSpacerWindow(otherWindow));
    EXPECT_FALSE(manager.isSpacerWindow(0));
}

// A button that has no window yet.

TEST_F(MenuBarSpacerManagerTest, AnItemWithoutAWindowIsLookedAtEveryHalfSecondUntilItHasOne) {
    // Has to be set before the spacer is added, as the first look comes with the new item. Three
    // looks fail, at 0, 0.5 and 1 s, and the fourth at 1.5 s succeeds, which is the time advanced
    // below.
    statusBar.windowlessLooks = 3;
    manager.addSpacer();
    const UUID id = ids().front();
    lines.sinceLastLook();
    time.advance(1500ms);
    settle();
    EXPECT_EQ(statusBar.made.front()->windowNumber(), simulatedItem(id)->window) << "the fourth look found it";
    // Well past the 10 s at which the manager gives up, to show that finding the window ended the
    // retries and no error follows.
    time.advance(20s);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(MenuBarSpacerManagerTest, AnItemThatNeverGetsAWindowIsGivenUpOnAfterTwentyRetries) {
    // A negative count means that the window never comes.
    statusBar.windowlessLooks = -1;
    manager.addSpacer();
    const UUID id = ids().front();
    lines.sinceLastLook();
    // Twenty retries half a second apart end at 10 s. Stopping one millisecond short and then
    // taking that last step pins the moment of the error.
    time.advance(10s - 1ms);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    time.advance(1ms);
    settle();
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Spacer " + id.string() + " never produced a button window; title not set"));
    EXPECT_NE(simulatedItem(id), nullptr) << "the item stays";
    // The spacer is unchanged and its item still exists, so this sync must neither start a new
    // round of looks nor log the error a second time.
    manager.sync();
    time.advance(20s);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "a later sync does not try again";
}

TEST_F(MenuBarSpacerManagerTest, LookingAgainEndsWithTheManager) {
    statusBar.windowlessLooks = -1;
    {
        // A second manager on the same status bar and log category. The fixture's own has no
        // spacers here, so an error line could come only from this one after its end.
        MenuBarSpacerManager shortLived{{statusBar, statusItemDefaults, defaults}};
        shortLived.addSpacer();
    }
    // Twice the time in which a living manager would have given up and logged its error.
    time.advance(20s);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(StartsWith("INFO Created spacer ")));
}

}  // namespace
}  // namespace vell
