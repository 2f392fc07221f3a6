/*
 * Tests how UserDefaults treats the property-list file behind a domain: how it is created and
 * replaced, and what happens when it cannot be read or written, is corrupt, is not a regular file,
 * is a link or nests too deep. The tests change settings through UserDefaults, then go past it to
 * the folder and compare bytes, file names and log records. PreferencesFixture gives each test a
 * fresh folder. Fixtures built on UserDefaultsFileTest add a log recorder or virtual time, and the
 * parameterized ones run one body over a table of faults or files.
 */
#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <variant>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class UserDefaultsFileTest : public test::PreferencesFixture {
protected:
    // The file is named after the domain, so this matches just the instances opened as
    // com.dravik.Vell without a host.
    std::filesystem::path domainFile() const { return preferences() / "com.dravik.Vell.plist"; }

    std::vector<std::string> filesInPreferences() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(preferences())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, while ElementsAre compares position by
        // position.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads the disk anew on each call and asks no UserDefaults instance, so it shows what was
    // stored and not what is held in memory.
    std::optional<PlistValue> decodedFile() const { return decodePlist(test::readFile(domainFile())); }
};

TEST_F(UserDefaultsFileTest, ThePreferencesFolderItMakesIsTheOwnersAlone) {
    // The folder must not exist yet, or its permissions would say nothing about how UserDefaults
    // creates it.
    ASSERT_FALSE(std::filesystem::exists(preferences()));
    const UserDefaults defaults("com.dravik.Vell");  // watching its file, before anything is written
    // The mask leaves the nine permission bits and drops set-id and sticky bits; what remains must
    // be 0700.
    EXPECT_EQ(std::filesystem::status(preferences()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(UserDefaultsFileTest, StoresABinaryPropertyList) {
    UserDefaults("com.dravik.Vell").set("Key", 1);
    // These eight bytes open a binary property list: the format's name and its version.
    EXPECT_TRUE(test::readFile(domainFile()).starts_with("bplist00"));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}}));
}

TEST_F(UserDefaultsFileTest, ReadsAnXmlFileAndRewritesItAsBinary) {
    test::writeFile(domainFile(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Edited</key><true/></dict></plist>
)");
    UserDefaults defaults("com.dravik.Vell");
    EXPECT_EQ(defaults.boolValue("Edited"), true);

    // A store rewrites the whole dictionary, so the key read from the XML must come out beside the
    // new one.
    defaults.set("Added", 2);
    EXPECT_TRUE(test::readFile(domainFile()).starts_with("bplist00"));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Added", 2}, {"Edited", true}}));
}

// A reader holding the file open, like a crash at any point of a write, sees one whole version or the other.
TEST_F(UserDefaultsFileTest, AWritePutsANewFileInPlaceAndLeavesNothingElse) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("First", 1);
    // The descriptor stays bound to the file as it was opened, even after another file takes over
    // its name.
    const int oldVersion = ::open(domainFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(oldVersion, 0);

    defaults.set("Second", 2);

    // Ample for a dictionary with one small integer; the string is cut to the length read below.
    std::string oldBytes(4096, '\0');
    const ssize_t length = ::pread(oldVersion, oldBytes.data(), oldBytes.size(), 0);
    ::close(oldVersion);
    // Stops here on an error or an empty read, because a negative length cast to size_t would ask
    // resize for an enormous string.
    ASSERT_GT(length, 0);
    oldBytes.resize(static_cast<std::size_t>(length));
    // Had the second store written into the same file, this descriptor would now show both keys or
    // a mixture.
    EXPECT_EQ(decodePlist(oldBytes), PlistValue(PlistDictionary{{"First", 1}}));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"First", 1}, {"Second", 2}}));
    EXPECT_THAT(filesInPreferences(), ElementsAre("com.dravik.Vell.plist", "com.dravik.Vell.plist.lock"))
        << "only the writers' lock file stays beside it";
}

