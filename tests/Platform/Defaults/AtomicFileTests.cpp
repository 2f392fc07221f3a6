/*
 * Checks that replacing a file leaves one whole version at the place a path leads to, and that
 * temporaries of interrupted writes can be cleared without touching anything else. Each test works
 * in its own temporary folder and compares complete directory listings, so a stray file fails it
 * as surely as a missing one. The last test brings both halves together: it kills a real writer
 * process in the middle of a save, checks the settings, and then runs the cleanup.
 */
#include "Platform/Defaults/AtomicFile.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class AtomicFileTest : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name) const { return folder.path() / name; }

    std::vector<std::string> names(const std::filesystem::path& in) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(in)) found.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no particular order; sorting lets the tests
        // compare with fixed lists.
        std::sort(found.begin(), found.end());
        return found;
    }

    const test::TemporaryFolder folder{"atomic-file"};
};

// A dotfiles folder of links once lost each link at the first write: a regular file took its place and the file it
// led to kept the old settings.
TEST_F(AtomicFileTest, ALinkStaysAndTheFileItLeadsToIsReplaced) {
    std::filesystem::create_directories(file("dotfiles"));
    const struct {
        std::string link;
        std::filesystem::path target;  // as the link says it
        std::filesystem::path replaced;
    } cases[] = {
        {"absolute.plist", file("dotfiles/absolute.plist"), file("dotfiles/absolute.plist")},
        {"relative.plist", "dotfiles/relative.plist", file("dotfiles/relative.plist")},
        {"chain.plist", "relative.plist", file("dotfiles/relative.plist")},
        {"dangling.plist", "dotfiles/new/dangling.plist", file("dotfiles/new/dangling.plist")},
    };
    // Only these two targets exist beforehand. The dangling link leads to a file whose folder
    // "new" is missing too, and the write is expected to create both.
    test::writeFile(file("dotfiles/absolute.plist"), "old");
    test::writeFile(file("dotfiles/relative.plist"), "old");
    for (const auto& testCase : cases) {
        // Links are made one case at a time, and the order counts: chain.plist leads to
        // relative.plist, the link that the case before it made.
        std::filesystem::create_symlink(testCase.target, file(testCase.link));
        replaceFileAtomically(file(testCase.link), "new from " + testCase.link);

        EXPECT_TRUE(std::filesystem::is_symlink(file(testCase.link))) << testCase.link;
        // The link has to keep its own text, relative or absolute, and not merely still be some
        // link. For the chain this also shows that the write went through to the last file.
        EXPECT_EQ(std::filesystem::read_symlink(file(testCase.link)), testCase.target) << testCase.link;
        EXPECT_EQ(test::readFile(testCase.replaced), "new from " + testCase.link) << testCase.link;
    }
    EXPECT_THAT(names(file("dotfiles")), ElementsAre("absolute.plist", "new", "relative.plist"));
    EXPECT_THAT(names(file("dotfiles/new")), ElementsAre("dangling.plist"));
}

