/*
 * Runs the command line tool as a child process and checks its exit status, its two output streams
 * and the preferences it leaves behind. UserDefaults is used in the test process as the second
 * party: it prepares what the tool then reads, or reads what the tool has written, so the two meet
 * only in the stored preferences. Three tables drive the value tests: one goes from arguments to
 * storage and back, one from storage to printed text, and one lists commands that must fail and
 * change nothing. The remaining tests cover whole domains, the host-specific domain, unreadable
 * files, a full disk and concurrent writers.
 */
#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistSamples.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <limits>
#include <thread>

namespace vell {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The command vectors hold std::string, to which a string_view does not convert implicitly, hence
// the std::string(kDomain) throughout. Expected messages, file names and the failure table spell
// the same name out, so a change here must be made there too.
constexpr std::string_view kDomain = "com.dravik.Vell";

class DefaultsToolTest : public test::PreferencesFixture {
protected:
    // Answers failures as well as successes, so a test that expects an error calls this and checks
    // the status itself.
    test::ToolResult defaults(const std::vector<std::string>& arguments) {
        return test::runTool("defaults", arguments);
    }

    // Runs a command that must succeed without complaint and answers what it printed.
    std::string succeeding(const std::vector<std::string>& arguments) {
        const test::ToolResult result = defaults(arguments);
        // These checks are non-fatal because GoogleTest's ASSERT macros need a function returning
        // void. After a failure the output is still returned, and the caller's own comparison runs
        // too.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.err, IsEmpty());
        return result.out;
    }
};

// One row of the write table: `value` holds the arguments that follow the key, `stored` what
// UserDefaults must then answer, and `printed` the exact output of a later read, newline included.
struct WriteCase {
    std::string name;
    std::vector<std::string> value;
    PlistValue stored;
    std::string printed;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const WriteCase& row, std::ostream* out) { *out << row.name; }

// GoogleTest builds a new fixture object for each row, so every row goes through the fixture's
// set-up and tear-down on its own.
class DefaultsToolWriteTest : public DefaultsToolTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DefaultsToolWriteTest, StoresTheTypedValueAndReadsItBack) {
    std::vector<std::string> write{"write", std::string(kDomain), "Key"};
    write.insert(write.end(), GetParam().value.begin(), GetParam().value.end());

    EXPECT_THAT(succeeding(write), IsEmpty());
    // The value is checked from the test process before the tool reads it back. A mistake that the
    // tool made alike in writing and reading would pass the next check but not this one.
    EXPECT_EQ(UserDefaults(std::string(kDomain)).value("Key"), GetParam().stored);
    EXPECT_EQ(succeeding({"read", std::string(kDomain), "Key"}), GetParam().printed);
}

// A type flag covers only the one item after it: in `a -int 2 "b c"` the 2 is an integer and "b c"
// is text again. -array with no items is a valid empty array. Dictionary keys print in sorted
// order, so name, count, on comes back as count, name, on. Data prints in groups of four bytes,
// which splits five bytes into 0a0b0c0d and 0e. The two integer limits are -2^63 and 2^64 - 1. Row
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, DefaultsToolWriteTest,
    ::testing::Values(
        WriteCase{"PlainText", {"hello"}, "hello", "hello\n"},
        WriteCase{"String", {"-string", "two words"}, "two words", "two words\n"},
        WriteCase{"StringThatLooksLikeAFlag", {"-string", "-int"}, "-int", "-int\n"},
        WriteCase{"BoolYes", {"-bool", "YES"}, true, "1\n"},
        WriteCase{"BoolFalse", {"-bool", "false"}, false, "0\n"},
        WriteCase{"BoolNo", {"-bool", "no"}, false, "0\n"},
        WriteCase{"BooleanOne", {"-boolean", "1"}, true, "1\n"},
        WriteCase{"Int", {"-int", "42"}, 42, "42\n"},
        WriteCase{"IntegerSmallest", {"-integer", "-9223372036854775808"}, std::numeric_limits<std::int64_t>::min(),
                  "-9223372036854775808\n"},
        WriteCase{"IntegerLargest", {"-integer", "18446744073709551615"}, std::numeric_limits<std::uint64_t>::max(),
                  "18446744073709551615\n"},
        WriteCase{"Float", {"-float", "2.5"}, 2.5, "2.5\n"},
        WriteCase{"FloatWhole", {"-float", "3"}, 3.0, "3\n"},
        WriteCase{"FloatShortest", {"-float", "0.1"}, 0.1, "0.1\n"},
        WriteCase{"Data", {"-data", "0A0b0c0d0e"}, PlistData{0x0a, 0x0b, 0x0c, 0x0d, 0x0e}, "<0a0b0c0d 0e>\n"},
        WriteCase{"Array", {"-array", "a", "-int", "2", "b c"}, PlistArray{"a", 2, "b c"},
                  "(\n    a,\n    2,\n    \"b c\"\n)\n"},
        WriteCase{"EmptyArray", {"-array"}, PlistArray{}, "(\n)\n"},
        WriteCase{"Dict", {"-dict", "name", "Vell", "count", "-int", "1", "on", "-bool", "yes"},
                  PlistDictionary{{"count", 1}, {"name", "Vell"}, {"on", true}},
                  "{\n    count = 1;\n    name = Vell;\n    on = 1;\n}\n"}),
    [](const auto& info) { return info.param.name; });

