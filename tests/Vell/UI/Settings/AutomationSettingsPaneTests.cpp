/*
 * Checks the rules behind the automation settings first as plain functions fed from tables, then
 * through the pane with its switch, fields, buttons and file panel. The pane shares the fixture's
 * defaults, profile manager and consent object, so a test works a control and reads the store
 * back, or changes the store and reads the controls. Global hooks are kept in the defaults and
 * per-profile hooks in the profile's file. Whitelist and per-profile rows are replaced as their
 * data changes, so tests fetch them again through helpers that first let the loop turn and the old
 * rows be deleted.
 */
#include "Vell/UI/Settings/AutomationSettingsPane.h"
#include "Vell/URLScheme/SettingsURIConsent.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "Vell/UI/Settings/HookRow.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace vell {
namespace {

namespace fs = std::filesystem;

// Fixed identifiers keep the expectations readable. The parse result is dereferenced unchecked, so
// the literals have to stay well formed.
const UUID kStudio = *UUID::parse("A0000000-0000-4000-8000-000000000001");
const UUID kTravel = *UUID::parse("A0000000-0000-4000-8000-000000000002");
// Appears in no profile list here; it serves as an active identifier whose profile is not listed.
const UUID kGone = *UUID::parse("A0000000-0000-4000-8000-000000000003");

// The identifier doubles as the name, matching the name storeProfiles() gives the stored profile.
ProfileMetadata metadata(const UUID& id) { return {.id = id, .name = id.string()}; }

AutomationSettings::WhitelistedApp listed(const std::string& bundleId) { return {bundleId, std::nullopt, nullptr}; }

// A file in `folder` with the permissions given.
fs::path makeFile(const fs::path& folder, const std::string& name, fs::perms permissions) {
    const fs::path file = folder / name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the permissions are narrowed.
    std::ofstream(file) << "#!/bin/sh\n";
    // Replaces whatever permissions the file was created with, so the result does not depend on
    // the process's umask.
    fs::permissions(file, permissions);
    return file;
}

// The text is trimmed, then tested for being empty, for its format and for being a duplicate, and
// the first failure gives the message. So blanks alone count as empty rather than badly formed,
// and "  com.example.app\n" is found to be a duplicate once its ends are trimmed.
TEST(AutomationAddCheckTest, TheChecksRunInOrderOnTheTrimmedText) {
    const std::vector<AutomationSettings::WhitelistedApp> apps = {listed("com.example.app")};
    const struct {
        const char* text;
        std::optional<std::string> error;
    } cases[] = {
        {"", "Bundle identifier cannot be empty."},
        {" \n\t", "Bundle identifier cannot be empty."},
        {"nodot", "Invalid bundle identifier format. Should be like 'com.company.appname'."},
        {"com.has space", "Invalid bundle identifier format. Should be like 'com.company.appname'."},
        {"com.example.app", "'com.example.app' is already in the whitelist."},
        {"  com.example.app\n", "'com.example.app' is already in the whitelist."},
        // The duplicate check compares exactly, and the format rule tests nothing but the dot and the blank.
        {"COM.example.app", std::nullopt},
        {".leading", std::nullopt},
        {"com.tab\tinside", std::nullopt},
    };
    for (const auto& addCase : cases) {
        SCOPED_TRACE(addCase.text);
        EXPECT_EQ(AutomationSettingsPane::addError(addCase.text, apps), addCase.error);
    }
}

// The two moments differ. On appearing, a chosen profile is kept even if it is gone, and a missing
// choice is filled from the active or first profile. After a change of the list it is the reverse:
// a missing choice stays missing and a vanished one is replaced.
TEST(AutomationProfileSelectionTest, TheSelectionFollowsTheRulesOnAppearAndOnAChangeOfTheList) {
    // The order matters, since "the first" in the cases below means the front of this list.
    const std::vector<ProfileMetadata> both = {metadata(kStudio), metadata(kTravel)};
    const std::vector<ProfileMetadata> travelOnly = {metadata(kTravel)};
    const struct {
        const char* description;
        std::optional<UUID> selected;
        std::optional<UUID> active;
        std::vector<ProfileMetadata> profiles;
        std::optional<UUID> onAppear;
        std::optional<UUID> afterChange;
    } cases[] = {
        {"nothing chosen, none active: the first on appear, still none after a change", std::nullopt, std::nullopt,
         both, kStudio, std::nullopt},
        {"nothing chosen, one active: the active one on appear", std::nullopt, kTravel, both, kTravel, std::nullopt},
        {"a chosen profile that exists is kept", kTravel, kStudio, both, kTravel, kTravel},
        {"a chosen profile that is gone: the active one", kStudio, kGone, travelOnly, kStudio, kGone},
        {"a chosen profile that is gone, none active: the first left", kStudio, std::nullopt, travelOnly, kStudio,
         kTravel},
        {"no profiles at all", kStudio, std::nullopt, {}, kStudio, std::nullopt},
        {"no profiles and nothing chosen", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
    };
    // In the case with kGone active, the choice after the change is kGone although the list holds
    // only kTravel: the active identifier is taken without being looked up in the list.
    for (const auto& selectionCase : cases) {
        SCOPED_TRACE(selectionCase.description);
        EXPECT_EQ(AutomationSettingsPane::selectionOnAppear(selectionCase.selected, selectionCase.active,
                                                            selectionCase.profiles),
                  selectionCase.onAppear);
        EXPECT_EQ(AutomationSettingsPane::selectionAfterChange(selectionCase.selected, selectionCase.active,
                                                               selectionCase.profiles),
                  selectionCase.afterChange);
    }
}

// Existence is tested before the kind of file, so a missing .scpt still warns. For a file that
// exists, an AppleScript extension in either case lifts the need for execute permission; other
// files need it.
TEST(HookRowRulesTest, TheWarningsFollowTheFileOnDisk) {
    // The table below creates its files here while it is being built, so the folder has to live
    // until the loop has read them.
    const test::TemporaryFolder folder{"HookRowRules"};
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms executable = readable | fs::perms::owner_exec;
    const std::string missing = "File does not exist.";
    const std::string notExecutable = "Not executable. Run \"chmod +x\" on the file.";
    const struct {
        const char* description;
        std::optional<fs::path> file;
        std::optional<std::string> warning;
    } cases[] = {
        {"a missing file", folder.path() / "gone.sh", missing},
        {"a missing AppleScript file still warns", folder.path() / "gone.scpt", missing},
        {"a shell script without execute permission", makeFile(folder.path(), "plain.sh", readable), notExecutable},
        {"an executable script", makeFile(folder.path(), "run.sh", executable), std::nullopt},
        {"an AppleScript file in capitals needs no permission", makeFile(folder.path(), "X.SCPT", readable),
         std::nullopt},
        {"a compiled AppleScript bundle's extension", makeFile(folder.path(), "x.scptd", readable), std::nullopt},
        {"no hook", std::nullopt, std::nullopt},
    };
    for (const auto& fileCase : cases) {
        SCOPED_TRACE(fileCase.description);
        // The time-out of 5 and the enabled switch are merely valid values; the cases differ by
        // their file alone.
        const std::optional<HookScript> hook =
            fileCase.file ? std::optional(HookScript{fileCase.file->string(), 5, true}) : std::nullopt;
        EXPECT_EQ(HookRow::statusMessage(hook), fileCase.warning);
    }
}

// The field shows its value with the unit, so the parser has to accept its own display text as
// well as a bare number. Text without a number gives no value rather than zero, which lets the
// caller keep the old time-out.
TEST(HookRowRulesTest, TheTimeOutTextReadsWithOrWithoutItsUnit) {
    EXPECT_EQ(HookRow::timeoutText(5), "5 s");
    EXPECT_EQ(HookRow::parseTimeout("12 s"), 12);
    EXPECT_EQ(HookRow::parseTimeout(" 30 "), 30);
    EXPECT_EQ(HookRow::parseTimeout("abc"), std::nullopt);
    EXPECT_EQ(HookRow::parseTimeout(""), std::nullopt);
}

// The pane over a simulated Mac's workspace, the test domain and profiles in a temporary folder.
class AutomationSettingsPaneTest : public test::SettingsPaneTest {
protected:
    // Whatever the pane should find on opening, such as the switch, stored profiles or an earlier
    // denial, has to be set up before this call.
    AutomationSettingsPane* showPane() {
        return show(new AutomationSettingsPane({.workspace = platform.workspace(),
                                                .notificationCenter = notifications,
                                                .defaults = defaults,
                                                .profiles = profiles,
                                                .consent = consent,
                                                .log = DiagLog("AutomationSettingsPane", logger)}));
    }
    // Lists a profile of each id and stores its file.
    void storeProfiles(std::initializer_list<UUID> ids) {
        std::vector<ProfileMetadata> entries;
        for (const UUID& id : ids) entries.push_back(metadata(id));
        profiles.profiles.set(entries);
        // Tests read hooks back from these files, and one deletes a file to make a save fail, so a
        // listed profile needs its file too.
        for (const UUID& id : ids) {
            Profile profile{id, id.string(), {}};
            profiles.saveProfile(profile);
        }
    }
    // Reads the defaults afresh instead of asking the pane, so it shows what was really stored.
    std::vector<std::string> storedWhitelist() const { return SettingsURIHandler::loadWhitelist(defaults); }
    // The rows shown once the pane has taken the change, on the turn after it, and the replaced ones are gone.
    std::vector<QWidget*> whitelistRows(AutomationSettingsPane& pane) {
        // Settling comes first because it is then that the pane replaces its rows. The old ones
        // wait for a deferred delete, which has to be sent explicitly here; otherwise the search
        // below could still count them.
        settleWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QWidget*> rows;
        // The search is recursive and also returns the labels and buttons inside a row, so the
        // name prefix picks out the rows themselves.
        for (QWidget* row : pane.whitelistSection()->findChildren<QWidget*>()) {
            if (row->objectName().startsWith("whitelistRow.")) rows.push_back(row);
        }
        return rows;
    }
    void typeIdentifier(AutomationSettingsPane& pane, const QString& text) {
        // keyClicks() types at the cursor and replaces nothing, so text left from an earlier
        // attempt would stay in front.
        pane.bundleIdentifierField()->clear();
        QTest::keyClicks(pane.bundleIdentifierField(), text);
    }
    // Answers the row's open panel with `file`, or cancels it.
    void choose(HookRow& row, const std::optional<fs::path>& file) {
        // The call returns with the panel still open, which is why it can be found and answered on
        // the following lines.
        row.chooseScript();
        auto* panel = window->findChild<QFileDialog*>("openPanel");
        // A failed assertion leaves only this helper; the test that called it carries on.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
        if (file) {
            panel->selectFile(QString::fromStdString(file->string()));
            // QFileDialog declares accept() protected, so it is reached as a slot through the
            // meta-object.
            QMetaObject::invokeMethod(panel, "accept");
        } else {
            panel->reject();
        }
        settleWindows();
        // A closed panel still waiting for deletion would bear the same object name and could be
        // found by the next call in place of the new panel.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types `text` in the row's time-out field and ends the editing, as Return does.
    static void commitTimeout(HookRow& row, const QString& text) {
        row.timeoutField()->setText(text);
        QTest::keyClick(row.timeoutField(), Qt::Key_Return);
    }
    // Skips the two global rows, which come first; what follows is the chosen profile's pre row at
    // 0 and post row at 1. There must be at least two rows for the offset to be valid, and with no
    // profiles the result is empty. The pointers last only until the rows are next replaced, so
    // callers ask again after a change.
    std::vector<HookRow*> profileRows(AutomationSettingsPane& pane) {
        settleWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::vector<HookRow*> rows = pane.hookRows();
        return {rows.begin() + 2, rows.end()};
    }

    // The person denies `bundle` in the prompt its request brings up.
    void deny(const std::string& bundle) {
        // The prompt is a function that answers no at once, so the denial is already recorded when
        // deny() returns and callers need no loop turn before checking it.
        consent.request({bundle, 1}, [](const SettingsURISender&, SettingsURIConsent::Answered answered) { answered(false); },
                        [] {});
    }

    // Declared before the profile manager, whose files lie in it, so that it is also destroyed
    // after the manager.
    test::TemporaryFolder folder{"AutomationPane"};
    ProfileManager profiles{folder.path() / "Profiles", &defaults};
    // Belongs to one test's fixture, so denials do not carry over from test to test.
    SettingsURIConsent consent;
};

TEST_F(AutomationSettingsPaneTest, TheSwitchHidesTheWhitelistAndKeepsTheFieldAndTheError) {
    AutomationSettingsPane& pane = *showPane();
    // Nothing has been stored for the switch yet, so this also checks that the scheme is off by
    // default.
    EXPECT_TRUE(pane.disabledPill()->isVisible());
    EXPECT_FALSE(pane.whitelistSection()->isVisible());
    EXPECT_FALSE(pane.addSection()->isVisible());
    EXPECT_FALSE(pane.howItWorksSection()->isVisible());

    pane.schemeSwitch()->click();
    EXPECT_EQ(defaults.boolValue(Defaults::rawValue(Defaults::Key::settingsURIEnabled)), true);
    EXPECT_FALSE(pane.disabledPill()->isVisible());
    EXPECT_TRUE(pane.whitelistSection()->isVisible());
    EXPECT_TRUE(pane.findChild<QWidget*>("noWhitelistedApps")->isVisible());
    EXPECT_EQ(pane.whitelistCount()->text(), "(apps 0)");

    typeIdentifier(pane, "nodot");
    EXPECT_FALSE(pane.addButton()->isEnabled());
    // The button is disabled for this text and a click on it would do nothing, so the add is
    // called directly to bring up the error.
    pane.addWhitelistedApp();
    pane.schemeSwitch()->click();
    EXPECT_EQ(defaults.boolValue(Defaults::rawValue(Defaults::Key::settingsURIEnabled)), false);
    EXPECT_TRUE(pane.disabledPill()->isVisible());
    // Turning the switch off and on again only hides and shows the sections: the typed text and
    // the error are both still there, so the controls cannot have been reset on the way.
    pane.schemeSwitch()->click();
    EXPECT_EQ(pane.bundleIdentifierField()->text(), "nodot");
    EXPECT_TRUE(pane.addErrorLabel()->isVisible());
    EXPECT_EQ(pane.addErrorLabel()->text(),
              "Invalid bundle identifier format. Should be like 'com.company.appname'.");
}

TEST_F(AutomationSettingsPaneTest, AddingStoresTheTrimmedIdentifierAndRemovingTakesEveryCopy) {
    // Stored before the pane is made, so it opens with the whitelist and the add field already
    // showing.
    defaults.set(Defaults::rawValue(Defaults::Key::settingsURIEnabled), true);
    AutomationSettingsPane& pane = *showPane();

    typeIdentifier(pane, "  com.example.one  ");
    ASSERT_TRUE(pane.addButton()->isEnabled());
    pane.addButton()->click();
    EXPECT_EQ(storedWhitelist(), (std::vector<std::string>{"com.example.one"}));
    EXPECT_EQ(pane.bundleIdentifierField()->text(), "");
    EXPECT_FALSE(pane.addErrorLabel()->isVisible());
    ASSERT_EQ(whitelistRows(pane).size(), 1u);
    EXPECT_EQ(pane.whitelistCount()->text(), "(apps 1)");

    typeIdentifier(pane, "com.example.one");
    // click() has no effect on a disabled button, so the error that follows also shows that a
    // duplicate, unlike a bad format, leaves the button enabled.
    pane.addButton()->click();
    EXPECT_EQ(pane.addErrorLabel()->text(), "'com.example.one' is already in the whitelist.");
    EXPECT_TRUE(pane.addErrorLabel()->isVisible());
    // A refused add keeps the text for correction, whereas the successful one above emptied the
    // field.
    EXPECT_EQ(pane.bundleIdentifierField()->text(), "com.example.one");
    typeIdentifier(pane, "com.example.two");
    pane.addButton()->click();
    EXPECT_FALSE(pane.addErrorLabel()->isVisible()) << "a good add hides the error";

    // An identifier listed twice, as an old store may hold it, goes at one press.
    defaults.set(Defaults::rawValue(Defaults::Key::settingsURIWhitelist),
                 PlistArray{PlistValue(std::string("com.example.one")), PlistValue(std::string("com.example.two")),
                            PlistValue(std::string("com.example.one"))});
    // The list was written straight into the defaults, so the pane's settings are told to read it
    // again.
    pane.settings().reloadWhitelistedApps();
    QWidget* one = pane.findChild<QWidget*>("whitelistRow.com.example.one");
    ASSERT_NE(one, nullptr);
    auto* remove = one->findChild<QToolButton*>("removeFromWhitelistButton");
    EXPECT_EQ(remove->accessibleName(), "Remove com.example.one from whitelist") << "no name: the identifier";
    // One press turns one, two, one into just two: the removal goes by identifier and not by
    // position.
    remove->click();
    EXPECT_EQ(storedWhitelist(), (std::vector<std::string>{"com.example.two"}));
    ASSERT_EQ(whitelistRows(pane).size(), 1u) << "gone before any announcement arrives";
    EXPECT_EQ(whitelistRows(pane).front()->objectName(), "whitelistRow.com.example.two");
}

TEST_F(AutomationSettingsPaneTest, TheListFollowsApprovalsMadeElsewhere) {
    defaults.set(Defaults::rawValue(Defaults::Key::settingsURIEnabled), true);
    AutomationSettingsPane& pane = *showPane();
    // Goes through the URL handler and not the pane. The handler is given the same notification
    // object as the pane, which is how the open pane can learn of the change once the loop has
    // turned.
    SettingsURIHandler::addToWhitelist("com.example.app", std::nullopt, notifications, defaults);
    settleWindows();
    ASSERT_EQ(whitelistRows(pane).size(), 1u);
    // The placeholder has to be gone from the widget tree, not merely hidden, as findChild() would
    // also return a hidden widget.
    EXPECT_FALSE(pane.findChild<QWidget*>("noWhitelistedApps"));
}

// What the person denied stays denied until the application quits; the pane shows it and lets it be asked again.
TEST_F(AutomationSettingsPaneTest, TheDeniedSendersShowWhileThereAreAnyAndAskAgainForgetsThem) {
    defaults.set(Defaults::rawValue(Defaults::Key::settingsURIEnabled), true);
    // Denied before the pane exists, so the pane has to read the present denials on opening; the
    // later one checks that it also follows new ones.
    deny("com.example.early");
    AutomationSettingsPane& pane = *showPane();
    EXPECT_TRUE(pane.deniedSection()->isVisible());
    EXPECT_EQ(pane.deniedSendersText()->text(), "com.example.early");
    deny("com.example.late");
    EXPECT_EQ(pane.deniedSendersText()->text(), "com.example.early, com.example.late") << "an open pane follows";

    pane.schemeSwitch()->click();
    // The section needs both the switch on and at least one denial; here the denials are untouched
    // and the switch alone hides it.
    EXPECT_FALSE(pane.deniedSection()->isVisible()) << "with the switch off";
    pane.schemeSwitch()->click();
    pane.forgetDenialsButton()->click();
    // Checks the consent object itself, since hiding the section without emptying it would leave
    // the senders denied.
    EXPECT_TRUE(consent.deniedSenders().get().empty());
    EXPECT_FALSE(pane.deniedSection()->isVisible());
}

TEST_F(AutomationSettingsPaneTest, TheGlobalRowsStoreEveryChangeAtOnce) {
    const fs::path script = makeFile(folder.path(), "pre.sh", fs::perms::owner_all);
    // Readable but not executable, so choosing it later must bring up the warning that the first
    // script does not.
    const fs::path other = makeFile(folder.path(), "other.sh", fs::perms::owner_read);
    AutomationSettingsPane& pane = *showPane();
    // This row stays the same object through every change below, so the reference can be kept,
    // unlike the per-profile rows. Index 0 is the pre hook and 1 the post hook.
    HookRow& pre = *pane.hookRows().at(0);
    EXPECT_EQ(pre.pathLabel()->text(), "(no script selected)");
    EXPECT_FALSE(pre.clearButton()->isVisible());
    EXPECT_FALSE(pre.optionsLine()->isVisible());

    choose(pre, script);
    // Loads the hook from the defaults at each call, so the checks see what was stored and not
    // what the row displays.
    const auto stored = [this] { return AutomationHookSettings::loadGlobalHook(HookPhase::pre, defaults); };
    EXPECT_EQ(stored(), (HookScript{script.string(), 5, true}));
    EXPECT_TRUE(pre.optionsLine()->isVisible());
    EXPECT_FALSE(pre.warningLabel()->isVisible());
    EXPECT_EQ(pre.timeoutField()->text(), "5 s");

    pre.enabledToggle()->click();
    // Time-outs are held between 1 and 300 whichever way they are set. Typing 0 stores 1 and the
    // minus button stays at 1; typing 900 stores 300, the plus button stays at 300, and minus then
    // gives 299.
    commitTimeout(pre, "0");
    EXPECT_EQ(stored(), (HookScript{script.string(), 1, false})) << "clamped up to 1";
    pre.decrementButton()->click();
    EXPECT_EQ(stored()->timeoutSeconds, 1);
    commitTimeout(pre, "900");
    EXPECT_EQ(stored()->timeoutSeconds, 300) << "clamped down to 300";
    pre.incrementButton()->click();
    EXPECT_EQ(stored()->timeoutSeconds, 300);
    pre.decrementButton()->click();
    EXPECT_EQ(pre.timeoutField()->text(), "299 s");
    commitTimeout(pre, "soon");
    EXPECT_EQ(stored()->timeoutSeconds, 299) << "text that is no number changes nothing";
    // The field goes back to the stored value in its display form, so the rejected word does not
    // stay in view.
    EXPECT_EQ(pre.timeoutField()->text(), "299 s");

    // Opened without choose(), because the folder must be read while the panel is still open.
    pre.chooseScript();
    EXPECT_EQ(fs::path(window->findChild<QFileDialog*>("openPanel")->directory().absolutePath().toStdString()),
              fs::canonical(folder.path()))
        << "the panel starts in the script's folder";
    window->findChild<QFileDialog*>("openPanel")->reject();
    settleWindows();
    choose(pre, other);
    EXPECT_EQ(stored(), (HookScript{other.string(), 299, false})) << "a new file keeps the time-out and the switch";
    EXPECT_EQ(pre.warningLabel()->text(), "Not executable. Run \"chmod +x\" on the file.");
    choose(pre, std::nullopt);
    EXPECT_EQ(stored()->path, other.string()) << "cancelling changes nothing";

    pre.clearButton()->click();
    // Clearing removes the key altogether rather than storing a hook with an empty path.
    EXPECT_FALSE(defaults.dataValue(Defaults::rawValue(Defaults::Key::globalPreProfileHook)));
    EXPECT_EQ(pre.pathLabel()->text(), "(no script selected)");
    // The post hook has its own key, and nothing done to the pre row may have written to it.
    EXPECT_FALSE(AutomationHookSettings::loadGlobalHook(HookPhase::post, defaults));
}

TEST_F(AutomationSettingsPaneTest, WithoutProfilesThePerProfileSectionOnlySaysSo) {
    AutomationSettingsPane& pane = *showPane();
    // The two global rows do not depend on profiles and remain.
    EXPECT_EQ(pane.hookRows().size(), 2u);
    EXPECT_FALSE(pane.profileHooksContent()->findChild<QWidget*>("hookProfilePicker"));
    const QList<QLabel*> texts = pane.profileHooksContent()->findChildren<QLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front()->text(),
              "No profiles saved yet. Create one in the Profiles tab to attach per-profile hooks.");
}

TEST_F(AutomationSettingsPaneTest, PerProfileRowsWriteTheProfilesFileAndAFailedSaveIsOnlyLogged) {
    storeProfiles({kStudio, kTravel});
    const fs::path script = makeFile(folder.path(), "post.sh", fs::perms::owner_all);
    // Set up before the pane, so that whatever the pane logs from its start is collected and the
    // count of lines below is exact.
    test::CategoryLogLines logged{"AutomationSettingsPane"};
    AutomationSettingsPane& pane = *showPane();
    EXPECT_EQ(pane.selectedHookProfileID(), kStudio) << "none active: the first";
    ASSERT_EQ(profileRows(pane).size(), 2u);

    // The rows are fetched anew for each step, because a save may replace them and leave earlier
    // pointers dangling.
    choose(*profileRows(pane).at(1), script);
    EXPECT_EQ(profiles.loadAutomation(kStudio).postHook, (HookScript{script.string(), 5, true}));
    EXPECT_EQ(pane.profileHookRevision(), 1);
    EXPECT_FALSE(defaults.dataValue(Defaults::rawValue(Defaults::Key::globalPostProfileHook)))
        << "the global keys stay untouched";
    EXPECT_TRUE(profileRows(pane).at(1)->pathLabel()->text().endsWith("post.sh")) << "read back from the file";
    profileRows(pane).at(1)->clearButton()->click();
    // The profile then has no automation value at all, which differs from having one with both
    // hooks empty.
    EXPECT_FALSE(profiles.loadProfile(kStudio).automation) << "the last hook gone, no automation is stored";

    pane.selectHookProfile(kTravel);
    // The profile stays listed and chosen while its file is gone, which makes the next save fail
    // without touching permissions.
    fs::remove(profiles.profileFile(kTravel));
    choose(*profileRows(pane).at(0), script);
    // Three changes were made, a choice, a clearing and this failed one, but the count is 2, the
    // number of saves that went through.
    EXPECT_EQ(pane.profileHookRevision(), 2);
    const std::vector<std::string> lines = logged.sinceLastLook();
    ASSERT_EQ(lines.size(), 1u);
    // Compares the beginning only, since the reason after the colon depends on the system's error
    // text.
    EXPECT_TRUE(lines[0].starts_with("ERROR Failed to save pre hook for profile " + kTravel.string() + ": "))
        << lines[0];
    // The row shows what the profile's file holds, so a script that could not be saved does not
    // appear as chosen.
    EXPECT_EQ(profileRows(pane).at(0)->pathLabel()->text(), "(no script selected)");
    EXPECT_FALSE(alert());
}

TEST_F(AutomationSettingsPaneTest, DeletingTheChosenProfileMovesTheSelectionAndAllLabelsShareOneWidth) {
    storeProfiles({kStudio, kTravel});
    profiles.activeProfileID.set(kTravel);
    AutomationSettingsPane& pane = *showPane();
    EXPECT_EQ(pane.selectedHookProfileID(), kTravel);
    pane.selectHookProfile(kStudio);
    // Sets the list without kStudio, as a deletion would leave it. The selection is checked
    // without a turn of the loop, so it has to move as the list changes.
    profiles.profiles.set({metadata(kTravel)});
    EXPECT_EQ(pane.selectedHookProfileID(), kTravel) << "the active profile";
    const std::vector<HookRow*> rows = profileRows(pane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GE(pane.hookLabelWidth(), HookLabelWidthKey::minimumWidth);
    // Covers the global rows as well as the profile's. The shared width is no smaller than the
    // fixed minimum or any row's natural width, so the fields after the labels line up and no
    // label is cut short.
    for (HookRow* row : pane.hookRows()) {
        EXPECT_EQ(row->label()->minimumWidth(), pane.hookLabelWidth());
        EXPECT_LE(row->naturalLabelWidth(), pane.hookLabelWidth());
    }
}

}  // namespace
}  // namespace vell