// Interrupted writes once left their temporaries in the folder for good; a file of another name stays.
TEST_F(UserDefaultsFileTest, TheLeftoversOfInterruptedWritesGoWhenTheDomainIsOpened) {
    // Makes a valid domain file and its lock file, both of which the listing below expects to
    // survive.
    UserDefaults("com.dravik.Vell").set("Key", 1);
    test::writeFile(preferences() / "com.dravik.Vell.plist.saving-a1B2c3", "bplist00 cut short");
    test::writeFile(preferences() / "com.dravik.Vell.plist.backup", "the person's own");
    // Recording starts after the setup, so the single record expected below comes from opening the
    // domain again.
    test::SystemLogRecorder log;

    UserDefaults defaults("com.dravik.Vell");
    EXPECT_EQ(defaults.dictionaryRepresentation(), (PlistDictionary{{"Key", 1}}));
    EXPECT_THAT(filesInPreferences(),
                ElementsAre("com.dravik.Vell.plist", "com.dravik.Vell.plist.backup", "com.dravik.Vell.plist.lock"));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, LogLevel::notice);
    EXPECT_THAT(log.records()[0].message, HasSubstr("Removed 1 temporary file(s)"));
    // The cleanup must leave the domain writable, with its earlier key intact.
    defaults.set("Other", 2);
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}, {"Other", 2}}));
}

// A write that failed once threw out of the application's run loop and ended it.
TEST_F(UserDefaultsFileTest, AFailedWriteHoldsInMemoryIsToldOncePerKeyAndCauseAndIsStoredByALaterWrite) {
    // With a regular file in the middle of the path, opening anything beneath it fails with
    // ENOTDIR. Unlike a permission, this stops root as well.
    test::writeFile(preferences() / "ByHost", "a file where the ByHost folder belongs");
    test::SystemLogRecorder log;
    UserDefaults defaults("com.dravik.Vell", PreferencesHost::current);
    // The containers and the counter are declared before the observations that fill them, so they
    // outlive the callbacks holding references to them.
    std::vector<DefaultsChange> heard;
    const auto observation = defaults.observe([&](const auto& changes) {
        heard.insert(heard.end(), changes.begin(), changes.end());
    });
    std::vector<DefaultsWriteFailure> failures;
    int recoveries = 0;
    // A value reports a failure and nullopt reports recovery. The count of 0 checked before the
    // obstacle goes also shows that subscribing delivers no nullopt at first.
    const auto failureObservation = defaults.writeFailures().sink([&](const std::optional<DefaultsWriteFailure>& failure) {
        if (failure) {
            failures.push_back(*failure);
        } else {
            ++recoveries;
        }
    });

    EXPECT_FALSE(defaults.set("Key", 1));
    // The same key fails for the same cause again, so it adds a change but no second report. Three
    // failed stores thus give three changes and two failures.
    EXPECT_FALSE(defaults.set("Key", 2));
    EXPECT_FALSE(defaults.set("Other", true));

    EXPECT_EQ(defaults.dictionaryRepresentation(), (PlistDictionary{{"Key", 2}, {"Other", true}}));
    // Observers hear of each change although none was stored, and the second one carries the
    // unsaved 1 as its old value.
    EXPECT_EQ(heard, (std::vector<DefaultsChange>{{"Key", std::nullopt, 1}, {"Key", 1, 2}, {"Other", std::nullopt, true}}));
    // The indexing below needs both entries, so a wrong count ends the test here.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].key, "Key");
    EXPECT_EQ(failures[1].key, "Other");
    EXPECT_EQ(failures[0].cause, std::errc::not_a_directory);
    EXPECT_EQ(failures[0].file, preferencesFilePath(defaults.domain()));
    std::vector<std::string> logged;
    for (const auto& record : log.records()) {
        // Other records may be in the log too, so just the messages about failed stores are
        // compared.
        if (record.message.starts_with("Could not")) logged.push_back(record.message);
    }
    EXPECT_THAT(logged, ElementsAre(HasSubstr("Could not store \"Key\" in " + failures[0].file.string()),
                                    HasSubstr("Could not store \"Other\" in ")));
    EXPECT_EQ(defaults.writeFailure(), failures[1]);

    EXPECT_EQ(recoveries, 0);
    // With the obstacle gone the folder can be made, but nothing is stored until the next change
    // asks for it.
    std::filesystem::remove(preferences() / "ByHost");
    // This store carries the held Key and Other along with Third. Fourth then succeeds with
    // nothing outstanding, so recovery is not announced again.
    EXPECT_TRUE(defaults.set("Third", 3));
    EXPECT_TRUE(defaults.set("Fourth", 4));
    EXPECT_EQ(defaults.writeFailure(), std::nullopt);
    EXPECT_EQ(recoveries, 1) << "told once that every change is stored";
    // A separate instance answers from the file, which proves that the held changes were written
    // and not just kept in memory.
    EXPECT_EQ(UserDefaults("com.dravik.Vell", PreferencesHost::current).dictionaryRepresentation(),
              (PlistDictionary{{"Fourth", 4}, {"Key", 2}, {"Other", true}, {"Third", 3}}));
}

