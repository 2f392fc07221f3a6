/*
 * Checks the preferences store as its callers see it: values keeping their types, writers in
 * several instances or threads keeping each other's keys, and the file that each domain and host
 * choice leads to. Many tests write through one instance and read through a newly made one, so the
 * answer does not depend on what the writer remembers. A parameterised suite runs one test body
 * over a table of file locations. The last tests compare the folder and host identifier with the
 * environment and the machine.
 */
#include "Platform/Defaults/PlistValueConversion.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistSamples.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

namespace vell {
namespace {

using ::testing::ElementsAre;

class UserDefaultsTest : public test::PreferencesFixture {};

// Goes through set() once per entry, so the stored result is built up key by key rather than
// written as one dictionary.
void store(UserDefaults& defaults, const PlistDictionary& values) {
    for (const auto& [key, value] : values) {
        defaults.set(key, value);
    }
}

TEST_F(UserDefaultsTest, AnotherInstanceReadsBackEveryKindWithItsType) {
    const PlistDictionary sample = test::everyKindSample();
    {
        // The block destroys the writer before the reader is made, so the values must have been
        // stored by then.
        UserDefaults writer("com.dravik.Vell");
        store(writer, sample);
    }
    const UserDefaults reader("com.dravik.Vell");
    EXPECT_EQ(reader.dictionaryRepresentation(), sample);
    EXPECT_THAT(reader.keys(), ElementsAre("Array", "Bool", "Data", "Date", "Dictionary", "Integer", "Real", "String"));
}

TEST_F(UserDefaultsTest, TypedReadsAnswerValuesOfTheirKind) {
    const PlistDictionary sample = test::everyKindSample();
    UserDefaults defaults("com.dravik.Vell");
    store(defaults, sample);

    EXPECT_EQ(defaults.boolValue("Bool"), true);
    EXPECT_EQ(defaults.integerValue("Integer"), -42);
    EXPECT_EQ(defaults.realValue("Real"), 2.5);
    EXPECT_EQ(defaults.stringValue("String"), asString(sample.at("String")));
    EXPECT_EQ(defaults.dataValue("Data"), (PlistData{0x00, 0xff, 0x10}));
    EXPECT_EQ(defaults.dateValue("Date"), test::sampleDate());
    EXPECT_EQ(defaults.arrayValue("Array"), asArray(sample.at("Array")));
    EXPECT_EQ(defaults.dictionaryValue("Dictionary"), asDictionary(sample.at("Dictionary")));
}

// The conversion rules themselves are tabled in PlistValueConversionTests; these make sure every typed read
// goes through them.
TEST_F(UserDefaultsTest, TypedReadsAreAbsentForMissingKeysAndOtherKinds) {
    UserDefaults defaults("com.dravik.Vell");
    // 1.5 has no exact integer, so an integer read must be absent instead of cut to 1. The string
    // "1" must not be parsed into a number or a boolean.
    defaults.set("Fraction", 1.5);
    defaults.set("Digits", "1");

    EXPECT_EQ(defaults.value("Missing"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("Missing"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("Fraction"), std::nullopt);
    // The one typed read here that succeeds, showing that the absent answers for this key come
    // from its kind and not from a failed write.
    EXPECT_EQ(defaults.realValue("Fraction"), 1.5);
    EXPECT_EQ(defaults.boolValue("Digits"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("Digits"), std::nullopt);
    EXPECT_EQ(defaults.stringValue("Fraction"), std::nullopt);
    EXPECT_EQ(defaults.dataValue("Digits"), std::nullopt);
    EXPECT_EQ(defaults.dateValue("Fraction"), std::nullopt);
    EXPECT_EQ(defaults.arrayValue("Digits"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryValue("Digits"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovingAKeyOrTheWholeDomainForgetsIt) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("A", 1);
    defaults.set("B", 2);

    defaults.remove("A");
    // Removing a key that was not stored is accepted and leaves "B" alone.
    defaults.remove("Never stored");
    EXPECT_THAT(UserDefaults("com.dravik.Vell").keys(), ElementsAre("B"));

    defaults.removeDomain();
    EXPECT_FALSE(defaults.exists());
    // The file itself has to go, not just its contents, and the same instance must then read as
    // empty.
    EXPECT_FALSE(std::filesystem::exists(preferences() / "com.dravik.Vell.plist"));
    EXPECT_TRUE(defaults.keys().empty());
}

TEST_F(UserDefaultsTest, WritesKeepWhatAnotherWriterStoredMeanwhile) {
    UserDefaults first("com.dravik.Vell");
    UserDefaults second("com.dravik.Vell");
    first.set("A", 1);
    second.set("B", 2);
    // At this point the store holds A and B, but this instance last wrote A alone. The write must
    // add C to what is stored now; writing back its own older picture would lose B.
    first.set("C", 3);
    EXPECT_EQ(UserDefaults("com.dravik.Vell").dictionaryRepresentation(),
              (PlistDictionary{{"A", 1}, {"B", 2}, {"C", 3}}));
}

TEST_F(UserDefaultsTest, ReadsSeeOtherWritersAtOnceWithoutARunLoop) {
    std::optional<std::int64_t> seen;
    std::thread([&] {
        const UserDefaults reader("com.dravik.Vell");  // no run loop on this thread, so nothing watches
        // Written after the reader was made, so the reader has to look at the store again when
        // asked.
        UserDefaults("com.dravik.Vell").set("Count", 5);
        seen = reader.integerValue("Count");
    }).join();
    EXPECT_EQ(seen, 5);
}

TEST_F(UserDefaultsTest, WritesFromManyThreadsAllLand) {
    constexpr int kThreads = 4;
    constexpr int kWritesPerThread = 10;
    UserDefaults defaults("com.dravik.Vell");
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The shared instance is captured by reference and outlives the threads, which are
        // joined below.
        writers.emplace_back([&defaults, thread] {
            for (int write = 0; write < kWritesPerThread; ++write) {
                // Thread 2's eighth write uses "Key 2.7", so the 4 times 10 writes have 40
                // distinct keys and a lost write shows as a smaller count.
                defaults.set("Key " + std::to_string(thread) + "." + std::to_string(write), write);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(UserDefaults("com.dravik.Vell").keys().size(), std::size_t{kThreads * kWritesPerThread});
}

TEST_F(UserDefaultsTest, StandardIsTheApplicationDomainOutsideABundle) {
    EXPECT_EQ(UserDefaults::standard().domain(), (DefaultsDomain{"com.dravik.Vell", PreferencesHost::any}));
}

TEST_F(UserDefaultsTest, DomainsListsStoredDomainsButNotTheGlobalOneOrOtherFiles) {
    // Stored in the order b, a and expected sorted. The current-host domain is kept in the ByHost
    // subfolder and must not be listed.
    UserDefaults("com.b").set("Key", 1);
    UserDefaults("com.a").set("Key", 1);
    UserDefaults(std::string(kGlobalDomainName)).set("Key", 1);
    UserDefaults("com.c", PreferencesHost::current).set("Key", 1);
    // These names contain ".plist" but do not end in it, so neither may be reported as a domain.
    test::writeFile(preferences() / "com.d.plist.Xy12Z9", "left by an interrupted write");
    test::writeFile(preferences() / "com.e.plist.corrupt-20260101T000000Z", "set aside");
    EXPECT_THAT(UserDefaults::domains(), ElementsAre("com.a", "com.b"));
}

TEST_F(UserDefaultsTest, RefusesDomainNamesThatAreNoSingleFileName) {
    // A name becomes part of a file name, so one with a slash would lead into another folder. The
    // constructor itself must throw.
    for (const char* name : {"", ".", "..", "com/x", "../escape"}) {
        EXPECT_THROW(UserDefaults{name}, std::invalid_argument) << '"' << name << '"';
    }
}

struct LocationCase {
    // Becomes the end of the test's name, so it must be unique among the rows and use only
    // letters, digits and underscores.
    std::string name;
    std::string domain;
    PreferencesHost host;
    std::string file;  // relative to the Preferences folder; <host> stands for the host identifier
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, and would
// otherwise print the raw bytes of the struct.
void PrintTo(const LocationCase& row, std::ostream* out) { *out << row.name; }

class PreferencesLocationTest : public test::PreferencesFixture, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(PreferencesLocationTest, StoresEachDomainInItsOwnFile) {
    std::string file = GetParam().file;
    // The identifier differs between machines, so the table holds a placeholder that is filled in
    // here; 6 is the length of "<host>". Rows without it are used as they are.
    if (const auto host = file.find("<host>"); host != std::string::npos) {
        file.replace(host, 6, currentHostIdentifier());
    }
    UserDefaults(GetParam().domain, GetParam().host).set("Key", true);

    // The first check shows where the write really landed, the second that the path function names
    // the same place.
    EXPECT_TRUE(std::filesystem::is_regular_file(preferences() / file)) << file;
    EXPECT_EQ(preferencesFilePath({GetParam().domain, GetParam().host}), preferences() / file);
}

// The global domain does not use its own name for the file but ".GlobalPreferences". A
// current-host row adds the ByHost folder and puts the identifier before the extension.
INSTANTIATE_TEST_SUITE_P(
    Domains, PreferencesLocationTest,
    ::testing::Values(
        LocationCase{"Application", "com.dravik.Vell", PreferencesHost::any, "com.dravik.Vell.plist"},
        LocationCase{"Service", "com.dravik.Vell.Pellis", PreferencesHost::any, "com.dravik.Vell.Pellis.plist"},
        LocationCase{"Global", "NSGlobalDomain", PreferencesHost::any, ".GlobalPreferences.plist"},
        LocationCase{"CurrentHostGlobal", "NSGlobalDomain", PreferencesHost::current,
                     "ByHost/.GlobalPreferences.<host>.plist"},
        LocationCase{"CurrentHostApplication", "com.dravik.Vell", PreferencesHost::current,
                     "ByHost/com.dravik.Vell.<host>.plist"}),
    [](const auto& info) { return info.param.name; });

TEST_F(UserDefaultsTest, PreferencesFolderFallsBackToDotConfigWhenXdgConfigHomeIsUnsetOrRelative) {
    EXPECT_EQ(preferencesDirectory(), preferences());
    // The empty optional stands for an unset variable. A relative path counts as unset too, as the
    // XDG base directory rules ask for absolute paths.
    for (const std::optional<std::string>& configHome :
         {std::optional<std::string>(), std::optional<std::string>("relative")}) {
        setEnvironment("XDG_CONFIG_HOME", configHome);
        EXPECT_EQ(preferencesDirectory(), root / "home" / ".config" / "Vell" / "Preferences");
    }
}

TEST_F(UserDefaultsTest, HostIdentifierIsTheMachineIdentifier) {
    std::ifstream machineId("/etc/machine-id");
    std::string expected;
    // Extraction skips white space and so leaves out the line's end. It fails when the file is
    // missing or has no word in it, and then the fixed identifier is expected.
    if (!(machineId >> expected)) {
        expected = "00000000-0000-0000-0000-000000000000";
    }
    EXPECT_EQ(currentHostIdentifier(), expected);
}

}  // namespace
}  // namespace vell