TEST_F(AtomicFileTest, APathToAnythingButARegularFileIsRefusedAndLeftAsItWas) {
    ASSERT_EQ(::mkfifo(file("fifo.plist").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo.plist", file("link to fifo.plist"));
    std::filesystem::create_symlink("/dev/null", file("link to null.plist"));
    std::filesystem::create_directory(file("folder.plist"));

    for (const std::string name : {"fifo.plist", "link to fifo.plist", "link to null.plist", "folder.plist"}) {
        EXPECT_THROW(replaceFileAtomically(file(name), "settings"), std::system_error) << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(file("fifo.plist")));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // Complete listings, here and inside the folder, show that a refused write left no temporary
    // behind either.
    EXPECT_THAT(names(folder.path()),
                ElementsAre("fifo.plist", "folder.plist", "link to fifo.plist", "link to null.plist"));
    EXPECT_THAT(names(file("folder.plist")), IsEmpty());
}

// Only the store's own leftovers go: named as its writes name them, regular files, and no longer being written.
TEST_F(AtomicFileTest, OnlyAbandonedTemporariesOfTheStoreAreRemoved) {
    // Next to temporaries that should go stand near misses: an ending that is too short, one with
    // a character that does not belong, a backup, and the settings themselves.
    for (const std::string name : {"settings.plist.saving-a1B2c3", "settings.plist.saving-Z9y8X7",
                                   "other.plist.saving-Q1w2E3", "settings.plist.saving-abc", "settings.plist.backup",
                                   "settings.plist.saving-abc!ef", "settings.plist", "settings.plist.saving-LiVe00"}) {
        test::writeFile(file(name), "bytes");
    }
    // This folder and the link after it have fitting names, so only their kind can keep them from
    // being removed.
    std::filesystem::create_directory(file("settings.plist.saving-f0lder"));
    std::filesystem::create_symlink("settings.plist", file("settings.plist.saving-l1nk00"));
    // A writer of this process still at work holds its temporary's lock.
    const int live = ::open(file("settings.plist.saving-LiVe00").c_str(), O_RDONLY | O_CLOEXEC);
    // An flock belongs to the open file description and not to the process, so another open of the
    // same file meets this lock even within the test's own process.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // The two are a1B2c3 and Z9y8X7; LiVe00 fits as well but is locked.
    EXPECT_EQ(removeInterruptedWrites(file("settings.plist")), 2u);
    EXPECT_THAT(names(folder.path()),
                ElementsAre("other.plist.saving-Q1w2E3", "settings.plist", "settings.plist.backup",
                            "settings.plist.saving-LiVe00", "settings.plist.saving-abc", "settings.plist.saving-abc!ef",
                            "settings.plist.saving-f0lder", "settings.plist.saving-l1nk00"));
    EXPECT_EQ(removeInterruptedWritesIn(folder.path()), 1u) << "every file's";
    EXPECT_FALSE(std::filesystem::exists(file("other.plist.saving-Q1w2E3")));
    ::close(live);
    EXPECT_EQ(removeInterruptedWrites(file("settings.plist")), 1u) << "once its writer is gone";
    // A folder that does not exist counts as nothing to remove and is no error.
    EXPECT_EQ(removeInterruptedWrites(file("missing folder/settings.plist")), 0u);
}

// Killed while saving, a writer once left its temporary beside the file for good.
TEST_F(AtomicFileTest, AWriterKilledWhileSavingLeavesATemporaryTheNextStartRemoves) {
    const std::filesystem::path settings = file("settings.plist");
    // A megabyte of one repeated character makes each save last long enough to be interrupted, and
    // makes a mixture of both versions show.
    const std::string first(1 << 20, '1');
    const std::string second(1 << 20, '2');
    replaceFileAtomically(settings, first);
    const auto temporaries = [&] {
        std::vector<std::string> found;
        for (const std::string& name : names(folder.path())) {
            if (name != "settings.plist") found.push_back(name);
        }
        return found;
    };
    bool caught = false;
    // A kill can land between two saves, when no temporary stands, so a miss is tried again with a
    // new writer.
    for (int attempt = 0; attempt < 100 && !caught; ++attempt) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the test as a
            // second copy of it.
            for (int round = 0;; ++round) replaceFileAtomically(settings, round % 2 == 0 ? second : first);
        }
        // Polling without blocking returns 0 while the child lives, so the wait also ends if the
        // writer dies early. Its status is then kept, and the check below can tell an exit from
        // the kill.
        int status = 0;
        while (temporaries().empty() && ::waitpid(writer, &status, WNOHANG) == 0) std::this_thread::yield();
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended of itself";
        // Looked up again after the kill, because the temporary seen before it may have been moved
        // into place in the meantime.
        caught = !temporaries().empty();
    }
    ASSERT_TRUE(caught) << "no kill landed while a temporary stood";
    const std::string left = test::readFile(settings);
    EXPECT_TRUE(left == first || left == second) << "one whole version";

    // The kernel drops a dead process's locks, so the temporary counts as abandoned. Exactly one
    // is left, since the loop stopped at the first attempt that left any.
    EXPECT_EQ(removeInterruptedWrites(settings), 1u);
    EXPECT_THAT(temporaries(), IsEmpty());
}

}  // namespace
}  // namespace vell