TEST_F(UserDefaultsFileTest, OnAFullDiskTheFileKeepsItsVersionAndTheChangeHoldsUntilTheDiskHasRoom) {
    UserDefaults("com.dravik.Vell").set("Key", 1);
    const std::string before = test::readFile(domainFile());
    UserDefaults defaults("com.dravik.Vell");
    // Held in an optional so that the fault can be ended in the middle of the test; in_place
    // builds it there without a copy or move.
    std::optional<test::FullDiskStandIn> full(std::in_place);

    EXPECT_FALSE(defaults.set("Key", 78));
    // Removing a key counts as a change like any other: it cannot be stored, and the later 79
    // replaces it.
    EXPECT_FALSE(defaults.remove("Key"));
    EXPECT_FALSE(defaults.set("Key", 79));
    full.reset();

    EXPECT_EQ(defaults.integerValue("Key"), 79);
    ASSERT_TRUE(defaults.writeFailure());
    EXPECT_EQ(defaults.writeFailure()->cause, std::errc::file_too_large);
    EXPECT_EQ(test::readFile(domainFile()), before);
    // The failed attempts must take their temporary files with them.
    EXPECT_THAT(filesInPreferences(), ElementsAre("com.dravik.Vell.plist", "com.dravik.Vell.plist.lock"));
    // Storing an unrelated key is enough to bring the held 79 to the file; 78 and the removal in
    // between leave no trace.
    EXPECT_TRUE(defaults.set("Other", 2));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 79}, {"Other", 2}}));
}

// The newer value wins: another writer's store of a key outlasts an unsaved change of it here.
TEST_F(UserDefaultsFileTest, AnotherWritersLaterValueReplacesAnUnsavedChange) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("Key", 1);
    {
        // The scope ends the fault before the other writer stores, so that writer succeeds while
        // the two changes here remain unsaved.
        const test::FullDiskStandIn full;
        EXPECT_FALSE(defaults.set("Key", 2));
        EXPECT_FALSE(defaults.set("Mine", 2));
    }
    // A second instance stands for another writer. It knows nothing of the unsaved 2, and the file
    // now holds Key = 3.
    UserDefaults("com.dravik.Vell").set("Key", 3);

    // The newer 3 displaces the unsaved 2, while Mine, which the other writer did not touch, keeps
    // its unsaved value.
    EXPECT_EQ(defaults.integerValue("Key"), 3);
    EXPECT_EQ(defaults.integerValue("Mine"), 2);
    // The store merges three sources: Key = 3 from the file, Mine = 2 still held here, and the new
    // More = 4.
    EXPECT_TRUE(defaults.set("More", 4));
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 3}, {"Mine", 2}, {"More", 4}}));
}

