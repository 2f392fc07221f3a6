#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UserDefaultsFileTest : public test::PreferencesFixture {
protected:
    std::filesystem::path domainFile() const { return preferences() / "com.dravik.Vell.plist"; }

    std::vector<std::string> filesInPreferences() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(preferences())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<PlistValue> decodedFile() const { return decodePlist(test::readFile(domainFile())); }
};

TEST_F(UserDefaultsFileTest, ThePreferencesFolderItMakesIsTheOwnersAlone) {
    ASSERT_FALSE(std::filesystem::exists(preferences()));
    const UserDefaults defaults("com.dravik.Vell");  // watching its file, before anything is written
    EXPECT_EQ(std::filesystem::status(preferences()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(UserDefaultsFileTest, StoresABinaryPropertyList) {
    UserDefaults("com.dravik.Vell").set("Key", 1);
    EXPECT_TRUE(test::readFile(domainFile()).starts_with("bplist00"));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}}));
}

TEST_F(UserDefaultsFileTest, ReadsAnXmlFileAndRewritesItAsBinary) {
    test::writeFile(domainFile(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Edited</key><true/></dict></plist>
)");
    UserDefaults defaults("com.dravik.Vell");
    EXPECT_EQ(defaults.boolValue("Edited"), true);

    defaults.set("Added", 2);
    EXPECT_TRUE(test::readFile(domainFile()).starts_with("bplist00"));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Added", 2}, {"Edited", true}}));
}

// A reader holding the file open, like a crash at any point of a write, sees one whole version or the other.
TEST_F(UserDefaultsFileTest, AWritePutsANewFileInPlaceAndLeavesNothingElse) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("First", 1);
    const int oldVersion = ::open(domainFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(oldVersion, 0);

    defaults.set("Second", 2);

    std::string oldBytes(4096, '\0');
    const ssize_t length = ::pread(oldVersion, oldBytes.data(), oldBytes.size(), 0);
    ::close(oldVersion);
    ASSERT_GT(length, 0);
    oldBytes.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(decodePlist(oldBytes), PlistValue(PlistDictionary{{"First", 1}}));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"First", 1}, {"Second", 2}}));
    EXPECT_THAT(filesInPreferences(), ElementsAre("com.dravik.Vell.plist"));
}

TEST_F(UserDefaultsFileTest, ALeftoverOfAnInterruptedWriteChangesNothing) {
    UserDefaults("com.dravik.Vell").set("Key", 1);
    test::writeFile(preferences() / "com.dravik.Vell.plist.a1B2c3", "bplist00 cut short");

    UserDefaults defaults("com.dravik.Vell");
    EXPECT_EQ(defaults.dictionaryRepresentation(), (PlistDictionary{{"Key", 1}}));
    defaults.set("Other", 2);
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}, {"Other", 2}}));
}

TEST_F(UserDefaultsFileTest, AFailedWriteThrowsAndChangesNothing) {
    test::writeFile(preferences() / "ByHost", "a file where the ByHost folder belongs");
    UserDefaults defaults("com.dravik.Vell", PreferencesHost::current);
    int notifications = 0;
    const auto observation = defaults.observe([&](const auto&) { ++notifications; });

    EXPECT_THROW(defaults.set("Key", 1), std::system_error);
    EXPECT_EQ(defaults.value("Key"), std::nullopt);
    EXPECT_EQ(notifications, 0);
}

struct CorruptCase {
    std::string name;
    std::string bytes;
};

void PrintTo(const CorruptCase& row, std::ostream* out) { *out << row.name; }

class CorruptFileTest : public UserDefaultsFileTest, public ::testing::WithParamInterface<CorruptCase> {
protected:
    // 2026-01-01 00:00:00 UTC on the wall clock.
    VirtualTime time;
    test::SystemLogRecorder log;
};

TEST_P(CorruptFileTest, IsLoggedAndSetAsideAndTheDomainStartsEmpty) {
    const std::filesystem::path aside = preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z";
    test::writeFile(domainFile(), GetParam().bytes);

    UserDefaults defaults("com.dravik.Vell");

    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(std::filesystem::exists(domainFile()));
    EXPECT_EQ(test::readFile(aside), GetParam().bytes);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].subsystem, "com.dravik.Vell");
    EXPECT_EQ(records[0].category, "Defaults");
    EXPECT_THAT(records[0].message, HasSubstr(domainFile().string()));
    EXPECT_THAT(records[0].message, HasSubstr(aside.string()));

    defaults.set("Fresh", true);
    EXPECT_EQ(UserDefaults("com.dravik.Vell").boolValue("Fresh"), true);
    EXPECT_EQ(log.records().size(), 1u) << "the bad version is reported once";
}

const std::string kBinarySample = encodeBinaryPlist(PlistDictionary{{"Key", "a value long enough to cut"}});

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptFileTest,
    ::testing::Values(CorruptCase{"Garbage", "this is not a property list"},
                      CorruptCase{"Empty", ""},
                      CorruptCase{"CutShortBinary", kBinarySample.substr(0, kBinarySample.size() - 12)},
                      CorruptCase{"ArrayAtTheRoot", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"}),
    [](const auto& info) { return info.param.name; });

class CorruptVersionTest : public UserDefaultsFileTest {
protected:
    VirtualTime time;
    test::SystemLogRecorder log;
};

TEST_F(CorruptVersionTest, AnEarlierFileSetAsideInTheSameSecondIsKept) {
    test::writeFile(domainFile(), "first bad version");
    UserDefaults("com.dravik.Vell").keys();
    test::writeFile(domainFile(), "second bad version");
    UserDefaults("com.dravik.Vell").keys();

    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z"), "first bad version");
    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z-2"), "second bad version");
    EXPECT_EQ(log.records().size(), 2u);
}

TEST_F(CorruptVersionTest, ABadVersionWrittenLaterIsSetAsideWhenRead) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("Key", 1);
    test::writeFile(domainFile(), "overwritten in place with garbage");

    EXPECT_EQ(defaults.value("Key"), std::nullopt);
    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z"),
              "overwritten in place with garbage");
    EXPECT_EQ(log.records().size(), 1u);
}

}  // namespace
}  // namespace vell