// One row of the print table. Its value is stored through UserDefaults instead of the tool's
// arguments, so a row can hold dates and nested collections, which the write table does not build.
struct FormatCase {
    std::string name;
    PlistValue stored;
    std::string printed;
};

void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }

class DefaultsToolFormatTest : public DefaultsToolTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DefaultsToolFormatTest, PrintsValuesAsTheMacOSToolDoes) {
    // The tool is another process and sees this value only if it has reached storage by the time
    // the tool starts.
    UserDefaults(std::string(kDomain)).set("Key", GetParam().stored);
    EXPECT_EQ(succeeding({"read", std::string(kDomain), "Key"}), GetParam().printed);
}

// A string alone prints raw, but inside a collection it is quoted and escaped unless it is plain:
// Plain42 stays bare, while a dot, hyphen, space, quote, backslash or line break brings quotes.
// Keys follow the same rule, and the underscore of _private is enough to quote it. A date is bare
// alone and quoted in a collection, since its text holds spaces. Booleans print as 1 and 0. Each
// nesting level indents by four spaces, and an empty array still takes two lines.
INSTANTIATE_TEST_SUITE_P(
    Values, DefaultsToolFormatTest,
    ::testing::Values(
        FormatCase{"DateAlone", test::sampleDate(), "2024-05-01 09:30:15 +0000\n"},
        // Found by fuzzing: printing the distant past overflowed the system clock.
        FormatCase{"DistantPastAndFuture",
                   PlistArray{PlistDate(std::chrono::sys_days{std::chrono::year{1} / 1 / 1}),
                              PlistDate(std::chrono::sys_days{std::chrono::year{4001} / 1 / 1})},
                   "(\n    \"0001-01-01 00:00:00 +0000\",\n    \"4001-01-01 00:00:00 +0000\"\n)\n"},
        FormatCase{"StringAloneIsNotQuoted", "say \"hi\"\nbye", "say \"hi\"\nbye\n"},
        FormatCase{
            "NestedCollections",
            PlistDictionary{{"list", PlistArray{1, PlistArray{}, PlistDictionary{{"k", "v"}}}}, {"on", true}},
            "{\n    list = (\n        1,\n        (\n        ),\n        {\n            k = v;\n        }\n    );\n"
            "    on = 1;\n}\n"},
        FormatCase{
            "StringsQuotedInCollections",
            PlistArray{"", "a b", "say \"hi\"", "back\\slash", "line\nbreak", "com.dravik.Vell", "tile-type",
                       "Plain42"},
            "(\n    \"\",\n    \"a b\",\n    \"say \\\"hi\\\"\",\n    \"back\\\\slash\",\n    \"line\\nbreak\",\n"
            "    \"com.dravik.Vell\",\n    \"tile-type\",\n    Plain42\n)\n"},
        FormatCase{"KeysQuotedInDictionaries", PlistDictionary{{"two words", 1}, {"plain", 2}, {"_private", 3}},
                   "{\n    \"_private\" = 3;\n    plain = 2;\n    \"two words\" = 1;\n}\n"},
        FormatCase{"ScalarsInCollections", PlistArray{2.5, false, test::sampleDate(), PlistData{1, 2, 3, 4, 5}},
                   "(\n    2.5,\n    0,\n    \"2024-05-01 09:30:15 +0000\",\n    <01020304 05>\n)\n"},
        FormatCase{"RealsInShortestForm", PlistArray{1e20, 1.5e-7, -0.25, 1.0 / 3.0},
                   "(\n    1e+20,\n    1.5e-07,\n    -0.25,\n    0.3333333333333333\n)\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DefaultsToolTest, ReadsAWholeDomainOrEveryDomain) {
    UserDefaults(std::string(kDomain)).set("A", 1);
    UserDefaults(std::string(kDomain)).set("B", "text");
    UserDefaults(std::string(kGlobalDomainName)).set("G", true);

    EXPECT_EQ(succeeding({"read", std::string(kDomain)}), "{\n    A = 1;\n    B = text;\n}\n");
    // Without a domain the tool prints one dictionary keyed by domain name. NSGlobalDomain comes
    // first because capitals sort before small letters, and com.dravik.Vell is quoted for its
    // dots.
    EXPECT_EQ(succeeding({"read"}),
              "{\n    NSGlobalDomain = {\n        G = 1;\n    };\n    \"com.dravik.Vell\" = {\n        A = 1;\n"
              "        B = text;\n    };\n}\n");
}

// A child that writes more than a pipe holds, as a sanitizer's report at exit can be, still ends while the test
// waits for it without reading.
TEST_F(DefaultsToolTest, WaitingForAToolThatPrintsMoreThanAPipeHoldsEnds) {
    // That is 262,144 characters, four times the 64 KiB a Linux pipe holds by default, so a child
    // whose output nobody drained would block in its write and never exit.
    UserDefaults(std::string(kDomain)).set("Long", std::string(256 * 1024, 'x'));
    test::ToolProcess reading("defaults", {"read", std::string(kDomain)});
    EXPECT_EQ(reading.wait(), 0);
}

TEST_F(DefaultsToolTest, DomainsListsTheStoredDomains) {
    // The longer name is written first, so the expected list shows sorting and not the order of
    // writing. The global domain is written as well and must not be listed.
    succeeding({"write", "com.dravik.Vell.Pellis", "Key", "1"});
    succeeding({"write", "com.dravik.Vell", "Key", "1"});
    succeeding({"write", "-g", "Key", "1"});
    EXPECT_EQ(succeeding({"domains"}), "com.dravik.Vell, com.dravik.Vell.Pellis\n");
}

TEST_F(DefaultsToolTest, DeletesAKeyOrAWholeDomain) {
    succeeding({"write", std::string(kDomain), "A", "1"});
    succeeding({"write", std::string(kDomain), "B", "2"});

    EXPECT_THAT(succeeding({"delete", std::string(kDomain), "A"}), IsEmpty());
    // A value written without a type flag is text, so what remains is the string "2" and not the
    // integer 2.
    EXPECT_EQ(UserDefaults(std::string(kDomain)).dictionaryRepresentation(), (PlistDictionary{{"B", "2"}}));

    EXPECT_THAT(succeeding({"delete", std::string(kDomain)}), IsEmpty());
    // Deleting the whole domain removes its file; an empty dictionary left on disk would fail
    // here.
    EXPECT_FALSE(std::filesystem::exists(preferences() / "com.dravik.Vell.plist"));
}

// One write under -g must be found under both other spellings, which shows that all three lead to
// the same file.
TEST_F(DefaultsToolTest, NamesTheGlobalDomainInEveryWay) {
    succeeding({"write", "-g", "Key", "-int", "1"});
    EXPECT_EQ(succeeding({"read", "NSGlobalDomain", "Key"}), "1\n");
    EXPECT_EQ(succeeding({"read", "-globalDomain", "Key"}), "1\n");
    EXPECT_TRUE(std::filesystem::exists(preferences() / ".GlobalPreferences.plist"));
}

TEST_F(DefaultsToolTest, CurrentHostReachesTheDomainOfThisMachineOnly) {
    // The -currentHost flag stands before the command. It selects a file under ByHost whose name
    // carries this machine's identifier.
    succeeding({"-currentHost", "write", "-g", "Key", "-int", "5"});

    EXPECT_TRUE(std::filesystem::exists(preferences() / "ByHost" /
                                        (".GlobalPreferences." + currentHostIdentifier() + ".plist")));
    EXPECT_EQ(UserDefaults(std::string(kGlobalDomainName), PreferencesHost::current).integerValue("Key"), 5);
    EXPECT_EQ(succeeding({"-currentHost", "read", "-g", "Key"}), "5\n");
    // Without the flag the key must not be found: a plain read does not fall back to the host's
    // own domain.
    EXPECT_NE(defaults({"read", "-g", "Key"}).status, 0);
}

// The reason goes to standard error, not only to the system log.
TEST_F(DefaultsToolTest, ACorruptDomainIsSetAsideAndTheToolSaysWhy) {
    const auto file = preferences() / "com.dravik.Vell.plist";
    // The tool has not run yet, so the folder is made here before the file is placed in it by
    // hand.
    std::filesystem::create_directories(preferences());
    test::writeFile(file, "not a property list");

    const test::ToolResult result = defaults({"read", std::string(kDomain)});

    EXPECT_EQ(result.status, 1);
    // Only the start is compared, which leaves open the detail after "not a property list". The
    // suffix after ".corrupt-" is left open in the same way below.
    EXPECT_THAT(result.err, StartsWith("Preferences file " + file.string() + " is unreadable (not a property list"));
    EXPECT_THAT(result.err, HasSubstr("moved it to " + file.string() + ".corrupt-"));
    // Once the file is set aside the read goes on as for a domain that was never stored, so the
    // usual message follows the reason.
    EXPECT_THAT(result.err, HasSubstr("\nDomain com.dravik.Vell does not exist\n"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A FIFO once held the tool in its read for good, and a link to /dev/zero read on until the kernel ended it.
TEST_F(DefaultsToolTest, AFileThatCannotBeReadIsAnErrorAndStaysInPlace) {
    const auto file = preferences() / "com.dravik.Vell.plist";
    // `place` puts the obstacle where the domain's file belongs, `cause` is the end of the error
    // message after the path, and `kind` is what must still be there afterwards. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* name;
        void (*place)(const std::filesystem::path&);
        std::string cause;
        std::filesystem::file_type kind;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& at) { std::filesystem::create_directories(at); }, ": Is a directory",
         std::filesystem::file_type::directory},
        {"a FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         ", a FIFO: Not a regular file", std::filesystem::file_type::fifo},
        {"a link to /dev/zero", [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); },
         ", a character device: Not a regular file", std::filesystem::file_type::symlink},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Clears away the obstacle of the case before, which would otherwise make the next `place`
        // fail. The folder is then made again because mkfifo and create_symlink need an existing
        // parent.
        std::filesystem::remove_all(preferences());
        std::filesystem::create_directories(preferences());
        testCase.place(file);
        // Write and delete must fail with the same message as read: they may not replace or remove
        // an entry whose present content they could not read.
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"read", std::string(kDomain)}, {"write", std::string(kDomain), "Key", "v"},
                 {"delete", std::string(kDomain), "Key"}}) {
            const test::ToolResult result = defaults(command);
            EXPECT_EQ(result.status, 1) << command.front();
            EXPECT_EQ(result.err, "cannot read " + file.string() + testCase.cause + "\n") << command.front();
        }
        // symlink_status looks at the link itself. Plain status would follow it to /dev/zero and
        // report a character device.
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), testCase.kind);
        EXPECT_THAT(UserDefaults::domains(), IsEmpty());
    }
}