// The file cannot be opened for now: its permissions deny it, and root's power to read past them is put aside for
// the calling thread while this lives.
class PermissionDenied {
public:
    explicit PermissionDenied(const std::filesystem::path& file) : file_(file) {
        std::filesystem::permissions(file_, std::filesystem::perms::none);
        ::syscall(SYS_capget, &header_, saved_);
        // Works on a copy, because the destructor needs the saved sets unchanged.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32 and so lie in the first word. They leave just
        // the effective set; staying in the permitted set is what lets the destructor raise them
        // again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~PermissionDenied() {
        ::syscall(SYS_capset, &header_, saved_);
        std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

private:
    std::filesystem::path file_;
    // Version 3 of this interface splits each set into two 32-bit words, hence the arrays of two.
    // A pid of 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// No descriptor can be opened while this lives: the limit is lowered to the lowest free one. The sanitizers check
// a type they meet for the first time through a pipe, which needs descriptors too, so the same failure is met once
// before, on a domain whose file is a folder.
class DescriptorsExhausted {
public:
    explicit DescriptorsExhausted(const std::filesystem::path& file) {
        // A folder in the file's place makes the read in the next statement fail, which runs the
        // failure path once while descriptors are still available.
        std::filesystem::create_directories(file.parent_path() / "warm-up.plist");
        UserDefaults("warm-up").keys();
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // open returns the lowest free number. If 0 to 6 are taken it gives 7, and a limit of 7
        // then allows 0 to 6 and nothing new.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit exhausted = saved_;
        // Just the soft limit drops. The hard limit stays, so the destructor may raise the soft
        // one again without privileges.
        exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &exhausted);
    }
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// Each fault lasts until it is replaced by nothing; none of them has virtual functions, which the sanitizers could
// not check while descriptors are short.
using Fault = std::variant<std::monostate, PermissionDenied, DescriptorsExhausted>;

// The fault is built inside the caller's variant, so it lasts beyond the call to begin. A plain
// function pointer suffices because the lambdas capture nothing.
struct UnreadableCase {
    std::string name;
    void (*begin)(Fault& fault, const std::filesystem::path& file);
};

void PrintTo(const UnreadableCase& row, std::ostream* out) { *out << row.name; }

class UnreadableFileTest : public UserDefaultsFileTest, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    test::SystemLogRecorder log;
};

// Such a healthy file was once taken for a corrupt one: moved aside, and the domain read as empty.
TEST_P(UnreadableFileTest, IsLeftInPlaceAndNeitherReadNorWritten) {
    // The file is written and its bytes are noted while it can still be read.
    UserDefaults("com.dravik.Vell").set("Key", 1);
    const std::string before = test::readFile(domainFile());
    // Declared before the fault, so that if the test ends early the fault is lifted first and the
    // instance is destroyed under normal conditions.
    std::optional<UserDefaults> defaults;
    Fault fault;
    GetParam().begin(fault, domainFile());
    // Opened with the fault already in force, so this instance has not seen the file's contents.
    defaults.emplace("com.dravik.Vell");
    EXPECT_EQ(defaults->value("Key"), std::nullopt);
    EXPECT_FALSE(defaults->set("Other", 2));
    EXPECT_EQ(defaults->value("Key"), std::nullopt);
    // Replacing the alternative runs the fault's destructor. This must come before the checks,
    // which open files themselves.
    fault.emplace<std::monostate>();

    EXPECT_EQ(test::readFile(domainFile()), before);
    EXPECT_TRUE(std::filesystem::exists(domainFile().string() + ".lock"));
    for (const std::string& name : filesInPreferences()) EXPECT_THAT(name, Not(HasSubstr("corrupt")));
    std::vector<std::string> errors;
    for (const auto& record : log.records()) {
        // Selects the errors about reading this very file; the log may also hold records about the
        // failed store or the warm-up domain.
        if (record.level == LogLevel::error && record.message.starts_with("cannot read " + domainFile().string())) {
            errors.push_back(record.message);
        }
    }
    // Opening, two reads and a store all met the fault, yet they share one record.
    EXPECT_EQ(errors.size(), 1u) << "reported once";
    EXPECT_EQ(defaults->integerValue("Key"), 1) << "read once it can be";
    // The unsaved change is laid over the contents that can now be read, so both keys answer.
    EXPECT_EQ(defaults->integerValue("Other"), 2) << "the change made meanwhile still holds";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnreadableFileTest,
    ::testing::Values(UnreadableCase{"PermissionDenied",
                                     [](Fault& fault, const std::filesystem::path& file) {
                                         fault.emplace<PermissionDenied>(file);
                                     }},
                      UnreadableCase{"DescriptorsExhausted",
                                     [](Fault& fault, const std::filesystem::path& file) {
                                         fault.emplace<DescriptorsExhausted>(file);
                                     }}),
    [](const auto& info) { return info.param.name; });

// A directory where the file belongs opens but does not read.
TEST_F(UserDefaultsFileTest, AFileThatDoesNotReadIsNotSetAside) {
    std::filesystem::create_directories(domainFile());
    UserDefaults defaults("com.dravik.Vell");
    // The domain reads as empty without throwing, though nothing could be learned of its contents.
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(defaults.set("Key", 1));
    EXPECT_TRUE(std::filesystem::is_directory(domainFile()));
}

// Two processes writing one domain once kept about two thirds of their keys, every write reporting success.
TEST_F(UserDefaultsFileTest, TwoWriterProcessesLoseNoKey) {
    constexpr int kKeysEach = 200;
    std::vector<pid_t> writers;
    // The prefixes keep the writers' keys apart, a0 to a199 and b0 to b199, so a missing key can
    // only come from one process overwriting the other's store.
    for (const std::string prefix : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child opens its own instance and meets the other writer just through the file
        // system. It leaves by _exit, or it would go on with the parent's test body. _exit runs no
        // destructors, so each set must have reached the file by the time it returns.
        if (pid == 0) {
            UserDefaults defaults("com.dravik.Vell");
            for (int key = 0; key < kKeysEach; ++key) defaults.set(prefix + std::to_string(key), key);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    for (const pid_t writer : writers) {
        int status = 0;
        // Waiting for each child by pid makes sure both have finished before the keys are counted.
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(UserDefaults("com.dravik.Vell").keys().size(), 2u * kKeysEach);
}

// A file is replaced only by one that reads back: settings nested deeper than any reader follows are refused.
TEST_F(UserDefaultsFileTest, SettingsThatWouldNotReadBackAreRefusedBeforeAnythingIsWritten) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("Key", 1);
    PlistValue deep = PlistArray{};
    // Each round wraps the value in one more array: 300 rounds around the empty one give 301
    // levels, well past the limit of 256 named in the log messages tested below.
    for (int level = 0; level < 300; ++level) deep = PlistArray{std::move(deep)};

    // Such a value is refused with an exception, unlike a failed write, which returns false and
    // holds the change.
    EXPECT_THROW(defaults.set("Deep", std::move(deep)), std::invalid_argument);
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}}));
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
    // The suffix is the virtual clock's time in UTC, which makes the name predictable.
    const std::filesystem::path aside = preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z";
    test::writeFile(domainFile(), GetParam().bytes);

    // Opening the domain finds the bad contents; the checks that follow see the file already
    // moved.
    UserDefaults defaults("com.dravik.Vell");

    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(std::filesystem::exists(domainFile()));
    // Setting aside keeps the bytes exactly, so whatever can be saved from them remains available.
    EXPECT_EQ(test::readFile(aside), GetParam().bytes);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].subsystem, "com.dravik.Vell");
    EXPECT_EQ(records[0].category, "Defaults");
    EXPECT_THAT(records[0].message, HasSubstr(domainFile().string()));
    EXPECT_THAT(records[0].message, HasSubstr(aside.string()));

    // With the bad file out of the way, the next store creates a new one under the domain's name.
    defaults.set("Fresh", true);
    EXPECT_EQ(UserDefaults("com.dravik.Vell").boolValue("Fresh"), true);
    EXPECT_EQ(log.records().size(), 1u) << "the bad version is reported once";
}

