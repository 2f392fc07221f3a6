/*
 * Checks the login item that is kept as a desktop entry in the autostart folder. Each test runs in
 * a temporary home, so registering writes real files there, and status is compared with what is on
 * disk. The folder is looked up again on each call, which lets a test change the environment under
 * an existing item. The last test checks the quoting of the Exec line by itself.
 */
#include "Platform/LoginItems/LoginItemService.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vell {
namespace {

namespace fs = std::filesystem;

class AutostartLoginItemTest : public ::testing::Test {
protected:
    // Declared before the item, so the temporary home is set up first and outlasts it.
    test::TemporaryHome home{"autostart-login-item"};
    AutostartLoginItem item{"com.dravik.Vell", "/opt/Vell.app/Contents/MacOS/Vell"};
};

TEST_F(AutostartLoginItemTest, RegisteringWritesTheAutostartEntryThatRunsTheExecutableAndRemovingTakesItAway) {
    const fs::path entry = home.root() / "config" / "autostart" / "com.dravik.Vell.desktop";
    EXPECT_EQ(item.entryPath(), entry);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    const std::string contents = test::readFile(entry);
    EXPECT_NE(contents.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << contents;
    EXPECT_NE(contents.find("\nExec=\"/opt/Vell.app/Contents/MacOS/Vell\"\n"), std::string::npos) << contents;
    item.registerItem();
    EXPECT_EQ(test::readFile(entry), contents) << "registering again writes the same entry";
    // No half-written file may stay beside the finished entry.
    EXPECT_FALSE(fs::exists(entry.string() + ".partial"));

    item.unregisterItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_NO_THROW(item.unregisterItem()) << "nothing to remove is no failure";
}

TEST_F(AutostartLoginItemTest, TheConfigFolderFollowsTheEnvironmentAndARefusedWriteThrowsAndRegistersNothing) {
    home.setEnvironment("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(item.entryPath(), home.root() / "home" / ".config" / "autostart" / "com.dravik.Vell.desktop");
    // A relative path counts as unset, as the XDG base directory rules ask, so the default under
    // the home folder applies.
    home.setEnvironment("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(item.entryPath(), home.root() / "home" / ".config" / "autostart" / "com.dravik.Vell.desktop");

    const fs::path blocked = home.root() / "blocked";
    // A regular file stands where the config folder should be, so the autostart folder cannot be
    // created beneath it. The temporary stream closes at the end of the statement, before
    // registering starts.
    std::ofstream(blocked) << "a file where the folder would be";
    home.setEnvironment("XDG_CONFIG_HOME", blocked.string());
    EXPECT_THROW(item.registerItem(), LoginItemError);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(AutostartLoginItemExecLineTest, TheExecutableIsQuotedWithTheDesktopEntrysEscapes) {
    const struct {
        // Two layers of escaping apply: quoting puts a backslash before a quote, dollar, backtick
        // or backslash, and the entry's string format then doubles each backslash. So one
        // backslash becomes two and then four. A percent sign is doubled because a single one
        // starts a field code.
        const char* path;
        const char* line;
    } cases[] = {
        {"/opt/Vell", R"("/opt/Vell")"},
        {"/home/me/My Apps/Vell", R"("/home/me/My Apps/Vell")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {"/a$b`c", R"("/a\\$b\\`c")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/100%/Vell", R"("/100%%/Vell")"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(AutostartLoginItem::execLine(each.path), each.line) << each.path;
    }
}

}  // namespace
}  // namespace vell
