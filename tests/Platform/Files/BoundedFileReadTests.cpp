#include "Platform/Files/BoundedFileRead.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <system_error>

#include <sys/stat.h>

namespace vell {
namespace {

enum class Outcome { read, tooLarge, notARegularFile, systemError };

// What may stand at a path a person chose: files around the limit, a link to one, and things no reader should
// wait on or read to their end.
TEST(BoundedFileReadTest, AFileIsReadWholeWithinTheLimitAndNothingElseIsReadAtAll) {
    const test::TemporaryFolder folder{"BoundedFileRead"};
    const auto at = [&](const char* name) { return folder.path() / name; };
    test::writeFile(at("empty"), "");
    test::writeFile(at("at-the-limit"), "12345678");
    test::writeFile(at("past-the-limit"), "123456789");
    std::filesystem::create_symlink(at("at-the-limit"), at("link"));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(at("fifo"), at("link-to-fifo"));
    std::filesystem::create_directory(at("folder"));
    const struct {
        const char* name;
        Outcome outcome;
        std::string contents;
    } cases[] = {
        {"empty", Outcome::read, ""},
        {"at-the-limit", Outcome::read, "12345678"},
        {"link", Outcome::read, "12345678"},
        {"past-the-limit", Outcome::tooLarge, ""},
        {"fifo", Outcome::notARegularFile, ""},
        {"link-to-fifo", Outcome::notARegularFile, ""},
        {"folder", Outcome::notARegularFile, ""},
        {"missing", Outcome::systemError, ""},
        {"/dev/zero", Outcome::notARegularFile, ""},
    };
    for (const auto& [name, outcome, contents] : cases) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = name[0] == '/' ? std::filesystem::path(name) : at(name);
        std::optional<Outcome> got;
        std::string read;
        try {
            read = readFileAtMost(file, 8);
            got = Outcome::read;
        } catch (const FileTooLargeError&) {
            got = Outcome::tooLarge;
        } catch (const NotARegularFileError&) {
            got = Outcome::notARegularFile;
        } catch (const std::system_error&) {
            got = Outcome::systemError;
        }
        EXPECT_EQ(got, outcome);
        EXPECT_EQ(read, contents);
    }
}

// The reader's room starts at the file's size, grows with a file that grows meanwhile, and stops one byte past the
// limit: a file of a gigabyte is refused unread.
TEST(BoundedFileReadTest, AHugeFileIsRefusedUnread) {
    const test::TemporaryFolder folder{"BoundedFileRead"};
    const std::filesystem::path huge = folder.path() / "huge";
    test::writeFile(huge, "");
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    EXPECT_THROW(readFileAtMost(huge, std::size_t{32} << 20), FileTooLargeError);
}

}  // namespace
}  // namespace vell