// A valid encoding with its header and trailer, from which the table below cuts a piece.
const std::string kBinarySample = encodeBinaryPlist(PlistDictionary{{"Key", "a value long enough to cut"}});

// A binary property list ends in a 32-byte trailer that tells where its offset table lies. Cutting
// 12 bytes damages that trailer but leaves the header, so the file still looks binary. The array
// at the root is well-formed, but a domain needs a dictionary there.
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

// Virtual time stands still between the two reads, so both files ask for the same name.
TEST_F(CorruptVersionTest, AnEarlierFileSetAsideInTheSameSecondIsKept) {
    test::writeFile(domainFile(), "first bad version");
    // The temporary instance reads the bad file and moves it away, which frees the name for the
    // second version.
    UserDefaults("com.dravik.Vell").keys();
    test::writeFile(domainFile(), "second bad version");
    UserDefaults("com.dravik.Vell").keys();

    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z"), "first bad version");
    // The second file gets a number after the shared time stamp instead of replacing the first.
    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z-2"), "second bad version");
    EXPECT_EQ(log.records().size(), 2u);
}

TEST_F(CorruptVersionTest, ABadVersionWrittenLaterIsSetAsideWhenRead) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("Key", 1);
    // Written behind the back of an instance that is already open and has read a good version.
    test::writeFile(domainFile(), "overwritten in place with garbage");

    // The read notices that the file changed. It neither answers the earlier 1 nor throws, but
    // reports the key as absent.
    EXPECT_EQ(defaults.value("Key"), std::nullopt);
    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z"),
              "overwritten in place with garbage");
    EXPECT_EQ(log.records().size(), 1u);
}


