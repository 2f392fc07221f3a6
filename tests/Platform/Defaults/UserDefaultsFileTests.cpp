#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <variant>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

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
    EXPECT_THAT(filesInPreferences(), ElementsAre("com.dravik.Vell.plist", "com.dravik.Vell.plist.lock"))
        << "only the writers' lock file stays beside it";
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

// The file cannot be opened for now: its permissions deny it, and root's power to read past them is put aside for
// the calling thread while this lives.
class PermissionDenied {
public:
    explicit PermissionDenied(const std::filesystem::path& file) : file_(file) {
        std::filesystem::permissions(file_, std::filesystem::perms::none);
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~PermissionDenied() {
        ::syscall(SYS_capset, &header_, saved_);
        std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

private:
    std::filesystem::path file_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// No descriptor can be opened while this lives: the limit is lowered to the lowest free one. The sanitizers check
// a type they meet for the first time through a pipe, which needs descriptors too, so the same failure is met once
// before, on a domain whose file is a folder.
class DescriptorsExhausted {
public:
    explicit DescriptorsExhausted(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path() / "warm-up.plist");
        UserDefaults("warm-up").keys();
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit exhausted = saved_;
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
    UserDefaults("com.dravik.Vell").set("Key", 1);
    const std::string before = test::readFile(domainFile());
    std::optional<UserDefaults> defaults;
    Fault fault;
    GetParam().begin(fault, domainFile());
    defaults.emplace("com.dravik.Vell");
    EXPECT_EQ(defaults->value("Key"), std::nullopt);
    EXPECT_THROW(defaults->set("Other", 2), std::system_error);
    EXPECT_EQ(defaults->value("Key"), std::nullopt);
    fault.emplace<std::monostate>();

    EXPECT_EQ(test::readFile(domainFile()), before);
    EXPECT_TRUE(std::filesystem::exists(domainFile().string() + ".lock"));
    for (const std::string& name : filesInPreferences()) EXPECT_THAT(name, Not(HasSubstr("corrupt")));
    std::vector<std::string> errors;
    for (const auto& record : log.records()) {
        if (record.level == LogLevel::error && record.message.find(domainFile().string()) != std::string::npos) {
            errors.push_back(record.message);
        }
    }
    EXPECT_THAT(errors, ElementsAre(HasSubstr("cannot read " + domainFile().string()))) << "reported once";
    EXPECT_EQ(defaults->integerValue("Key"), 1) << "read once it can be";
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
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_THROW(defaults.set("Key", 1), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(domainFile()));
}

// Two processes writing one domain once kept about two thirds of their keys, every write reporting success.
TEST_F(UserDefaultsFileTest, TwoWriterProcessesLoseNoKey) {
    constexpr int kKeysEach = 200;
    std::vector<pid_t> writers;
    for (const std::string prefix : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefaults defaults("com.dravik.Vell");
            for (int key = 0; key < kKeysEach; ++key) defaults.set(prefix + std::to_string(key), key);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    for (const pid_t writer : writers) {
        int status = 0;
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
    for (int level = 0; level < 300; ++level) deep = PlistArray{std::move(deep)};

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
