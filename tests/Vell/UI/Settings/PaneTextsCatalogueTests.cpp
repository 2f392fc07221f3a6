/*
 * Looks up the texts of four settings panes in the string catalogue of the built application and
 * requires a non-empty comment for each. It reads the bundle's own copy, so the application has to
 * be built before the test runs.
 */
#include "Platform/Coding/Json.h"
#include "tests/Support/BuildTree.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vell::test {
namespace {

// Translators find every text these panes show in the application's catalogue, each with a comment that says
// where it stands.
TEST(PaneTextsCatalogueTest, TheHotkeysAboutUpdateAndTriggerSourcesTextsAreInTheCatalogueWithTheirComments) {
    // A file that cannot be opened leaves nothing to parse, and parse() throws; at() does the same
    // if "strings" is absent. Either way the test fails before any text is compared.
    std::ifstream file(builtApplication() / "Contents/Resources/Localizable.xcstrings");
    const auto strings = nlohmann::json::parse(file).at("strings");
    // The texts are the catalogue's keys and have to match to the letter, with placeholders such
    // as %1$@ unfilled and the space at the end of "Last checked: " kept.
    const struct {
        const char* pane;
        std::vector<const char*> texts;
    } panes[] = {
        {"About",
         {"Version %1$@ (%2$@)", "Support %@", "Acknowledgements", "Contribute", "Report a Bug", "More project links",
          "More", "Help translate %@", "Copied", "Copy version info"}},
        {"Hotkeys",
         {"Toggle the hidden section", "Toggle the always-hidden section", "Search menu bar items", "Enable the %@ Bar",
          "Toggle application menus", "Toggle automatic rehiding", "Toggle zen mode", "Menu Bar Sections",
          "Menu Bar Items", "Other", "Profiles", "Open menu bar items", "No menu bar items available"}},
        {"Updates",
         {"Never", "Last checked: ", "Updates", "Automatically check for updates", "Automatically download updates",
          "Update channel", "Update", "Check for Updates", "Automatically download and install updates", "Don't Check",
          "Check Automatically", "Check for updates automatically?",
          "Should %1$@ automatically check for updates? You can always check manually from the %2$@ menu bar icon or "
          "Settings %3$@ About."}},
        {"Trigger Sources",
         {"Untested", "Experimental", "Trigger Sources", "All Off",
          "Turn on the trigger sources you want to use. Each one adds its conditions to the Triggers pane and starts a "
          "background monitor. Battery and power conditions are always available.",
          "Show All Off in menu bar dropdown",
          "Adds the emergency trigger-feature shutoff to the three-dot menu. Keep this off unless a trigger source is "
          "disrupting normal computer use."}},
    };
    for (const auto& pane : panes) {
        for (const char* text : pane.texts) {
            SCOPED_TRACE(std::string(pane.pane) + ": " + text);
            // Has to stop the test, since at() below would throw for an absent key. Further texts
            // are then not looked at, and the trace names the pane and text concerned.
            ASSERT_TRUE(strings.contains(text));
            // An entry without a comment falls back to the empty string, so it fails just as an
            // empty comment does.
            EXPECT_FALSE(strings.at(text).value("comment", "").empty());
        }
    }
}

}  // namespace
}  // namespace vell::test
