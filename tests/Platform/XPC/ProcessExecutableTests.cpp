/*
 * Verifies that openProcessExecutable ties a process number to the file it runs, answering with a
 * path and an open file that belong together. The first test looks at the runner itself and at
 * numbers without a process; the second swaps the file under a running probe and expects no answer
 * any more.
 */
#include "Platform/Security/ProcessExecutable.h"
#include "Platform/XPC/ServiceProcess.h"
#include "tests/Platform/XPC/Support/ChildProcess.h"
#include "tests/Platform/XPC/Support/XPCTest.h"
#include "tests/Support/PrivateRuntimeDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace vell {
namespace {

namespace fs = std::filesystem;

// Compares device and inode, because an inode number is unique only within its device. If either
// call fails the answer is false.
bool isSameFile(int fd, const fs::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

TEST(ProcessExecutableTest, OpensTheFileAProcessRuns) {
    const auto own = openProcessExecutable(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->path, fs::read_symlink("/proc/self/exe"));
    EXPECT_TRUE(isSameFile(own->file.get(), own->path));

    // The last number, 1,073,741,823, lies far above the highest process number Linux hands out.
    for (const pid_t nobody : {pid_t{0}, pid_t{-1}, pid_t{0x3fffffff}})
        EXPECT_FALSE(openProcessExecutable(nobody)) << nobody;
}

TEST(ProcessExecutableTest, ExecutableReplacedSinceItStartedIsNotIdentified) {
    const test::PrivateRuntimeDirectory runtime;
    // A private copy is run because the test replaces its file; the built probe is needed by other
    // tests.
    const auto copy = runtime.path() / "PeerProbe";
    fs::copy_file(test::outsideProbe(), copy);
    const auto probe = xpc::startServiceProcess(copy, {"serve", "com.dravik.Vell.ReplacedProbe"});
    ASSERT_TRUE(test::waitForReadiness(probe));
    ASSERT_TRUE(openProcessExecutable(probe.pid)) << "identified while its file is in place";

    // Renaming puts a new inode at the path while the process keeps running the old one. Writing
    // into the copy would not do: Linux refuses to write to a file being executed.
    const auto replacement = runtime.path() / "Replacement";
    std::ofstream(replacement) << "#!/bin/sh\n";
    fs::rename(replacement, copy);
    EXPECT_FALSE(openProcessExecutable(probe.pid)) << "its path now leads to another file";

    test::terminate(probe);
}

}  // namespace
}  // namespace vell