// place creates the unusual file at the given path, and cause is the text expected in the one log
// record about it.
struct PlacedFileCase {
    std::string name;
    void (*place)(const std::filesystem::path& file);
    std::string cause;
};

void PrintTo(const PlacedFileCase& row, std::ostream* out) { *out << row.name; }

class PlacedFileTest : public UserDefaultsFileTest, public ::testing::WithParamInterface<PlacedFileCase> {
protected:
    test::SystemLogRecorder log;
};

// A domain file that was a FIFO held every reader at its start for good, and one that led to /dev/zero read until
// the kernel ended the process.
TEST_P(PlacedFileTest, IsNeitherWaitedOnNorReadNorReplaced) {
    std::filesystem::create_directories(preferences());
    GetParam().place(domainFile());
    // symlink_status looks at the link itself. Following it would report the character device
    // behind it and miss a link replaced by a file.
    const auto kind = std::filesystem::symlink_status(domainFile()).type();

    UserDefaults defaults("com.dravik.Vell");
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(defaults.set("Key", 1));
    // The failed store is held in memory, so the instance still answers with the new value.
    EXPECT_EQ(defaults.integerValue("Key"), 1);

    EXPECT_EQ(std::filesystem::symlink_status(domainFile()).type(), kind);
    for (const std::string& name : filesInPreferences()) EXPECT_THAT(name, Not(HasSubstr("corrupt")));
    std::vector<std::string> reads;
    for (const auto& record : log.records()) {
        if (record.message.starts_with("cannot read " + domainFile().string())) reads.push_back(record.message);
    }
    // Opening, reading and storing each run into the same file, but the log names the cause once.
    EXPECT_THAT(reads, ElementsAre(HasSubstr(GetParam().cause)));
}

// The first two cases would block or never end if read. The third is one byte over the bound, 8
// MiB + 1 = 8,388,609 bytes, and shows that the limit itself is enforced.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlacedFileTest,
    ::testing::Values(
        PlacedFileCase{"Fifo", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
                       "a FIFO: Not a regular file"},
        PlacedFileCase{"LinkToZero",
                       [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
                       "a character device: Not a regular file"},
        PlacedFileCase{"LargerThanTheBound",
                       [](const std::filesystem::path& file) {
                           // resize_file needs an existing file. Growing it this way sets the size
                           // without writing megabytes of data.
                           test::writeFile(file, "");
                           std::filesystem::resize_file(file, DomainFile::kMaximumSize + 1);
                       },
                       "larger than 8 MiB: File too large"}),
    [](const auto& info) { return info.param.name; });

TEST_F(UserDefaultsFileTest, SettingsTooLargeForTheFileHoldInMemoryAndTheFileStaysAsItWas) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("Key", 1);
    // The parentheses ask for kMaximumSize bytes of value 7; braces would list two elements. The
    // data alone reaches the bound, so with the header, the keys and the trailer the encoded file
    // must exceed it.
    const PlistData large(DomainFile::kMaximumSize, 7);

    EXPECT_FALSE(defaults.set("Large", large));
    EXPECT_EQ(defaults.dataValue("Large"), large);
    EXPECT_EQ(defaults.writeFailure()->cause, std::errc::file_too_large);
    // The oversized version is refused before it replaces anything, so the earlier contents stand.
    EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Key", 1}}));
}

