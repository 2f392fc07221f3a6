/*
 * Exercises the vell-sim command line against real servers, comparing what commands do and print
 * with what another connection to the same server sees. Most of the checks pair two processes: the
 * tool as the person, and this test over a socket, either as an observer or as Vell. Announcements
 * arrive on a run loop that a test must turn, while the effects of posted events are awaited by
 * asking again. PNG snapshots are decoded to check single pixels, and the last tests start servers
 * that must refuse, or that serve a small scenario of their own.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Simulator/Link/SocketLink.h"
#include "Simulator/Protocol/Codec.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

namespace vell::sim::test {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;
using vell::test::runTool;
using vell::test::ToolResult;

// What both views of the menu bar have in common. The generated comparison includes the window
// number and the exact x, so two equal lists agree on identity, place and order.
struct LayoutLine {
    WindowNumber window;
    double x;
    std::string title;
    bool onScreen;
    bool operator==(const LayoutLine&) const = default;
};

// Reads the output of `layout`, of which the number, x, title and visibility are kept.
std::vector<LayoutLine> parseLayout(const std::string& text) {
    std::vector<LayoutLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = vell::test::tabSeparatedFields(line);
        EXPECT_EQ(fields.size(), 7u) << line;
        // A line of another shape has already failed the test; skipping it keeps the indexes below
        // in range.
        if (fields.size() != 7) continue;
        lines.push_back({static_cast<WindowNumber>(std::stoul(fields[0])), std::stod(fields[1]), fields[5], fields[6] == "on-screen"});
    }
    return lines;
}

// The status-item windows as the window server lists them to a process, left to right.
std::vector<LayoutLine> itemsSeenThrough(Link& link) {
    // Two steps, as an application would do it: first the window numbers, then a description of
    // them.
    const Reply list = link.call("windowServer.processMenuBarWindowList");
    const Reply descriptions = link.call("windowServer.windowDescriptions", {{"windows", list.result}});
    std::vector<LayoutLine> items;
    for (const json& description : descriptions.result) {
        // The list also holds windows that are no status items; those on layer 25 are kept.
        if (description.at("kCGWindowLayer") != 25) continue;
        // A description may lack a name or the on-screen flag, which then read as an empty title
        // and as off screen.
        items.push_back({description.at("kCGWindowNumber").get<WindowNumber>(),
                         description.at("kCGWindowBounds").at("X").get<double>(),
                         description.value("kCGWindowName", std::string()), description.value("kCGWindowIsOnscreen", false)});
    }
    // The comparison with `layout` depends on order, so the windows are sorted by their left edge
    // here.
    std::sort(items.begin(), items.end(), [](const LayoutLine& a, const LayoutLine& b) { return a.x < b.x; });
    return items;
}

// Answers a reference into `lines`. When that is a temporary, it lasts only to the end of the
// calling expression, so callers take a field at once or copy the line. A missing title throws,
// which tests also use to show that an item is gone.
const LayoutLine& lineTitled(const std::vector<LayoutLine>& lines, const std::string& title) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const LayoutLine& line) { return line.title == title; });
    if (found == lines.end()) throw std::runtime_error("no item " + title);
    return *found;
}

class VellSimToolTest : public ::testing::Test {
protected:
    SimulatorProcess simulator;
    // Joins without naming an identity and without an executor for pushes: it looks on and asks.
    // It comes after the simulator because it needs the socket.
    std::unique_ptr<SocketLink> link = SocketLink::connect(simulator.socket(), nullptr);

    // Starts the tool as a process of its own, so its answer comes over a different connection
    // than `link`.
    std::vector<LayoutLine> layoutFromOtherProcess() const {
        const ToolResult result = simulator.run({"layout"});
        EXPECT_EQ(result.status, 0) << result.err;
        return parseLayout(result.out);
    }

    // Asks until the world shows what the test waits for; every call gives the server a turn.
    template <typename Predicate>
    bool eventually(Predicate&& holds) {
        // There is no pause between attempts, so the predicate itself must make a call or run a
        // tool; one that merely looked at local state would use up its 200 attempts at once.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (holds()) return true;
        }
        return false;
    }
};

TEST_F(VellSimToolTest, TwoProcessesSeeTheSameMenuBar) {
    const auto seenHere = itemsSeenThrough(*link);
    const auto seenThere = layoutFromOtherProcess();
    // The default scenario has 25 items. The fixed count keeps two empty lists from passing as
    // equal.
    EXPECT_EQ(seenHere.size(), 25u);
    EXPECT_EQ(seenHere, seenThere);
}

TEST_F(VellSimToolTest, AMoveMadeByOneProcessIsSeenByTheOther) {
    const auto before = itemsSeenThrough(*link);
    const WindowNumber spotlight = lineTitled(before, "Spotlight").window;
    // Copied, because its x is needed for the drop: one point left of its left edge.
    const LayoutLine dropbox = lineTitled(before, "Dropbox");

    // The other process drags Spotlight to the left of Dropbox; the tool returns once it has let go.
    const ToolResult drag = simulator.run({"drag", std::to_string(spotlight), "--to", std::to_string(dropbox.x - 1)});
    ASSERT_EQ(drag.status, 0) << drag.err;
    const auto dropped = itemsSeenThrough(*link);
    // An item in the middle of a drag is reported at x -1, which would also count as left of the
    // other, so that value is ruled out first.
    const double droppedAt = lineTitled(dropped, "Spotlight").x;
    EXPECT_NE(droppedAt, -1) << "still lifted";
    ASSERT_LT(droppedAt, lineTitled(dropped, "Dropbox").x);

    // This process Command-drags it back, to the right of the battery, with synthetic events.
    const auto current = itemsSeenThrough(*link);
    // Read after the drop, which may have shifted the items in between.
    const LayoutLine battery = lineTitled(current, "Battery");
    const auto post = [&](EventType type, Point at, EventFlags flags) {
        Event event = Event::mouse(type, at, MouseButton::left);
        event.setFlags(flags);
        // Names the item's window in the event, in both the press and the release.
        event.setIntegerField(EventField::windowServerWindowNumber, spotlight);
        ASSERT_TRUE(link->call("events.post", {{"event", codec::encode(event)}, {"location", "session"}}).ok());
    };
    // Ten points into the item and ten down from the top, to land inside it and not on its edge.
    const Point press{lineTitled(current, "Spotlight").x + 10, 10};
    post(EventType::leftMouseDown, press, EventFlags::command);
    // The press has taken effect once the item reads x -1. Reading the battery sooner could give
    // its place from before the gap closed.
    ASSERT_TRUE(eventually([&] { return lineTitled(itemsSeenThrough(*link), "Spotlight").x == -1; }));
    const LayoutLine reflowedBattery = lineTitled(itemsSeenThrough(*link), "Battery");
    // Sixty points right of the battery's left edge, and without Command: the key matters for the
    // press that starts the drag.
    post(EventType::leftMouseUp, {reflowedBattery.x + 60, 10}, {});
    // Compared with the battery's place from before the lift; the test then checks their order in
    // a fresh layout.
    ASSERT_TRUE(eventually([&] { return lineTitled(itemsSeenThrough(*link), "Spotlight").x > battery.x; }));

    const auto there = layoutFromOtherProcess();
    EXPECT_GT(lineTitled(there, "Spotlight").x, lineTitled(there, "Battery").x);
    EXPECT_EQ(there, itemsSeenThrough(*link));
}

TEST_F(VellSimToolTest, StoredPositionsLiveInTheApplicationsDomainWhereTheDefaultsToolReadsThem) {
    // Reads the stored position through the defaults tool, pointed at the server's own
    // configuration folder, so the value is seen as another program would see it.
    const auto storedSpotlightPosition = [&] {
        return runTool("defaults",
                       {"read", "com.apple.Spotlight", "NSStatusItem Preferred Position Spotlight"},
                       {{"XDG_CONFIG_HOME", simulator.configHome().string()}});
    };
    // The value before the drag. The check after it waits for anything else, so this one must be
    // exact.
    ASSERT_EQ(storedSpotlightPosition().out, "10\n");
    const auto before = itemsSeenThrough(*link);
    const WindowNumber spotlight = lineTitled(before, "Spotlight").window;
    const LayoutLine dropbox = lineTitled(before, "Dropbox");

    ASSERT_EQ(simulator.run({"drag", std::to_string(spotlight), "--to", std::to_string(dropbox.x - 1)}).status, 0);

    // Waits for a change, not for a certain number, which would depend on the widths of the items
    // in between.
    EXPECT_TRUE(eventually([&] { return storedSpotlightPosition().out != "10\n"; }));
    // A missing key would also differ from "10", so the read has to succeed as well.
    EXPECT_EQ(storedSpotlightPosition().status, 0);
}

// Follows one connection from joining to closing: its application and its item exist while it is
// open and are gone afterwards.
TEST_F(VellSimToolTest, AProcessOfTheSystemLivesAsLongAsItsConnection) {
    auto vell = simulator.connectAsVell();
    const Reply created = vell->call("statusBar.createItem", {{"length", 30}});
    ASSERT_TRUE(created.ok()) << created.message;
    // The item is found by this name below, in the layout and in the window list.
    ASSERT_TRUE(vell->call("statusBar.setAutosaveName", {{"item", created.result.at("item")}, {"name", "Vell.ControlItem.Visible"}}).ok());

    const auto applications = link->call("workspace.runningApplications").result;
    EXPECT_TRUE(std::any_of(applications.begin(), applications.end(), [](const json& application) {
        // The process that joined is this test itself, so its own number is expected next to
        // Vell's identifier.
        return application.at("pid") == getpid() && application.at("bundleIdentifier") == "com.dravik.Vell";
    }));
    EXPECT_NO_THROW(lineTitled(layoutFromOtherProcess(), "Vell.ControlItem.Visible"));

    // Closing the connection is all it takes; neither the item nor the application is removed by a
    // call of its own. The server notices in its own time, hence the wait.
    vell.reset();
    EXPECT_TRUE(eventually([&] {
        const auto lines = itemsSeenThrough(*link);
        return std::none_of(lines.begin(), lines.end(), [](const LayoutLine& line) { return line.title == "Vell.ControlItem.Visible"; });
    }));
}

TEST_F(VellSimToolTest, ASnapshotIsAPngOfTheWholeMenuBar) {
    const auto file = simulator.directory() / "bar.png";
    const ToolResult result = simulator.run({"snapshot", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    spng_ctx* context = spng_ctx_new(0);
    // The decoder reads from `bytes` as it goes, so the vector has to live until the context is
    // freed. The header comes first, then the size that the pixel buffer needs.
    spng_set_png_buffer(context, bytes.data(), bytes.size());
    spng_ihdr header{};
    ASSERT_EQ(spng_get_ihdr(context, &header), 0);
    std::size_t size = 0;
    spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> pixels(size);
    EXPECT_EQ(spng_decode_image(context, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(context);
    // Two pixels to the point: 1512 by 37 points become 3024 by 74 pixels.
    EXPECT_EQ(header.width, 1512u * 2);
    EXPECT_EQ(header.height, 37u * 2);
    // Row 10, in the middle of the bar: (10 * 3024 + 1512) * 4 = 127008, the red byte of a pixel
    // inside the notch.
    const std::size_t notchPixel = (10u * header.width + 756u * 2) * 4;
    EXPECT_EQ(pixels[notchPixel], 0) << "the notch is drawn";
}

// The PNG's pixels, rows top first, four bytes each.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<std::uint8_t, 4> at(std::uint32_t x, std::uint32_t y) const {
        // Widened before multiplying, so that the offset is not computed in 32 bits. At (650, 850)
        // in a picture 3024 wide it is (850 * 3024 + 650) * 4 = 10284200. Both coordinates must
        // lie inside the picture.
        const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
    }
};

// Decodes a whole file to RGBA. One without a readable header gives a width and height of 0 and no
// pixels, which the size checks of the tests catch.
DecodedPng decodePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, bytes.data(), bytes.size());
    spng_ihdr header{};
    DecodedPng decoded;
    if (spng_get_ihdr(context, &header) == 0) {
        std::size_t size = 0;
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
        decoded = {header.width, header.height, std::vector<std::uint8_t>(size)};
        EXPECT_EQ(spng_decode_image(context, decoded.rgba.data(), size, SPNG_FMT_RGBA8, 0), 0);
    }
    spng_ctx_free(context);
    return decoded;
}

// Vell's own window on the MacBook, 100 by 50 points at (300, 400), which it drew all red.
class VellSimWindowsTest : public VellSimToolTest {
protected:
    // Runs after the members are initialized, so the connection is ready. It uses EXPECT because
    // the ASSERT macros return from their function, which a constructor does not allow.
    VellSimWindowsTest() {
        const Reply opened = vell->call("windowServer.orderInWindow",
                                        {{"title", "Settings"}, {"bounds", {300, 400, 100, 50}}, {"level", 0}, {"ignoresMouseEvents", false}});
        EXPECT_TRUE(opened.ok()) << opened.message;
        window = opened.result.get<WindowNumber>();
        std::vector<std::uint8_t> red;
        // The image has two pixels to the point: 200 by 100 for the window's 100 by 50, or 80000
        // bytes.
        for (int pixel = 0; pixel < 200 * 100; ++pixel) red.insert(red.end(), {200, 30, 40, 255});
        const Reply drawn = vell->call("windowServer.setWindowImage",
                                       {{"window", window}, {"image", codec::encode(ItemImage{200, 100, 2, red})}});
        EXPECT_TRUE(drawn.ok()) << drawn.message;
    }
    // Must outlive the connection that delivers to it, so it is declared first. Tests that await
    // no push leave it idle.
    RunLoop pushes;
    std::unique_ptr<SocketLink> vell = simulator.connectAsVell(&pushes);
    WindowNumber window = 0;
};

TEST_F(VellSimWindowsTest, EveryWindowIsListedFrontToBackWithItsOwnerFrameLevelAndImage) {
    const ToolResult listed = simulator.run({"windows"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(listed.out);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = vell::test::tabSeparatedFields(line);
        // A wrong count fails here with the line itself; `at` below then throws instead of reading
        // past a short line.
        EXPECT_EQ(fields.size(), 14u) << line;
        lines.push_back(fields);
    }
    // Answers a copy of the first line with that title, or an empty list, which then fails the
    // comparison with a readable message.
    const auto titled = [&](const std::string& title) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& fields) { return fields.at(3) == title; });
        return found == lines.end() ? std::vector<std::string>{} : *found;
    };
    // Dumped as JSON text, the form in which it is compared with the column.
    const std::string activeSpace = link->call("windowServer.activeSpace").result.dump();
    // The columns are number, process, owner, title, the four of the frame, level, visibility,
    // image, alpha, Space and key state.
    EXPECT_THAT(titled("Settings"),
                ::testing::ElementsAre(std::to_string(window), std::to_string(getpid()), "com.dravik.Vell", "Settings",
                                       "300", "400", "100", "50", "0", "on-screen", "image", "1", activeSpace, "-"));
    // The menu bar's window belongs to no application with an identifier, so a dash stands for its
    // owner. It covers the width of the display at level 24, and nobody supplied an image.
    EXPECT_THAT(titled("Menubar"), ::testing::ElementsAre(::testing::_, ::testing::_, "-", "Menubar", "0", "0", "1512", "37",
                                                          "24", "on-screen", "no-image", "1", ::testing::_, "-"));

    ASSERT_TRUE(vell->call("windowServer.setWindowAlpha", {{"window", window}, {"alpha", 0.25}}).ok());
    EXPECT_THAT(simulator.run({"windows"}).out, ::testing::HasSubstr("\timage\t0.25\t" + activeSpace + "\t-\n"));
    // The window turns from "-" to "key" after both steps: Vell is made active, then the window is
    // made key.
    ASSERT_TRUE(vell->call("workspace.activateSelf").ok());
    ASSERT_TRUE(vell->call("windowServer.makeKeyWindow", {{"window", window}}).ok());
    EXPECT_THAT(simulator.run({"windows"}).out, ::testing::HasSubstr("\timage\t0.25\t" + activeSpace + "\tkey\n"));
    // No window was opened or closed since the first listing, so its length can still be compared
    // with the server's count.
    EXPECT_EQ(lines.size(), link->call("windowServer.windowCount").result.get<std::size_t>());
}

TEST_F(VellSimWindowsTest, AWholeSnapshotIsAPngOfTheDisplayWithEveryWindowAsItsOwnerDrewIt) {
    const auto file = simulator.directory() / "screen.png";
    const ToolResult result = simulator.run({"snapshot", "--whole", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const DecodedPng screen = decodePng(file);
    EXPECT_EQ(screen.width, 1512u * 2);
    // 982 points give 1964 rows, far beyond the 74 of the menu bar alone.
    EXPECT_EQ(screen.height, 982u * 2) << "every band of rows";
    // Pixel (650, 850) is point (325, 425), inside the window that spans 300 to 400 and 400 to
    // 450.
    EXPECT_EQ(screen.at(650, 850), (std::array<std::uint8_t, 4>{200, 30, 40, 255})) << "Vell's window";
    EXPECT_EQ(screen.at(756 * 2, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << "the notch of the menu bar";
    // The last pixel of the picture, in the corner that none of the test's windows cover. Reading
    // it also shows that the final row arrived.
    EXPECT_EQ(screen.at(1512 * 2 - 1, 982 * 2 - 1), (std::array<std::uint8_t, 4>{46, 92, 150, 255})) << "the desktop";
}

// The person picks another desktop picture: the whole snapshot shows it behind the windows from then on.
TEST_F(VellSimWindowsTest, ThePersonsNewDesktopColourShowsBehindTheWindows) {
    ASSERT_EQ(simulator.run({"wallpaper", "1", "#102030"}).status, 0);
    const auto file = simulator.directory() / "screen.png";
    ASSERT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
    const DecodedPng screen = decodePng(file);
    // The colour's pairs are hexadecimal: 10, 20 and 30 are 16, 32 and 48.
    EXPECT_EQ(screen.at(1512 * 2 - 1, 982 * 2 - 1), (std::array<std::uint8_t, 4>{16, 32, 48, 255}));
    EXPECT_EQ(screen.at(650, 850), (std::array<std::uint8_t, 4>{200, 30, 40, 255})) << "Vell's window over it";
    // Refused are a display that does not exist, a colour by name, and one with four digits
    // instead of six.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"wallpaper", "9", "#102030"}, {"wallpaper", "1", "blue"}, {"wallpaper", "1", "#1020"}}) {
        EXPECT_NE(simulator.run(refused).status, 0) << refused.at(1) << " " << refused.at(2);
    }
}

// Another application's window opened from the command line stands where it was asked, listed with its number, and
// shows the pale panel over the desktop; an application that is not running has none.
TEST_F(VellSimWindowsTest, AnApplicationsWindowOpenedFromTheCommandLineIsListedWhereItWasAsked) {
    const ToolResult opened =
        simulator.run({"open-window", "com.apple.finder", "250", "380", "300", "120", "--title", "Behind"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    // The first line of the output is the window's number, without its newline.
    const std::string number = opened.out.substr(0, opened.out.find('\n'));
    const std::string listing = simulator.run({"windows"}).out;
    const std::size_t line = listing.find(number + "\t");
    ASSERT_NE(line, std::string::npos) << listing;
    const std::vector<std::string> fields =
        vell::test::tabSeparatedFields(listing.substr(line, listing.find('\n', line) - line));
    // Compares the nine fields from the owner to the image state. The number was used to find the
    // line, and the process number is the server's choice.
    EXPECT_THAT(std::vector<std::string>(fields.begin() + 2, fields.begin() + 11),
                ::testing::ElementsAre("com.apple.finder", "Behind", "250", "380", "300", "120", "0", "on-screen",
                                       "no-image"));
    const auto file = simulator.directory() / "screen.png";
    ASSERT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
    const DecodedPng screen = decodePng(file);
    // Pixel (520, 960) is point (260, 480): inside the new window, which spans 250 to 550 and 380
    // to 500, but left of Vell's at 300. It is compared with the desktop in the corner, so the
    // test does not fix the panel's shade.
    EXPECT_NE(screen.at(520, 960), screen.at(1512 * 2 - 1, 982 * 2 - 1)) << "the pale panel over the desktop";
    EXPECT_NE(simulator.run({"open-window", "com.example.gone", "0", "0", "10", "10"}).status, 0);
}

TEST_F(VellSimWindowsTest, TypedTextAndKeysReachTheActiveApplicationWithWhatTheyType) {
    std::string typed;
    // Counts key presses alone; the matching releases arrive as window events too and would add
    // their text again.
    const auto handler = vell->addPushHandler("windowEvent", [&](const json& push) {
        const WindowEvent event = codec::decodeWindowEvent(push);
        if (event.event.type() == EventType::keyDown) typed += event.event.unicodeString();
    });
    // Typing goes to the active application, so Vell has to become active before the first key.
    ASSERT_TRUE(vell->call("workspace.activateSelf").ok());
    ASSERT_EQ(simulator.run({"type", "Hi!"}).status, 0);
    // Key 0 with Shift types a capital A, the fourth character after "Hi!".
    ASSERT_EQ(simulator.run({"key", "0", "--modifiers", "shift"}).status, 0);
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return typed.size() == 4; }));
    EXPECT_EQ(typed, "Hi!A");
    vell->removePushHandler(handler);
}

TEST_F(VellSimWindowsTest, TypedTextReachesVellsKeyPanelWhileAnotherApplicationIsActiveAndARetitledWindowIsListedAnew) {
    // Prevents activation, so it can take keys without bringing its application to the front.
    const Reply opened = vell->call("windowServer.orderInWindow", {{"title", "Search"},
                                                                   {"bounds", {300, 500, 200, 40}},
                                                                   {"level", 0},
                                                                   {"ignoresMouseEvents", false},
                                                                   {"preventsActivation", true}});
    ASSERT_TRUE(opened.ok()) << opened.message;
    const auto panel = opened.result.get<WindowNumber>();
    std::vector<WindowNumber> typedTo;
    const auto handler = vell->addPushHandler("windowEvent", [&](const json& push) {
        const WindowEvent event = codec::decodeWindowEvent(push);
        // Records the window each press was sent to. Counting characters would not show whether
        // the keys went to the panel or to the other window of the same application.
        if (event.event.type() == EventType::keyDown) typedTo.push_back(event.window);
    });
    // The order matters: the other application becomes active first, then Vell's panel is made
    // key, and typing must follow the panel.
    ASSERT_EQ(simulator.run({"activate", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(vell->call("windowServer.makeKeyWindow", {{"window", panel}}).ok());
    ASSERT_EQ(simulator.run({"type", "ok"}).status, 0);
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return typedTo.size() == 2; }));
    EXPECT_THAT(typedTo, ::testing::ElementsAre(panel, panel));
    vell->removePushHandler(handler);

    ASSERT_TRUE(vell->call("windowServer.setWindowTitle", {{"window", window}, {"title", "General"}}).ok());
    const ToolResult listed = simulator.run({"windows"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The number is that of the fixture's window, so the title changed in place and no second
    // window was made.
    EXPECT_THAT(listed.out, ::testing::HasSubstr(std::to_string(window) + "\t" + std::to_string(getpid()) +
                                                 "\tcom.dravik.Vell\tGeneral\t"));
}

TEST_F(VellSimWindowsTest, MissionControlShowsEveryWindowThatGoesWithTheSpacesSmallerAndElsewhereUntilItIsOff) {
    // The windows differ in their collection behaviour alone, so a difference in how they are
    // shown comes from that.
    const auto orderIn = [&](std::uint64_t collectionBehavior) {
        const Reply opened = vell->call("windowServer.orderInWindow", {{"title", "Panel"},
                                                                       {"bounds", {600, 300, 40, 20}},
                                                                       {"level", 0},
                                                                       {"ignoresMouseEvents", true},
                                                                       {"collectionBehavior", collectionBehavior}});
        EXPECT_TRUE(opened.ok()) << opened.message;
        return opened.result.get<WindowNumber>();
    };
    const WindowNumber probe = orderIn(collectionBehaviors::fullScreenAuxiliary | collectionBehaviors::ignoresCycle);
    const WindowNumber stationary = orderIn(collectionBehaviors::stationary);
    const WindowNumber everywhere = orderIn(collectionBehaviors::canJoinAllSpaces | collectionBehaviors::ignoresCycle);
    // Asks for the frame in two ways and checks that they agree, so each use below covers both
    // calls.
    const auto shownAt = [&](WindowNumber number) {
        const Reply rect = vell->call("windowServer.screenRectForWindow", {{"window", number}});
        const Reply described = vell->call("windowServer.windowDescriptions", {{"windows", {number}}});
        const json& bounds = described.result.at(0).at("kCGWindowBounds");
        EXPECT_EQ(codec::decodeRect(rect.result), makeRect(bounds.at("X").get<double>(), bounds.at("Y").get<double>(),
                                                           bounds.at("Width").get<double>(),
                                                           bounds.at("Height").get<double>()))
            << "the description shows the window where the window server does";
        return codec::decodeRect(rect.result);
    };
    const json mainDisplay = vell->call("windowServer.mainDisplay").result;
    const Rect display = codec::decodeRect(vell->call("windowServer.displayBounds", {{"display", mainDisplay}}).result);

    ASSERT_EQ(simulator.run({"mission-control", "on"}).status, 0);
    // The window is halved, its corner moved halfway to the far corner of the display. At 1512 by
    // 982 points that is (300 + 1512) / 2 = 906 and (400 + 982) / 2 = 691, with a size of 50 by
    // 25.
    EXPECT_EQ(shownAt(window), makeRect((300 + display.maxX()) / 2, (400 + display.maxY()) / 2, 50, 25));
    EXPECT_EQ(shownAt(probe), makeRect((600 + display.maxX()) / 2, (300 + display.maxY()) / 2, 20, 10));
    // Stationary windows and those that join all Spaces keep their frame, while the probe, which
    // has neither behaviour, moves like an ordinary window.
    EXPECT_EQ(shownAt(stationary), makeRect(600, 300, 40, 20));
    EXPECT_EQ(shownAt(everywhere), makeRect(600, 300, 40, 20));
    ASSERT_EQ(simulator.run({"mission-control", "off"}).status, 0);
    // The frames from before come back exactly, so Mission Control changes how windows are shown
    // and not where they are stored.
    EXPECT_EQ(shownAt(window), makeRect(300, 400, 100, 50));
    EXPECT_EQ(shownAt(probe), makeRect(600, 300, 40, 20));
    EXPECT_EQ(simulator.run({"mission-control", "maybe"}).status, 1);
}

TEST_F(VellSimToolTest, ChangesMadeFromTheCommandLineShowInTheLayout) {
    const ToolResult launched = simulator.run({"launch", "com.example.widget", "--name", "Widget", "--policy", "accessory"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    const ToolResult added = simulator.run({"add-item", "com.example.widget", "widget.status", "--title", "42", "--position", "5"});
    ASSERT_EQ(added.status, 0) << added.err;
    // The first line of the answer is the window's number, which the later commands take as their
    // argument.
    const std::string window = added.out.substr(0, added.out.find('\n'));
    EXPECT_EQ(lineTitled(layoutFromOtherProcess(), "widget.status").window, std::stoul(window));

    // The pixels of the menu bar as the server draws them, fetched without a file.
    const auto image = [&] { return link->call("control.snapshot").result.at("rgba").get_binary(); };
    const auto before = image();
    ASSERT_EQ(simulator.run({"set-image", window, "Z"}).status, 0);
    // Only a difference is expected, so the test does not depend on how the letter is drawn.
    EXPECT_NE(image(), before);

    ASSERT_EQ(simulator.run({"attach-display", "1920", "1080", "--name", "Studio Display"}).status, 0);
    EXPECT_EQ(link->call("windowServer.activeDisplays").result.size(), 2u);
    // The attached display received number 2, next to the built-in one.
    ASSERT_EQ(simulator.run({"detach-display", "2"}).status, 0);
    EXPECT_EQ(link->call("windowServer.activeDisplays").result.size(), 1u);

    ASSERT_EQ(simulator.run({"remove-item", window}).status, 0);
    // Looking up the missing title throws, and that is the expected result here.
    EXPECT_THROW(lineTitled(layoutFromOtherProcess(), "widget.status"), std::runtime_error);
    // A second item shows the other way to vanish: with its application, not by a command of its
    // own.
    ASSERT_EQ(simulator.run({"add-item", "com.example.widget", "again"}).status, 0);
    ASSERT_EQ(simulator.run({"quit", "com.example.widget"}).status, 0);
    EXPECT_THROW(lineTitled(layoutFromOtherProcess(), "again"), std::runtime_error);
}

TEST_F(VellSimToolTest, MemoryPressureIsAnnouncedToTheConnectedProcesses) {
    RunLoop pushes;
    std::vector<std::string> levels;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    // The handler is in place before the subscription, and both before the commands, so no
    // announcement can slip by.
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        if (push.at("name") == "memoryPressure") levels.push_back(push.at("info").at("level").get<std::string>());
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());

    ASSERT_EQ(simulator.run({"memory-pressure", "warning"}).status, 0);
    ASSERT_EQ(simulator.run({"memory-pressure", "critical"}).status, 0);

    // The pushes wait until this loop is turned, so the check waits for the count first and then
    // compares the order.
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return levels.size() == 2; }));
    EXPECT_THAT(levels, ::testing::ElementsAre("warning", "critical"));
    listener->removePushHandler(handler);
}

TEST_F(VellSimToolTest, ADistributedNotificationReachesEveryListeningProcessAndIsListedInOrder) {
    RunLoop pushes;
    std::vector<json> heard;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        if (push.at("name") == "distributedNotification") heard.push_back(push.at("info"));
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());
    // The sender has a connection of its own, so the notification has to pass through the server
    // to be heard.
    const auto vell = simulator.connectAsVell(&pushes);
    EXPECT_EQ(simulator.run({"distributed-notifications"}).out, "");

    ASSERT_TRUE(vell->call("distributedNotifications.post", {{"name", "com.example.first"}, {"userInfo", {{"json", "{}"}}}}).ok());
    ASSERT_TRUE(vell->call("distributedNotifications.post", {{"name", "com.example.second"}, {"userInfo", json::object()}}).ok());
    // Information that is no object is refused. The notice must then appear neither among those
    // heard nor in the listing below.
    EXPECT_FALSE(vell->call("distributedNotifications.post", {{"name", "com.example.bad"}, {"userInfo", 3}}).ok());

    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.at(0).at("userInfo"), (json{{"json", "{}"}}));
    // The information is printed as JSON, so the quotes inside its string are escaped. The lines
    // stand in the order of posting.
    EXPECT_EQ(simulator.run({"distributed-notifications"}).out,
              "com.example.first\t{\"json\":\"{}\"}\ncom.example.second\t{}\n");
    listener->removePushHandler(handler);
}

TEST_F(VellSimToolTest, TheURLsProcessesOpenAreListedWithTheApplicationRegisteringTheirScheme) {
    ProcessIdentity identity = ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory);
    // Registered as the connection is made: the server learns the schemes together with the
    // identity.
    identity.urlSchemes = {"vell"};
    const auto vell = SocketLink::connect(simulator.socket(), nullptr, identity);
    ASSERT_TRUE(vell->call("workspace.openURL", {{"url", "VELL://reply?x=1"}}).ok());
    ASSERT_TRUE(vell->call("workspace.openURL", {{"url", "https://example.com/notes"}}).ok());
    // The scheme matches regardless of case, yet the address is listed as it was given. A dash
    // means that no running application registered the scheme.
    EXPECT_EQ(simulator.run({"opened-urls"}).out, "VELL://reply?x=1\tcom.dravik.Vell\nhttps://example.com/notes\t-\n");
}

TEST_F(VellSimToolTest, ThePersonsAccessibilityDisplayOptionsAreTurnedOnAndOffForTheConnectedProcesses) {
    const struct {
        const char* command;
        const char* option;
    } options[] = {{"reduce-motion", "reduceMotion"}, {"reduce-transparency", "reduceTransparency"}};
    for (const auto& [command, option] : options) {
        // Each option gets its own loop, list and connection, so the second round starts with
        // nothing heard from the first.
        RunLoop pushes;
        std::vector<bool> heard;
        const auto listener = SocketLink::connect(simulator.socket(), &pushes);
        // Captured by a copy of its own name, which makes it an ordinary variable of the lambda
        // instead of a structured binding.
        const auto handler = listener->addPushHandler("notification", [&, option = option](const json& push) {
            if (push.at("name") == "accessibilityDisplayOptionsDidChange") {
                heard.push_back(push.at("info").at(option).get<bool>());
            }
        });
        ASSERT_TRUE(listener->call("notifications.subscribe").ok());

        ASSERT_EQ(simulator.run({command, "on"}).status, 0);
        EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 1; })) << command;
        // The announcement and the answer to a direct question must agree; an application may rely
        // on either.
        EXPECT_EQ(listener->call("host.info").result.at(option), true) << command;
        ASSERT_EQ(simulator.run({command, "off"}).status, 0);
        EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 2; })) << command;
        // One announcement for each change, with the new value in it.
        EXPECT_THAT(heard, ::testing::ElementsAre(true, false)) << command;
        listener->removePushHandler(handler);
    }
}

// What `system` tells of the conditions the Mac answers when asked, as long as nobody changes them.
constexpr char kUntouchedPolledConditions[] =
    "audioOutput\t\"MacBook Pro Speakers\"\nmicrophoneInUse\tfalse\ncameraInUse\tfalse\nvpnInterface\tnull\n"
    "wifi\t{\"ssid\":null}\nbluetoothDevices\t[]\nlocation\t{\"latitude\":37.3349,\"longitude\":-122.009}\n"
    "authorizations\t[]\n";

TEST_F(VellSimToolTest, ThePowerTheEnergyModeAndTheHeatChangeAsToldAndTheSystemCommandTellsEachCondition) {
    RunLoop pushes;
    std::vector<std::string> heard;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        const std::string name = push.at("name").get<std::string>();
        // Several kinds of announcement are kept in one list, because their order across kinds is
        // part of what is tested.
        if (name == "powerSourcesDidChange" || name.starts_with("NSProcessInfo") || name == "storeKeysDidChange") {
            heard.push_back(name);
        }
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());
    const auto systemLines = [&] {
        const ToolResult result = simulator.run({"system"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    };
    // The complete output is compared, so a condition added to `system` has to be added here too.
    EXPECT_EQ(systemLines(),
              "powerSources\t[{\"Current Capacity\":87,\"Is Charging\":false,\"Max Capacity\":100,"
              "\"Power Source State\":\"Battery Power\",\"Type\":\"InternalBattery\"}]\n"
              "lowPowerMode\tfalse\nhighPowerMode\tfalse\nthermalState\t\"nominal\"\n"
              "networkOnline\ttrue\n"
              "volumes\t[{\"ejectable\":false,\"hidden\":false,\"internal\":true,\"local\":true,\"mountPoint\":\"/\",\"name\":\"Macintosh HD\",\"removable\":false,\"uuid\":\"7B3F2C1A-5D4E-4F60-8A9B-0C1D2E3F4A5B\"}]\n"
              + std::string(kUntouchedPolledConditions))
        << "the built-in MacBook on its battery, with its start-up disk";

    ASSERT_EQ(simulator.run({"power", "ac", "--percent", "40", "--charging", "yes"}).status, 0);
    ASSERT_EQ(simulator.run({"energy-mode", "high"}).status, 0);
    // Switching straight from high to low checks that the modes exclude each other: afterwards low
    // reads true and high false.
    ASSERT_EQ(simulator.run({"energy-mode", "low"}).status, 0);
    ASSERT_EQ(simulator.run({"thermal", "serious"}).status, 0);
    EXPECT_EQ(systemLines(),
              "powerSources\t[{\"Current Capacity\":40,\"Is Charging\":true,\"Max Capacity\":100,"
              "\"Power Source State\":\"AC Power\",\"Type\":\"InternalBattery\"}]\n"
              "lowPowerMode\ttrue\nhighPowerMode\tfalse\nthermalState\t\"serious\"\n"
              "networkOnline\ttrue\n"
              "volumes\t[{\"ejectable\":false,\"hidden\":false,\"internal\":true,\"local\":true,\"mountPoint\":\"/\",\"name\":\"Macintosh HD\",\"removable\":false,\"uuid\":\"7B3F2C1A-5D4E-4F60-8A9B-0C1D2E3F4A5B\"}]\n"
              + std::string(kUntouchedPolledConditions));
    // A Mac without a battery has an empty list of power sources, not an entry with empty values.
    ASSERT_EQ(simulator.run({"power", "none"}).status, 0);
    EXPECT_THAT(systemLines(), ::testing::StartsWith("powerSources\t[]\n"));

    // Seven in all: one for the power, one for high mode, three for low mode, one for the heat and
    // one for the power sources going away.
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 7; }));
    EXPECT_THAT(heard, ::testing::ElementsAre("powerSourcesDidChange", "storeKeysDidChange",
                                              "NSProcessInfoPowerStateDidChangeNotification", "storeKeysDidChange",
                                              "storeKeysDidChange", "NSProcessInfoThermalStateDidChangeNotification",
                                              "powerSourcesDidChange"))
        << "high, then low: Low Power Mode on and High Power Mode off, the settings changing with each";
    listener->removePushHandler(handler);
}

TEST_F(VellSimToolTest, ThePersonBringsAnApplicationToTheFrontByProcessOrBundleIdentifier) {
    RunLoop pushes;
    std::vector<std::pair<std::string, Pid>> announced;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        const std::string name = push.at("name").get<std::string>();
        if (name == "didActivateApplication" || name == "didDeactivateApplication") {
            announced.emplace_back(name, push.at("info").at("pid").get<Pid>());
        }
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());
    const auto frontmost = [&] { return link->call("workspace.frontmost").result.get<Pid>(); };
    // The application in front at the start, which the test returns to at the end.
    const Pid finder = frontmost();
    const ToolResult launched = simulator.run({"launch", "com.example.widget"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    // Reads the number at the start of the output and stops at the newline.
    const Pid widget = std::stoi(launched.out);

    const ToolResult byName = simulator.run({"activate", "com.example.widget"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(frontmost(), widget);
    // Succeeds but changes nothing, so it must add no announcement. An extra pair would spoil the
    // comparison with the four expected.
    ASSERT_EQ(simulator.run({"activate", std::to_string(widget)}).status, 0) << "already frontmost";
    ASSERT_EQ(simulator.run({"activate", std::to_string(finder)}).status, 0);
    EXPECT_EQ(frontmost(), finder);

    // The application that loses the front is told of first, then the one that gains it.
    const std::vector<std::pair<std::string, Pid>> expected = {
        {"didDeactivateApplication", finder}, {"didActivateApplication", widget},
        {"didDeactivateApplication", widget}, {"didActivateApplication", finder}};
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return announced.size() == expected.size(); }));
    EXPECT_EQ(announced, expected);
    listener->removePushHandler(handler);
}

TEST_F(VellSimToolTest, TheDeliveredNotificationsAreListedOldestFirstWithTheirReplacements) {
    RunLoop pushes;
    const auto application = simulator.connectAsVell(&pushes);
    const auto add = [&](const char* identifier, const char* title, const char* body) {
        ASSERT_TRUE(application->call("userNotifications.add", {{"identifier", identifier}, {"title", title},
                                                                {"body", body}, {"userInfo", json::object()}}).ok());
    };
    EXPECT_EQ(simulator.run({"notifications"}).out, "");
    add("Feedback", "Zen mode is on", "");
    add("Report", "Couldn't move", "Try again");
    // The same identifier as the first one. The older entry is replaced, and the new one takes its
    // place at the end of the list.
    add("Feedback", "Zen mode is off", "");
    const ToolResult listed = simulator.run({"notifications"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // An empty body still has its field, hence the tab before the last newline.
    EXPECT_EQ(listed.out, "Report\tCouldn't move\tTry again\nFeedback\tZen mode is off\t\n");
}

TEST_F(VellSimToolTest, ANotificationClickedOrDismissedReachesItsApplicationAndLeavesTheCenter) {
    RunLoop pushes;
    std::vector<json> responses;
    const auto vell = simulator.connectAsVell(&pushes);
    const auto handler = vell->addPushHandler("notificationResponse", [&](const json& push) { responses.push_back(push); });
    // Both notifications are added while the handler is in place. The user information differs, so
    // the response shows whether it came back with the right one.
    const auto add = [&](const std::string& identifier, json userInfo) {
        ASSERT_TRUE(vell->call("userNotifications.add",
                               {{"identifier", identifier}, {"title", "t"}, {"body", "b"}, {"userInfo", userInfo}})
                        .ok());
    };
    add("MoveFailed", {{"reportPath", "/tmp/report.txt"}});
    add("UpdateCheck", json::object());

    const ToolResult dismissed = simulator.run({"notification-click", "MoveFailed", "--action", "dismiss"});
    ASSERT_EQ(dismissed.status, 0) << dismissed.err;
    ASSERT_EQ(simulator.run({"notification-click", "UpdateCheck"}).status, 0);

    ASSERT_TRUE(vell::test::runUntil(pushes, [&] { return responses.size() == 2; }));
    // The whole message is compared, including the user information given when the notification
    // was added.
    EXPECT_EQ(responses[0], json({{"push", "notificationResponse"}, {"identifier", "MoveFailed"}, {"action", "dismiss"},
                                  {"userInfo", {{"reportPath", "/tmp/report.txt"}}}}));
    EXPECT_EQ(responses[1].at("identifier"), "UpdateCheck");
    // A click without an action counts as "default", unlike the dismissal above.
    EXPECT_EQ(responses[1].at("action"), "default");
    EXPECT_EQ(vell->call("userNotifications.delivered").result, json::array()) << "answered ones leave the center";

    const std::vector<std::vector<std::string>> refused = {
        {"notification-click", "UpdateCheck"}, {"notification-click", "Other"},
        {"notification-click", "MoveFailed", "--action", "open"}, {"notification-click"}};
    // Added again so that the unknown action "open" is the one thing wrong with its case.
    // "UpdateCheck" stays away, having been answered already.
    add("MoveFailed", json::object());
    for (const auto& arguments : refused) {
        const ToolResult result = simulator.run(arguments);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_THAT(result.err, HasSubstr("vell-sim: ")) << arguments.back();
    }
    vell->removePushHandler(handler);
}

TEST_F(VellSimToolTest, ARelaunchedApplicationIsANewProcessWhoseItemsComeBackAtTheirPlaces) {
    const ToolResult launched = simulator.run({"launch", "com.example.widget"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    for (const auto& [name, position] : {std::pair{"first", "5"}, std::pair{"second", "7"}}) {
        ASSERT_EQ(simulator.run({"add-item", "com.example.widget", name, "--position", position}).status, 0);
    }
    // Drags the first item to the far left, a place that the position it was added with did not
    // ask for.
    ASSERT_EQ(simulator.run({"drag", std::to_string(lineTitled(layoutFromOtherProcess(), "first").window), "--to", "0"}).status, 0);
    const auto before = layoutFromOtherProcess();
    // Confirms the order before the relaunch, so that the comparison at the end has something to
    // preserve.
    ASSERT_LT(lineTitled(before, "first").x, lineTitled(before, "second").x);

    const ToolResult relaunched = simulator.run({"relaunch", "com.example.widget"});

    ASSERT_EQ(relaunched.status, 0) << relaunched.err;
    // The relaunched application must be a new process, so the numbers differ.
    EXPECT_NE(std::stoi(relaunched.out), std::stoi(launched.out));
    const auto after = layoutFromOtherProcess();
    for (const std::string name : {"first", "second"}) {
        SCOPED_TRACE(name);
        // Window numbers change with the process, but the names and places remain; the items are
        // therefore matched by name.
        EXPECT_NE(lineTitled(after, name).window, lineTitled(before, name).window) << "a new window";
        EXPECT_EQ(lineTitled(after, name).x, lineTitled(before, name).x) << "where its stored position puts it";
    }
    EXPECT_LT(lineTitled(after, "first").x, lineTitled(after, "second").x) << "the dragged place was kept";
}

TEST_F(VellSimToolTest, AClickFromTheCommandLineOpensTheMenuOfTheItemUnderIt) {
    ASSERT_EQ(simulator.run({"launch", "com.example.widget"}).status, 0);
    ASSERT_EQ(simulator.run({"add-item", "com.example.widget", "widget.status", "--length", "30", "--position", "1"}).status, 0);
    const LayoutLine item = lineTitled(layoutFromOtherProcess(), "widget.status");
    ASSERT_TRUE(item.onScreen);
    // Counts the open menus by their window layer, 101, since a menu window has no title known to
    // the test.
    const auto menuWindows = [&] {
        const Reply list = link->call("windowServer.onScreenWindowList");
        const Reply descriptions = link->call("windowServer.windowDescriptions", {{"windows", list.result}});
        return std::count_if(descriptions.result.begin(), descriptions.result.end(),
                             [](const json& description) { return description.at("kCGWindowLayer") == 101; });
    };
    ASSERT_EQ(menuWindows(), 0);

    // Fifteen points into an item 30 wide is its middle. Three clicks open, close and reopen the
    // menu, so one menu window is left; an even number would leave none.
    const ToolResult clicked = simulator.run({"click", std::to_string(item.x + 15), "10", "--button", "right", "--count", "3",
                                              "--modifiers", "opt"});

    ASSERT_EQ(clicked.status, 0) << clicked.err;
    EXPECT_TRUE(eventually([&] { return menuWindows() == 1; })) << "opened, closed and opened again";
}

TEST_F(VellSimToolTest, ThePersonHoldsAndReleasesKeysAndButtonsMovesAndScrollsFromTheCommandLine) {
    // These lambdas ask the server over the observing connection, so keys held by one run of the
    // tool must persist after that process has ended.
    const auto flags = [&] { return link->call("events.flagsState", {{"state", 0}}).result.get<std::uint64_t>(); };
    const auto button = [&](int number) {
        return link->call("events.buttonState", {{"state", 1}, {"button", number}}).result.get<bool>();
    };
    const auto secondsSince = [&](EventType type) {
        return link->call("events.secondsSinceLastEventType", {{"state", 0}, {"type", static_cast<int>(type)}})
            .result.get<double>();
    };
    // The bits by which the two keys appear in the flags: held together they read 0x120000.
    const std::uint64_t shift = 0x20000;
    const std::uint64_t command = 0x100000;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"hold", "shift"}, {"hold", "cmd"}, {"hold", "button", "0"}, {"hold", "button", "31"}}) {
        ASSERT_EQ(simulator.run(arguments).status, 0) << arguments.back();
    }
    EXPECT_EQ(flags(), shift | command);
    // 0 and 31 are the ends of the range of buttons; 32 is among the wrong arguments further down.
    EXPECT_TRUE(button(0) && button(31));
    EXPECT_FALSE(button(1));
    // Releasing one key and one button leaves the others held, so the flags fall from both bits to
    // Command alone.
    ASSERT_EQ(simulator.run({"release", "shift"}).status, 0);
    ASSERT_EQ(simulator.run({"release", "button", "0"}).status, 0);
    EXPECT_EQ(flags(), command);
    EXPECT_FALSE(button(0));
    ASSERT_EQ(simulator.run({"release"}).status, 0);
    EXPECT_EQ(flags(), 0u);
    EXPECT_FALSE(button(31)) << "release without an argument lets go of everything";
    // Held again on its own, to show that an ordinary click ends with the button up even if it was
    // down before.
    ASSERT_EQ(simulator.run({"hold", "button", "0"}).status, 0);
    ASSERT_EQ(simulator.run({"click", "300", "500"}).status, 0);
    EXPECT_FALSE(button(0)) << "the click's release lets go of the held button";

    ASSERT_GT(secondsSince(EventType::mouseMoved), 0);
    ASSERT_EQ(simulator.run({"move", "300", "5"}).status, 0);
    EXPECT_TRUE(eventually([&] { return link->call("cursor.location").result == json::array({300, 5}); }));
    // Taken just before scrolling. A new scroll event starts the time afresh, so the later reading
    // is smaller, without the test assuming how fast it runs.
    const double sinceScroll = secondsSince(EventType::scrollWheel);
    ASSERT_EQ(simulator.run({"scroll", "0", "-3"}).status, 0);
    EXPECT_LT(secondsSince(EventType::scrollWheel), sinceScroll);
}

TEST_F(VellSimToolTest, TheTapsAndMonitorsAreListedOldestFirstWithTheirOwnersAndEvents) {
    EXPECT_EQ(simulator.run({"taps"}).out, "");
    auto vell = simulator.connectAsVell();
    // The mask has one bit for each type of event. Bits 1 and 22 are printed as "1,22".
    const auto tap = vell->call("events.createTap", {{"location", "session"}, {"placement", "head"},
                                                     {"listenOnly", false}, {"mask", (1 << 1) | (1 << 22)}});
    ASSERT_TRUE(tap.ok()) << tap.message;
    ASSERT_TRUE(vell->call("events.addMonitor", {{"scope", "global"}, {"mask", 1 << 1}}).ok());
    // Turned off so that the two lines differ in their last field; the monitor stays enabled.
    ASSERT_TRUE(vell->call("events.setTapEnabled", {{"tap", tap.result}, {"enabled", false}}).ok());

    const std::string pid = std::to_string(::getpid());
    // A tap that is not listen-only is called a filter. The monitor's number is one higher than
    // the tap's: both are numbered in one sequence, and the listing follows it.
    EXPECT_EQ(simulator.run({"taps"}).out, tap.result.dump() + "\t" + pid + "\tsession\tfilter\t1,22\tdisabled\n" +
                                               std::to_string(tap.result.get<int>() + 1) + "\t" + pid +
                                               "\tglobalMonitor " + pid + "\tlisten-only\t1\tenabled\n");
    vell.reset();
    // Closing the connection is noticed by the server in its own time, so the listing is asked for
    // until it is empty.
    EXPECT_TRUE(eventually([&] { return simulator.run({"taps"}).out.empty(); })) << "they end with their connection";
}

TEST_F(VellSimToolTest, ThePersonGrantsAndRevokesPermissionsByProcessOrBundleIdentifier) {
    const ToolResult launched = simulator.run({"launch", "com.example.widget"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    // The launched process's number without its newline, to be used as a command argument.
    const std::string pid = launched.out.substr(0, launched.out.find('\n'));
    // This test process joins as a second copy of the application.
    const auto asWidget =
        SocketLink::connect(simulator.socket(), nullptr, ProcessIdentity::current("com.example.widget", "Widget"));
    // Asked as the second copy, whose process number differs from the one in the command.
    const auto trusted = [&] { return asWidget->call("accessibility.isProcessTrusted", {{"prompt", false}}).result; };
    const auto allowed = [&] { return asWidget->call("capture.preflight").result; };
    ASSERT_EQ(trusted(), false);

    // Given by process number, but kept for the bundle identifier. The revoke below uses the
    // identifier and must undo this very grant.
    ASSERT_EQ(simulator.run({"grant", "accessibility", pid}).status, 0);
    ASSERT_EQ(simulator.run({"revoke", "screen-capture", "com.example.widget"}).status, 0);
    EXPECT_EQ(trusted(), true) << "granted to the launched process's bundle identifier, which this one shares";
    EXPECT_EQ(allowed(), false);
    // The permissions are now swapped, which shows that each changes without the other.
    ASSERT_EQ(simulator.run({"revoke", "accessibility", "com.example.widget"}).status, 0);
    ASSERT_EQ(simulator.run({"grant", "screen-capture", "com.example.widget"}).status, 0);
    EXPECT_EQ(trusted(), false);
    EXPECT_EQ(allowed(), true);
}

// The person mounts, renames and unmounts volumes: each is announced by the workspace with its mount point, and
// `system` lists what is mounted.
TEST_F(VellSimToolTest, VolumesMountedRenamedAndUnmountedAreAnnouncedAndListed) {
    RunLoop pushes;
    std::vector<std::string> heard;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        const std::string name = push.at("name").get<std::string>();
        if (name == "didMount" || name == "didUnmount" || name == "didRenameVolume") {
            // Name and mount point are joined, so that one list shows both the order and the
            // places.
            heard.push_back(name + " " + push.at("info").at("path").get<std::string>());
        }
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());

    ASSERT_EQ(simulator.run({"mount", "Stick", "--uuid", "U-1", "--removable", "yes", "--local", "yes"}).status, 0);
    ASSERT_EQ(simulator.run({"mount", "Share", "--local", "no"}).status, 0);
    // Renaming also moves the mount point, from /Volumes/Stick to /Volumes/Key, and the
    // announcement carries the new path.
    ASSERT_EQ(simulator.run({"rename-volume", "Stick", "Key"}).status, 0);
    const ToolResult listed = simulator.run({"system"});
    // Properties not named when mounting read false here: ejectable, hidden and internal.
    EXPECT_THAT(listed.out, ::testing::HasSubstr(
                                "{\"ejectable\":false,\"hidden\":false,\"internal\":false,\"local\":true,"
                                "\"mountPoint\":\"/Volumes/Key\",\"name\":\"Key\",\"removable\":true,\"uuid\":\"U-1\"}"));
    EXPECT_THAT(listed.out, ::testing::HasSubstr("\"local\":false,\"mountPoint\":\"/Volumes/Share\""));
    ASSERT_EQ(simulator.run({"unmount", "Share"}).status, 0);
    ASSERT_EQ(simulator.run({"network", "offline"}).status, 0);
    EXPECT_THAT(simulator.run({"system"}).out, ::testing::HasSubstr("networkOnline\tfalse\n"));
    // After unmounting, the share must be gone from the list, not merely marked.
    EXPECT_THAT(simulator.run({"system"}).out, ::testing::Not(::testing::HasSubstr("Share")));

    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 4; }));
    EXPECT_THAT(heard, ::testing::ElementsAre("didMount /Volumes/Stick", "didMount /Volumes/Share",
                                              "didRenameVolume /Volumes/Key", "didUnmount /Volumes/Share"));
    listener->removePushHandler(handler);
}

TEST_F(VellSimToolTest, WrongArgumentsFailWithOneLine) {
    // Covers missing, surplus and unknown arguments, and values out of range. A seed of 1e30
    // exceeds 64 bits, 5000000000 times exceeds 32 bits (4294967295), and button 32 is one past
    // the last. Numbers such as 99999 are well formed but belong to nothing in the default
    // scenario.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"layout", "--display"},
        {"layout", "--display", "7"},
        {"layout", "--colour", "red"},
        {"drag", "103"},
        {"drag", "window", "--to", "5"},
        {"drag", "99999", "--to", "5"},
        {"drag", "103", "--to", "5", "--off"},
        {"drag-pointer", "1", "2", "3"},
        {"drag-pointer", "1", "2", "3", "4", "--steps", "0"},
        {"drag-pointer", "1", "2", "3", "4", "--modifiers", "hyper"},
        {"snapshot"},
        {"snapshot", "--whole"},
        {"snapshot", "--whole", "--display", "7", "x.png"},
        {"windows", "extra"},
        {"type"},
        {"type", "a", "b"},
        {"set-image", "103"},
        {"quit", "com.example.nobody"},
        {"attach-display", "wide", "1080"},
        {"detach-display", "42"},
        {"memory-pressure", "severe"},
        {"memory-pressure"},
        {"reduce-motion", "yes"},
        {"reduce-motion"},
        {"power", "mains"},
        {"power", "ac", "--percent", "101"},
        {"power", "battery", "--percent", "half"},
        {"power", "battery", "--charging", "maybe"},
        {"energy-mode", "turbo"},
        {"energy-mode"},
        {"thermal", "warm"},
        {"system", "power"},
        {"network", "down"},
        {"network"},
        {"mount"},
        {"mount", "Stick", "--removable", "maybe"},
        {"mount", "a/b"},
        {"mount", "Macintosh HD", "--internal", "yes", "extra"},
        {"unmount", "Nobody"},
        {"rename-volume", "Nobody", "Somebody"},
        {"rename-volume", "Macintosh HD"},
        {"relaunch", "com.example.nobody"},
        {"activate", "com.example.nobody"},
        {"activate", "99999"},
        {"activate"},
        {"click", "5"},
        {"click", "5", "5", "--button", "middle"},
        {"click", "5", "5", "--count", "0"},
        {"click", "5", "5", "--modifiers", "cmd,hyper"},
        {"grant", "camera", "com.example.widget"},
        {"grant", "accessibility"},
        {"revoke", "screen-capture", "99999"},
        {"move", "5"},
        {"scroll", "up", "1"},
        {"scroll", "nan", "1"},
        {"scroll", "1", "-inf"},
        {"hold"},
        {"hold", "hyper"},
        {"hold", "button"},
        {"hold", "button", "32"},
        {"hold", "shift", "cmd"},
        {"release", "button", "-1"},
        {"fault", "events.post", "loseEvent", "--probability", "0.5", "--seed", "1e30"},
        {"fault", "events.post", "loseEvent", "--probability", "0.5", "--seed", "inf"},
        {"fault", "events.post", "loseEvent", "--probability", "1.5", "--seed", "3"},
        {"fault", "events.post", "loseEvent", "--times", "2", "--probability", "0.5"},
        {"fault", "events.post", "loseEvent", "--times", "5000000000"},
        {"fault", "cursor.location", "errorCode", "--error", "1e30"},
    };
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        // One server takes the whole list, so a refused command must also leave it able to answer
        // the next.
        const ToolResult result = simulator.run(arguments);
        EXPECT_NE(result.status, 0);
        // Exactly one newline: an empty message fails as much as a longer explanation.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_THAT(result.err, ::testing::StartsWith("vell-sim: "));
    }
}

TEST(VellSimWithoutServer, EveryCommandFailsWithOneLineWhenNothingServes) {
    // No server listens at this path, and the commands have a form the tool accepts, so the
    // missing server is what they report.
    const std::map<std::string, std::string> nowhere = {{"VELL_SIM_SOCKET", "/nonexistent/vell-sim.sock"}};
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"layout"}, {"snapshot", "x.png"}, {"drag", "1", "--to", "2"}, {"launch", "a.b"}, {"quit", "1"},
             {"add-item", "a.b", "c"}, {"remove-item", "1"}, {"set-image", "1", "X"}, {"attach-display", "1", "1"},
             {"detach-display", "1"}, {"click", "1", "1"}, {"move", "1", "1"}, {"scroll", "1", "1"},
             {"hold", "cmd"}, {"release"}, {"windows"}, {"type", "x"}, {"snapshot", "--whole", "x.png"}}) {
        SCOPED_TRACE(arguments.front());
        const ToolResult result = runTool("vell-sim", arguments, nowhere);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr("not running"));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST(VellSimServe, RefusesASecondServerAndARuntimeDirectoryOthersCanEnter) {
    SimulatorProcess scratch;  // only for its private directory
    const auto runtime = scratch.directory() / "runtime";
    std::filesystem::create_directory(runtime);
    // Sets exactly 0700, so the bit added below is the only difference from a directory that would
    // do.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> environment = {{"XDG_RUNTIME_DIR", runtime.string()}, {"VELL_SIM_SOCKET", ""}};

    // The scratch simulator's own server already holds this socket, so the second one has to give
    // way to it.
    const ToolResult refused = runTool("vell-sim", {"serve"}, {{"VELL_SIM_SOCKET", scratch.socket().string()}});
    EXPECT_NE(refused.status, 0);
    EXPECT_THAT(refused.err, HasSubstr("already running"));

    // Group read alone, making the mode 0740, is enough for the server to refuse the directory.
    std::filesystem::permissions(runtime, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
    const ToolResult open = runTool("vell-sim", {"serve"}, environment);
    EXPECT_NE(open.status, 0);
    EXPECT_THAT(open.err, HasSubstr("mode 0700"));
}

// The file and the entry, whatever is wrong: a number out of range once escaped without them.
TEST(VellSimServe, ABadScenarioStopsTheServerWithOneLineNamingTheFileAndTheEntry) {
    const vell::test::TemporaryFolder scratch("sim-scenario");
    const auto file = scratch.path() / "bad.json";
    // Each text is valid JSON with one wrong entry. The second number is 2^32 + 1, which cut to 32
    // bits would be 1 and pass as a number from 1 to 16, so the range has to be checked on the
    // full value.
    const struct {
        const char* text;
        const char* entry;
    } cases[] = {
        {R"({"applications": [{"bundleIdentifier": "a", "name": "A", "items": [{"hostedFor": "b"}]}]})",
         "applications[0].items[0]: hostedFor names no running application: b"},
        {R"({"displays": [{"size": [800, 600], "spaces": 4294967297}]})",
         "displays[0]: spaces: expected a whole number from 1 to 16"},
    };
    for (const auto& testCase : cases) {
        // Opening the stream empties the file from the previous case, and the temporary is closed
        // before the tool starts.
        std::ofstream(file) << testCase.text;
        // The socket and the configuration folder both lie in the scratch directory, apart from
        // those of another server on this machine.
        const ToolResult result = runTool("vell-sim", {"serve", "--scenario", file.string()},
                                          {{"VELL_SIM_SOCKET", (scratch.path() / "other.sock").string()},
                                           {"XDG_CONFIG_HOME", (scratch.path() / "config").string()}});
        EXPECT_NE(result.status, 0);
        // The message is compared whole, which covers the path, the entry and the single newline.
        EXPECT_EQ(result.err, "vell-sim: scenario " + file.string() + ": " + testCase.entry + "\n");
    }
}

TEST(VellSimServe, ServesTheScenarioItIsGivenAndRemovesItsSocketWhenStopped) {
    // Declared before the simulator, so the scenario outlives the server that reads it.
    const vell::test::TemporaryFolder folder("sim-scenario");
    const std::filesystem::path scenario = folder.path() / "tiny.json";
    std::ofstream(scenario) << R"({"displays": [{"size": [1000, 700]}],
        "applications": [{"bundleIdentifier": "com.example.one", "name": "One",
                          "items": [{"autosaveName": "one", "length": 30, "position": 1}]}]})";

    SimulatorProcess simulator({"--scenario", scenario.string()});
    struct stat status {};
    ASSERT_EQ(stat(simulator.socket().c_str(), &status), 0);
    // The mask removes the file type and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const auto lines = parseLayout(simulator.run({"layout"}).out);
    ASSERT_EQ(lines.size(), 1u);
    // An item 30 wide at the right edge of a display 1000 wide starts at 970. The window number is
    // the server's choice, so it is taken from the line itself.
    EXPECT_EQ(lines[0], (LayoutLine{lines[0].window, 970, "one", true}));

    // Stopping waits for the server to end, so the socket can be looked for right after. A status
    // of 0 shows that it shut down by itself and was not cut off by the signal.
    EXPECT_EQ(simulator.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(simulator.socket()));
}

}  // namespace
}  // namespace vell::sim::test