// The tool inherits the stand-in's limit: its temporary file cannot grow, as on a full disk.
TEST_F(DefaultsToolTest, AWriteOntoAFullDiskIsAnErrorAndTheFileStaysAsItWas) {
    EXPECT_THAT(succeeding({"write", std::string(kDomain), "Key", "-int", "1"}), IsEmpty());
    const auto file = preferences() / "com.dravik.Vell.plist";
    // The whole file is kept as bytes, so the later comparison notices even a rewrite that leaves
    // the same values.
    const std::string before = test::readFile(file);
    test::ToolResult result;
    {
        const test::FullDiskStandIn full;
        // The value differs from the stored 1, so a write that got through despite the error would
        // show in the final read.
        result = defaults({"write", std::string(kDomain), "Key", "-int", "78"});
    }
    EXPECT_EQ(result.status, 1);
    // "File too large" is the system's text for EFBIG, the error of a write past a size limit; a
    // disk that is really full gives ENOSPC and another text.
    EXPECT_EQ(result.err, "Could not store \"Key\" in " + file.string() + " (cannot write a temporary file: File too large)\n");
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(succeeding({"read", std::string(kDomain), "Key"}), "1\n");
}

// Two tools writing at once: every write waits its turn and keeps the other's.
TEST_F(DefaultsToolTest, TwoToolsWritingOneDomainAtOnceLoseNothing) {
    constexpr int kKeysEach = 25;
    // The lambda captures `this` for defaults(), so both threads must end before the fixture does.
    // The prefixes keep the key sets apart: a0 to a24 and b0 to b24.
    const auto writeKeys = [this](const std::string& prefix) {
        for (int key = 0; key < kKeysEach; ++key) {
            EXPECT_EQ(defaults({"write", std::string(kDomain), prefix + std::to_string(key), "-int", "1"}).status, 0);
        }
    };
    std::thread first(writeKeys, "a");
    std::thread second(writeKeys, "b");
    // Both joins come before the count, since a thread still writing would leave keys out. A
    // std::thread destroyed while joinable would also end the whole test program.
    first.join();
    second.join();
    // Were one tool to read the domain, and the other to store in between, the first would write
    // back a dictionary without the other's key and the count would fall below 50.
    EXPECT_EQ(UserDefaults(std::string(kDomain)).keys().size(), 2u * kKeysEach);
}

