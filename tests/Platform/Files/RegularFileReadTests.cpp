/*
 * Checks a whole-file read that takes a byte bound and reports a refusal as a std::system_error
 * with a code and a message naming the path. The fixture gives each test its own temporary folder
 * and turns an expected failure into a returned error, so that code and text can both be compared.
 * The cases cover links, files that are not regular, sizes at and past the bound, and a file whose
 * stated size is zero. The last test checks how a bound is put into words.
 */
#include "Platform/Files/RegularFileRead.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace vell {
namespace {

using ::testing::HasSubstr;

constexpr std::size_t kBound = 4096;

class RegularFileReadTest : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name) const { return folder.path() / name; }

    // The error a read of the path ends in; fails the test when it reads.
    std::system_error failureOf(const std::filesystem::path& path, std::size_t bound = kBound) {
        try {
            readRegularFile(path, bound);
        } catch (const std::system_error& error) {
            return error;
        }
        // Reached only when nothing was thrown. ADD_FAILURE records the failure and goes on, so a
        // value must still be returned; the ASSERT macros cannot be used in a function that
        // returns one.
        ADD_FAILURE() << path << " was read";
        return std::system_error(std::error_code());
    }

    const test::TemporaryFolder folder{"regular-file-read"};
};

TEST_F(RegularFileReadTest, ReadsARegularFileWholeAndThroughALink) {
    test::writeFile(file("settings"), "contents");
    // The target is relative, so it resolves against the folder that holds the link.
    std::filesystem::create_symlink("settings", file("link"));

    const RegularFileContents read = readRegularFile(file("link"), kBound);
    EXPECT_EQ(read.bytes, "contents");
    // The status is that of the file behind the link: a regular file of 8 bytes, the length of
    // "contents".
    EXPECT_TRUE(S_ISREG(read.status.st_mode));
    EXPECT_EQ(read.status.st_size, 8);
}

// A FIFO with no writer once held a blocking read for good, and a link to a device fed it without end.
TEST_F(RegularFileReadTest, RefusesEveryOtherKindBeforeReadingIt) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = file("socket").string();
    // The strict comparison keeps one byte for the terminating zero, which the zeroed address
    // already supplies because copy does not write one.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder; nothing needs to listen on it.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo", file("link to fifo"));
    std::filesystem::create_symlink("/dev/zero", file("link to zero"));
    std::filesystem::create_directory(file("folder"));

    const struct {
        std::string name;
        std::error_code code;
        std::string kind;
    } cases[] = {
        {"fifo", notRegularFileError(), "a FIFO"},
        {"link to fifo", notRegularFileError(), "a FIFO"},
        {"link to zero", notRegularFileError(), "a character device"},
        {"socket", notRegularFileError(), "a socket"},
        {"folder", std::make_error_code(std::errc::is_a_directory), ""},
        {"missing", std::make_error_code(std::errc::no_such_file_or_directory), ""},
    };
    for (const auto& testCase : cases) {
        const std::system_error error = failureOf(file(testCase.name));
        EXPECT_EQ(error.code(), testCase.code) << testCase.name;
        EXPECT_THAT(error.what(), HasSubstr("cannot read " + file(testCase.name).string())) << testCase.name;
        EXPECT_THAT(error.what(), HasSubstr(testCase.kind)) << testCase.name;
    }
    ::close(listening);
}

TEST_F(RegularFileReadTest, ReadsUpToTheBoundAndNoFurther) {
    test::writeFile(file("at bound"), std::string(kBound, 'a'));
    // One byte decides: 4096 bytes are read and 4097 are refused, with the bound in the message as
    // 4096 / 1024 = 4 KiB.
    test::writeFile(file("past bound"), std::string(kBound + 1, 'a'));

    EXPECT_EQ(readRegularFile(file("at bound"), kBound).bytes.size(), kBound);
    const std::system_error error = failureOf(file("past bound"));
    EXPECT_EQ(error.code(), std::errc::file_too_large);
    EXPECT_THAT(error.what(), HasSubstr("larger than 4 KiB"));
}

// A file the kernel makes as it is read says it is empty: the bound holds for what comes, not for what it said.
TEST_F(RegularFileReadTest, AFileLongerThanItsStatedSizeStopsAtTheBound) {
    // These checks establish the premise: the file counts as regular and states a size of 0, so
    // comparing that size with the bound of 16 would let it through.
    struct stat status {};
    ASSERT_EQ(::stat("/proc/self/maps", &status), 0);
    ASSERT_TRUE(S_ISREG(status.st_mode));
    ASSERT_EQ(status.st_size, 0);

    EXPECT_EQ(failureOf("/proc/self/maps", 16).code(), std::errc::file_too_large);
}

TEST(SizeDescriptionTest, StatesABoundInTheLargestWholeUnit) {
    // A unit is used only when it divides the bound exactly: 1000 is no multiple of 1024 and stays
    // in bytes, while 1048576 + 1024 = 1049600 is not a whole number of MiB but is 1025 KiB.
    EXPECT_EQ(sizeDescription(8u << 20), "8 MiB");
    EXPECT_EQ(sizeDescription(4096), "4 KiB");
    EXPECT_EQ(sizeDescription(1000), "1000 bytes");
    EXPECT_EQ(sizeDescription((1u << 20) + 1024), "1025 KiB");
}

}  // namespace
}  // namespace vell
