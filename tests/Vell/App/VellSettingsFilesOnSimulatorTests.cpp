#include "Platform/Defaults/PlistCoding.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

// The real Vell on `vell-sim serve` with the settings, profiles and caches files that a careless person, a dotfiles
// set-up, a killed process or a full disk leave behind: it starts, sets up and answers, and leaves each file as it
// found it unless it can use it.

namespace vell::test {
namespace {

namespace fs = std::filesystem;

using ::testing::HasSubstr;
using ::testing::Not;

// Root reads and writes past permission bits: run as root, Vell and the services it starts lose that power, and
// meet the bits as any other user's processes do.
std::vector<std::string> boundByPermissions() {
    if (::geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
            "--bounding-set=-dac_override,-dac_read_search"};
}

enum class Under { preferences, profiles };

// What a path is, as far as the test cares: its kind and its permission bits.
using Standing = std::pair<fs::file_type, fs::perms>;

struct UnusableCase {
    std::string name;
    Under under;
    // The file or folder made unusable, within its folder.
    std::string path;
    void (*spoil)(const fs::path& at);
    // Checks that it is as it was, as far as Vell is concerned.
    std::function<void(const fs::path& at)> expectIntact;
};

void PrintTo(const UnusableCase& row, std::ostream* out) { *out << row.name; }

Standing standing(const fs::path& at) {
    const fs::file_status status = fs::symlink_status(at);
    return {status.type(), status.permissions()};
}

std::function<void(const fs::path&)> standsAs(Standing expected) {
    return [expected](const fs::path& at) { EXPECT_EQ(standing(at), expected); };
}

// The simulated Mac, run as root, may write the status items' keys into a file Vell cannot read; what the file
// held is kept all the same.
void stillHoldsShowOnHover(const fs::path& at) {
    fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
    const auto stored = decodePlist(readFile(at));
    ASSERT_TRUE(stored && stored->getIf<PlistDictionary>());
    EXPECT_EQ(stored->getIf<PlistDictionary>()->at("ShowOnHover"), PlistValue(true));
}

fs::path preferencesUnder(const fs::path& configHome) { return configHome / "Vell" / "Preferences"; }
fs::path profilesUnder(const fs::path& home) { return home / "data" / "Vell" / "Profiles"; }

class VellOnUnusableSettingsTest : public VellOnSimulatorTest, public ::testing::WithParamInterface<UnusableCase> {
protected:
    VellOnUnusableSettingsTest()
        : VellOnSimulatorTest(
              [this](const fs::path& configHome) {
                  const fs::path at = spoiledPath(configHome, home.path());
                  fs::create_directories(at.parent_path());
                  if (!GetParam().path.empty()) fs::remove(at);
                  GetParam().spoil(at);
              },
              kWideDisplay, boundByPermissions()) {}

    // The folders can go, whatever the test left of them.
    void TearDown() override {
        std::error_code ignored;
        const fs::file_type kind = fs::symlink_status(spoiled(), ignored).type();
        if (kind == fs::file_type::directory) fs::permissions(spoiled(), fs::perms::owner_all, ignored);
        if (kind == fs::file_type::regular) {
            fs::permissions(spoiled(), fs::perms::owner_read | fs::perms::owner_write, ignored);
        }
    }

    static fs::path spoiledPath(const fs::path& configHome, const fs::path& home) {
        const fs::path folder =
            GetParam().under == Under::preferences ? preferencesUnder(configHome) : profilesUnder(home);
        return GetParam().path.empty() ? folder : folder / GetParam().path;
    }
    fs::path spoiled() const { return spoiledPath(simulator.configHome(), home.path()); }
};

// Each once ended Vell at every launch before its items appeared, or held it in its first read for good.
TEST_P(VellOnUnusableSettingsTest, StartsOnTheDefaultsAndLeavesTheFileAsItWas) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return isListening(); }));
    EXPECT_EQ(vell.poll(), std::nullopt) << "Vell still runs";

    GetParam().expectIntact(spoiled());
    std::error_code unreadable;
    for (fs::directory_iterator entry(preferencesUnder(simulator.configHome()), unreadable), end;
         !unreadable && entry != end;
         entry.increment(unreadable)) {
        EXPECT_THAT(entry->path().filename().string(), Not(HasSubstr("corrupt"))) << "nothing healthy set aside";
    }
}

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kOwnerReadSearch = fs::perms::owner_read | fs::perms::owner_exec;