// One row of the failure table. `message` is only the start of what standard error must hold, so
// rows ending in "usage:" leave the usage text itself open.
struct FailureCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class DefaultsToolFailureTest : public DefaultsToolTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DefaultsToolFailureTest, ExplainsOnStandardErrorAndChangesNothing) {
    const PlistDictionary stored{{"Present", 1}};
    // Gives each command something it could damage: many rows aim at this very key, and the checks
    // below expect it unchanged.
    UserDefaults(std::string(kDomain)).set("Present", 1);

    const test::ToolResult result = defaults(GetParam().arguments);

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_THAT(result.err, StartsWith(GetParam().message));
    EXPECT_EQ(UserDefaults(std::string(kDomain)).dictionaryRepresentation(), stored);
    // No domain may appear as a side effect either, for example com.missing after a failed read or
    // delete.
    EXPECT_THAT(UserDefaults::domains(), ::testing::ElementsAre(std::string(kDomain)));
}

// Usage follows only when the command line itself is malformed; a missing key, text that is not
// UTF-8 or a bad domain name gets its reason alone. The integer rows lie just outside the range:
// 18446744073709551616 is 2^64 and -9223372036854775809 is -2^63 - 1. Of the data rows, "abc" has
// valid digits but half a byte too few, and "zz" has an even length but no hexadecimal digits. The
// [1] in the array message counts from zero, so it names the second item.
INSTANTIATE_TEST_SUITE_P(
    Commands, DefaultsToolFailureTest,
    ::testing::Values(
        FailureCase{"ReadMissingKey",
                    {"read", "com.dravik.Vell", "Missing"},
                    "The domain/default pair of (com.dravik.Vell, Missing) does not exist\n"},
        FailureCase{"ReadKeyOfMissingDomain",
                    {"read", "com.missing", "Key"},
                    "The domain/default pair of (com.missing, Key) does not exist\n"},
        FailureCase{"ReadMissingDomain", {"read", "com.missing"}, "Domain com.missing does not exist\n"},
        FailureCase{"DeleteMissingDomain",
                    {"delete", "com.missing"},
                    "Domain (com.missing) not found.\nDefaults have not been changed.\n"},
        FailureCase{"DeleteMissingKey",
                    {"delete", "com.dravik.Vell", "Missing"},
                    "Key Missing does not exist in domain com.dravik.Vell; leaving defaults unchanged\n"},
        FailureCase{"WriteIntegerWithFraction",
                    {"write", "com.dravik.Vell", "Present", "-int", "4.5"},
                    "\"4.5\" is not an integer from -9223372036854775808 to 18446744073709551615\nusage:"},
        FailureCase{"WriteIntegerTooLarge",
                    {"write", "com.dravik.Vell", "Present", "-int", "18446744073709551616"},
                    "\"18446744073709551616\" is not an integer from -9223372036854775808 to 18446744073709551615\nusage:"},
        FailureCase{"WriteIntegerTooSmall",
                    {"write", "com.dravik.Vell", "Present", "-int", "-9223372036854775809"},
                    "\"-9223372036854775809\" is not an integer from -9223372036854775808 to 18446744073709551615\nusage:"},
        // Text that is not UTF-8 was once stored, and the next read set the whole domain aside.
        FailureCase{"WriteTextThatIsNotUtf8",
                    {"write", "com.dravik.Vell", "Present", "\xe9t\xe9"},
                    "cannot store \"Present\": text that is not UTF-8: \"\\xe9t\\xe9\"\n"},
        FailureCase{"WriteKeyThatIsNotUtf8",
                    {"write", "com.dravik.Vell", "K\xe9", "v"},
                    "cannot store \"K\\xe9\": a key that is not UTF-8\n"},
        FailureCase{"WriteArrayItemThatIsNotUtf8",
                    {"write", "com.dravik.Vell", "Present", "-array", "fine", "\xff"},
                    "cannot store [1] in \"Present\": text that is not UTF-8: \"\\xff\"\n"},
        FailureCase{"WriteUnknownBool",
                    {"write", "com.dravik.Vell", "Present", "-bool", "maybe"},
                    "\"maybe\" is not a boolean\nusage:"},
        FailureCase{"WriteTextAsFloat",
                    {"write", "com.dravik.Vell", "Present", "-float", "fast"},
                    "\"fast\" is not a number\nusage:"},
        FailureCase{"WriteOddHexDigits",
                    {"write", "com.dravik.Vell", "Present", "-data", "abc"},
                    "\"abc\" is not hexadecimal data\nusage:"},
        FailureCase{"WriteNonHexData",
                    {"write", "com.dravik.Vell", "Present", "-data", "zz"},
                    "\"zz\" is not hexadecimal data\nusage:"},
        FailureCase{"WriteDictKeyWithoutValue",
                    {"write", "com.dravik.Vell", "Present", "-dict", "k"},
                    "the key \"k\" has no value\nusage:"},
        FailureCase{"WriteTypeWithoutValue",
                    {"write", "com.dravik.Vell", "Present", "-int"},
                    "a value is missing after -int\nusage:"},
        FailureCase{"WriteTwoValues",
                    {"write", "com.dravik.Vell", "Present", "a", "b"},
                    "unexpected \"b\" after the value\nusage:"},
        FailureCase{"WriteWithoutValue",
                    {"write", "com.dravik.Vell", "Present"},
                    "write needs a domain, a key and a value\nusage:"},
        FailureCase{
            "WriteToAPath", {"write", "../outside", "Key", "v"}, "not a preferences domain name: \"../outside\"\n"},
        FailureCase{"ReadTooManyArguments",
                    {"read", "com.dravik.Vell", "Present", "extra"},
                    "wrong number of arguments for read\nusage:"},
        FailureCase{"UnknownCommand", {"rename", "com.dravik.Vell"}, "unknown command \"rename\"\nusage:"},
        FailureCase{"NoCommand", {}, "no command given\nusage:"},
        FailureCase{"OnlyCurrentHost", {"-currentHost"}, "no command given\nusage:"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vell