TEST_F(UserDefaultsFileTest, ADomainFileThatIsALinkStaysOneAndItsTargetTakesTheWrites) {
    const std::filesystem::path dotfiles = root / "dotfiles" / "com.dravik.Vell.plist";
    // A throwaway domain produces a valid file, whose bytes then become the target of the link.
    UserDefaults("dotfiles-made").set("Kept", 1);
    test::writeFile(dotfiles, test::readFile(preferences() / "dotfiles-made.plist"));
    std::filesystem::create_symlink(dotfiles, domainFile());

    UserDefaults defaults("com.dravik.Vell");
    EXPECT_EQ(defaults.integerValue("Kept"), 1);
    EXPECT_TRUE(defaults.set("Added", 2));

    // Moving a new file onto the link's own path would have turned the link into a regular file.
    // It must still be a link to the same target.
    EXPECT_EQ(std::filesystem::read_symlink(domainFile()), dotfiles);
    // Read through the target's own path, to show that the write went there and kept the earlier
    // key.
    EXPECT_EQ(decodePlist(test::readFile(dotfiles)), PlistValue(PlistDictionary{{"Added", 2}, {"Kept", 1}}));
    EXPECT_EQ(UserDefaults("com.dravik.Vell").dictionaryRepresentation(),
              (PlistDictionary{{"Added", 2}, {"Kept", 1}}));
}

// Builds a dictionary whose middle key holds arrays nested to the given depth, with small values
// before and after it. The neighbours show whether reading goes on correctly past the part that is
// skipped. The key is inserted as it stands, so it must not need XML escaping.
std::string nestedArraysXml(const std::string& key, int depth) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Other</key>)"
                      R"(<integer>1</integer><key>)" + key + "</key>";
    // The opening tags come first and then as many closing ones, so the result is well-formed at
    // any depth, including 0.
    for (int level = 0; level < depth; ++level) xml += "<array>";
    for (int level = 0; level < depth; ++level) xml += "</array>";
    return xml + "<key>Last</key><string>kept</string></dict></plist>";
}

class DeepFileTest : public UserDefaultsFileTest {
protected:
    VirtualTime time;
    test::SystemLogRecorder log;
};

// A deep but valid file once cost the whole domain, set aside; deeper still, libplist ran out of stack reading it.
TEST_F(DeepFileTest, AKeyNestedTooDeepCostsThatKeyAloneAndIsToldOnce) {
    // Both depths are far beyond the limit of 256. The second round replaces the file with a new
    // version, which counts as a new occasion to report.
    for (const int depth : {50'000, 400'000}) {
        test::writeFile(domainFile(), nestedArraysXml("Deep", depth));

        UserDefaults defaults("com.dravik.Vell");
        EXPECT_EQ(defaults.dictionaryRepresentation(), (PlistDictionary{{"Last", "kept"}, {"Other", 1}})) << depth;
        // The store writes what was read plus the new key, so Deep is gone from the file
        // afterwards.
        EXPECT_TRUE(defaults.set("Added", true));
        EXPECT_EQ(decodedFile(), PlistValue(PlistDictionary{{"Added", true}, {"Last", "kept"}, {"Other", 1}}));
    }
    // Dropping a key must not also set the whole file aside.
    for (const std::string& name : filesInPreferences()) EXPECT_THAT(name, Not(HasSubstr("corrupt")));
    std::vector<std::string> messages;
    for (const auto& record : log.records()) messages.push_back(record.message);
    // Reading, storing and checking touch each version several times, yet two versions give
    // exactly two messages.
    EXPECT_THAT(messages, ElementsAre(HasSubstr("holds \"Deep\" nested deeper than 256 levels; reading the rest"),
                                      HasSubstr("holds \"Deep\" nested deeper than 256 levels")))
        << "once for each version";
}

TEST_F(DeepFileTest, AFileNestedTooDeepWhereNoKeyCanGoIsSetAsideSayingSo) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";
    // The arrays start at the root and are never closed. No dictionary key encloses them, so there
    // is nothing that could be dropped to save the rest.
    for (int level = 0; level < 100'000; ++level) xml += "<array>";
    test::writeFile(domainFile(), xml);

    EXPECT_TRUE(UserDefaults("com.dravik.Vell").keys().empty());
    // The file is kept byte for byte, and the log record below gives the nesting as the reason.
    EXPECT_EQ(test::readFile(preferences() / "com.dravik.Vell.plist.corrupt-20260101T000000Z"), xml);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_THAT(log.records()[0].message, HasSubstr("(nests deeper than 256 levels)"));
}

}  // namespace
}  // namespace vell