void fifoAt(const fs::path& at) {
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    fs::permissions(at, kOwnerReadWrite);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VellOnUnusableSettingsTest,
    ::testing::Values(
        UnusableCase{"SettingsFileWithoutPermissions", Under::preferences, "com.dravik.Vell.plist",
                     [](const fs::path& at) {
                         writeFile(at, encodeBinaryPlist(PlistDictionary{{"ShowOnHover", true}}));
                         fs::permissions(at, fs::perms::none);
                     },
                     stillHoldsShowOnHover},
        UnusableCase{"PreferencesFolderWithoutPermissions", Under::preferences, "",
                     [](const fs::path& at) { fs::permissions(at, fs::perms::none); },
                     standsAs({fs::file_type::directory, fs::perms::none})},
        UnusableCase{"PreferencesFolderReadOnly", Under::preferences, "",
                     [](const fs::path& at) { fs::permissions(at, kOwnerReadSearch); },
                     standsAs({fs::file_type::directory, kOwnerReadSearch})},
        UnusableCase{"SettingsFileAFolder", Under::preferences, "com.dravik.Vell.plist",
                     [](const fs::path& at) {
                         fs::create_directory(at);
                         fs::permissions(at, fs::perms::owner_all);
                     },
                     standsAs({fs::file_type::directory, fs::perms::owner_all})},
        UnusableCase{"PreferencesFolderADanglingLink", Under::preferences, "",
                     [](const fs::path& at) {
                         fs::remove_all(at);
                         fs::create_symlink(at.parent_path() / "gone" / "Preferences", at);
                     },
                     standsAs({fs::file_type::symlink, fs::perms::all})},
        UnusableCase{"SettingsFileAFifo", Under::preferences, "com.dravik.Vell.plist", fifoAt,
                     standsAs({fs::file_type::fifo, kOwnerReadWrite})},
        UnusableCase{"SettingsFileALinkToDevZero", Under::preferences, "com.dravik.Vell.plist",
                     [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
                     standsAs({fs::file_type::symlink, fs::perms::all})},
        UnusableCase{"ProfilesManifestAFifo", Under::profiles, "profiles.json", fifoAt,
                     standsAs({fs::file_type::fifo, kOwnerReadWrite})}),
    [](const auto& info) { return info.param.name; });

// Files Vell can use, though not as it writes them itself.
class VellOnUnusualSettingsTest : public VellSettingsOnSimulatorTest {
protected:
    explicit VellOnUnusualSettingsTest(Preparation more) : VellSettingsOnSimulatorTest(std::move(more)) {}

    fs::path preferences() const { return preferencesUnder(simulator.configHome()); }
    fs::path domainFile() const { return preferences() / "com.dravik.Vell.plist"; }
    // Vell's writes at its start are done once it is set up and its pass of the items is saved.
    bool waitUntilWritten(const std::string& key) {
        return waitFor([&] { return defaults({"read", kDomain, key}).status == 0; });
    }
};

std::string deepXmlDomain() {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                      R"(<key>hasCompletedFirstLaunch</key><true/><key>ShowOnHover</key><true/><key>Deep</key>)";
    for (int level = 0; level < 50'000; ++level) xml += "<array>";
    for (int level = 0; level < 50'000; ++level) xml += "</array>";
    return xml + "</dict></plist>";
}

class VellOnADeepSettingsFileTest : public VellOnUnusualSettingsTest {
protected:
    VellOnADeepSettingsFileTest()
        : VellOnUnusualSettingsTest([](const fs::path& configHome) {
              writeFile(preferencesUnder(configHome) / "com.dravik.Vell.plist", deepXmlDomain());
          }) {}
};

// Such a file, valid but deep, once cost the whole domain: set aside, Vell started as on a first launch.
TEST_F(VellOnADeepSettingsFileTest, OnlyTheKeyNestedTooDeepIsLost) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilWritten("hasMigratedPerDisplayZelBar"));

    EXPECT_EQ(defaults({"read", kDomain, "ShowOnHover"}).out, "1\n");
    EXPECT_EQ(defaults({"read", kDomain, "Deep"}).status, 1);
    for (const auto& entry : fs::directory_iterator(preferences())) {
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("corrupt")));
    }
}

class VellOnALinkedSettingsFileTest : public VellOnUnusualSettingsTest {
protected:
    VellOnALinkedSettingsFileTest()
        : VellOnUnusualSettingsTest([this](const fs::path& configHome) {
              const fs::path file = preferencesUnder(configHome) / "com.dravik.Vell.plist";
              const fs::path target = dotfilesUnder(home.path());
              fs::create_directories(target.parent_path());
              fs::rename(file, target);
              fs::create_symlink(target, file);
          }) {}

    static fs::path dotfilesUnder(const fs::path& home) { return home / "dotfiles" / "com.dravik.Vell.plist"; }
    fs::path dotfiles() const { return dotfilesUnder(home.path()); }
};

// A dotfiles set-up once lost its link at the first write: a regular file took its place, the file it led to stale.
TEST_F(VellOnALinkedSettingsFileTest, TheLinkStaysAndTheFileItLeadsToTakesTheWrites) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilWritten("hasMigratedPerDisplayZelBar"));

    EXPECT_EQ(fs::read_symlink(domainFile()), dotfiles());
    const auto stored = decodePlist(readFile(dotfiles()));
    ASSERT_TRUE(stored && stored->getIf<PlistDictionary>());
    const PlistDictionary& values = *stored->getIf<PlistDictionary>();
    EXPECT_TRUE(values.contains("hasMigratedPerDisplayZelBar"));
    EXPECT_TRUE(values.contains("hasCompletedFirstLaunch")) << "what was there before is kept";
}

class VellAfterAnInterruptedSaveTest : public VellOnUnusualSettingsTest {
protected:
    VellAfterAnInterruptedSaveTest()
        : VellOnUnusualSettingsTest([this](const fs::path& configHome) {
              const fs::path folder = preferencesUnder(configHome);
              writeFile(folder / "com.dravik.Vell.plist.saving-a1B2c3", "bplist00 cut short");
              writeFile(folder / "com.dravik.Vell.plist.backup", "the person's own");
              writeFile(profilesUnder(home.path()) / "profiles.json.saving-Z9y8X7", "[");
          }) {}

    fs::path profiles() const { return profilesUnder(home.path()); }
};

// Killed while saving, Vell once left its temporary files in Preferences and Profiles for good.
TEST_F(VellAfterAnInterruptedSaveTest, TheNextStartRemovesWhatTheSaveLeftAndNothingElse) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;

    EXPECT_FALSE(fs::exists(preferences() / "com.dravik.Vell.plist.saving-a1B2c3"));
    EXPECT_FALSE(fs::exists(profiles() / "profiles.json.saving-Z9y8X7"));
    EXPECT_EQ(readFile(preferences() / "com.dravik.Vell.plist.backup"), "the person's own");
}

// A private mount namespace needs the administrator's capability; without it there is no small file system to fill.
bool canMountPrivately() {
    return runTool("/usr/bin/unshare", {"--mount", "/bin/true"}).status == 0;
}

// Vell's Preferences folder on a file system of its own, of 256 KiB, filled up before Vell starts: Vell and the
// services it starts see it, the test, the simulated Mac and the `defaults` tool the folder beneath.
std::vector<std::string> onAFullDisk() {
    return {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
            R"(prefs="$XDG_CONFIG_HOME/Vell/Preferences" && kept=$(mktemp -d) && cp -a "$prefs/." "$kept/" &&)"
            R"( mount -t tmpfs -o size=256k tmpfs "$prefs" && cp -a "$kept/." "$prefs/" && rm -rf "$kept" &&)"
            R"( { cat /dev/zero > "$prefs/filler" 2>/dev/null; true; } && exec "$1")",
            "sh"};
}

class VellOnAFullDiskTest : public VellSettingsOnSimulatorTest {
protected:
    VellOnAFullDiskTest()
        : VellSettingsOnSimulatorTest(
              [](const fs::path& configHome) {
                  for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding", "SettingsURIEnabled"}) {
                      ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
                  }
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "General"}).status, 0);
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SettingsURIWhitelist", "-array",
                                                     "com.apple.finder"})
                                .status,
                            0);
              },
              canMountPrivately() ? onAFullDisk() : Launcher{}) {}

    // The notice's symbol and glass are orange; nothing else near the window's top is.
    bool showsTheNotice(const Rect& frame) {
        const Screenshot screen = look();
        for (double y = frame.minY() + 30; y < frame.minY() + 110; y += 1) {
            for (double x = frame.minX() + 10; x < frame.maxX() - 10; x += 1) {
                const Screenshot::Colour colour = screen.at({x, y});
                if (colour[0] > 220 && colour[1] > 110 && colour[1] < 180 && colour[2] < 80) return true;
            }
        }
        return false;
    }
};

// A trusted settings URL or a click on a pane once ended Vell at its first write: "No space left on device" thrown
// through the run loop into std::terminate.
TEST_F(VellOnAFullDiskTest, AChangeByURLOrInAPaneHoldsAndThePersonIsToldOnce) {
    if (!canMountPrivately()) GTEST_SKIP() << "no private mount namespace for a small file system here";
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"open-url", "vell://set?key=rehideInterval&value=78", "--from", "com.apple.finder"}).status,
              0);
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    EXPECT_EQ(vell.poll(), std::nullopt) << "the URL's write left Vell running";
    std::optional<Point> firstSwitch;
    ASSERT_TRUE(waitFor([&] { return (firstSwitch = findSwitch(look(), *frame)).has_value(); }));
    ASSERT_TRUE(click(*firstSwitch));

    EXPECT_TRUE(waitFor([&] { return showsTheNotice(*frame); })) << "the notice names the full disk";
    EXPECT_EQ(vell.poll(), std::nullopt) << "the pane's write left Vell running";
    EXPECT_TRUE(waitFor([&] { return settingsWindowIsKey(simulator.run({"windows"}).out); })) << "and it answers";
}

}  // namespace
}  // namespace vell::test
