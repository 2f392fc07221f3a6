/*
 * Covers the private directory that holds the services' sockets and locks, together with the
 * helpers around it. The fixture gives each test a runtime folder of its own, in which
 * runtimeDirectory makes or accepts a "vell" directory, or throws when it is not private to this
 * user. Later tests cover the fallback in /tmp, the retry around a folder that others may remove,
 * the removal of empty folders, and the service names from which file names are built.
 */
#include "Platform/Files/RuntimeFolder.h"
#include "Platform/XPC/RuntimeDirectory.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/ServiceName.h"
#include "Platform/XPC/XPCError.h"
#include "tests/Support/PrivateRuntimeDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace vell::xpc {
namespace {

namespace fs = std::filesystem;

// The test framework builds a new fixture for each test, so a directory made in one test is not
// found by the next.
class RuntimeDirectoryTest : public ::testing::Test {
protected:
    fs::path expected() const { return runtime.path() / "vell"; }

    // The directory must already be tampered with when this is called. An exception of another
    // type is not caught here and fails the test.
    void expectRefused(const char* tampering) {
        try {
            runtimeDirectory();
            ADD_FAILURE() << "used a directory that is " << tampering;
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), XPCError::Code::unsafeRuntimeDirectory) << tampering;
        }
    }

    test::PrivateRuntimeDirectory runtime;
};

TEST_F(RuntimeDirectoryTest, IsMadeForThisUserAloneOnFirstUse) {
    EXPECT_EQ(runtimeDirectory(), expected());
    struct stat status {};
    // lstat does not follow links, so a link to a directory would fail the next check.
    ASSERT_EQ(::lstat(expected().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask takes in the set-user, set-group and sticky bits as well, so none of them may be
    // set either.
    EXPECT_EQ(status.st_mode & 07777, 0700U);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(runtimeDirectory(), expected()) << "an existing private directory is used as it is";
}

TEST_F(RuntimeDirectoryTest, IsRefusedWhenOthersCouldReachOrReplaceIt) {
    const auto directory = expected();
    const auto elsewhere = runtime.path() / "elsewhere";
    const struct {
        const char* tampering;
        // Run one at a time from the loop, because the cases all build their obstacle at the same
        // path.
        std::function<void()> tamper;
    } cases[] = {
        {"readable by everyone",
         [&] {
             fs::create_directory(directory);
             // The mode is set in a second step because the process's umask may take bits away
             // from a newly created directory.
             fs::permissions(directory, fs::perms(0755));
         }},
        {"open to the group",
         [&] {
             fs::create_directory(directory);
             fs::permissions(directory, fs::perms(0770));
         }},
        {"searchable by others",
         [&] {
             fs::create_directory(directory);
             // Others get nothing but the right to pass through, and even that is too much, since
             // it lets them open an entry whose name they know.
             fs::permissions(directory, fs::perms(0701));
         }},
        {"a link to a private directory",
         [&] {
             fs::create_directory(elsewhere);
             // The target is private in itself, so the link is the only thing left to object to.
             fs::permissions(elsewhere, fs::perms(0700));
             fs::create_directory_symlink(elsewhere, directory);
         }},
        {"a file", [&] { std::ofstream(directory) << "x"; }},
    };
    for (const auto& testCase : cases) {
        testCase.tamper();
        expectRefused(testCase.tampering);
        // Removing a link leaves its target alone, so the target needs a removal of its own or the
        // next run would find it.
        fs::remove_all(directory);
        fs::remove_all(elsewhere);
    }
    EXPECT_EQ(runtimeDirectory(), expected()) << "made afresh once the tampering is gone";
}

TEST_F(RuntimeDirectoryTest, IsRefusedWhenAnotherUserOwnsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a directory away takes root";
    fs::create_directory(expected());
    // With the right mode in place, the owner is the only thing wrong with the directory.
    fs::permissions(expected(), fs::perms(0700));
    ASSERT_EQ(::chown(expected().c_str(), 4242, 4242), 0);
    expectRefused("owned by another user");
}

TEST_F(RuntimeDirectoryTest, FallsBackToTmpWithoutAnAbsoluteXDGRuntimeDir) {
    // For user 1000 this is /tmp/vell-1000; the user's number keeps different users apart in the
    // folder they share.
    const auto fallback = fs::path("/tmp") / ("vell-" + std::to_string(::geteuid()));
    const bool wasThere = fs::exists(fallback);
    ::setenv("XDG_RUNTIME_DIR", "relative/runtime", 1);
    // A relative value counts as none, as it would lead to a different place from each working
    // directory.
    EXPECT_EQ(runtimeDirectory(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtimeDirectory(), fallback);
    // The test leaves /tmp as it found it; a directory still in use by someone is not empty and stays.
    std::error_code ignored;
    if (!wasThere) fs::remove(fallback, ignored);
}

TEST_F(RuntimeDirectoryTest, EndpointsLieInsideIt) {
    const auto endpoint = ServiceEndpoint::forService("com.dravik.Vell.Corvin");
    EXPECT_EQ(endpoint.socketPath, expected() / "com.dravik.Vell.Corvin.socket");
    EXPECT_EQ(endpoint.lockPath, expected() / "com.dravik.Vell.Corvin.lock");
    // The name becomes part of a path, so one that climbs out of the directory must be refused
    // before a path is built from it.
    EXPECT_THROW(ServiceEndpoint::forService("../../etc/passwd"), XPCError);
}

TEST_F(RuntimeDirectoryTest, TheStandInIsTheFolderOfTheUsersOwnInTmpAndNoOther) {
    const auto standIn = fs::path("/tmp") / ("vell-" + std::to_string(::geteuid()));
    EXPECT_TRUE(isStandInRuntimeDirectory(standIn));
    EXPECT_FALSE(isStandInRuntimeDirectory(runtime.path()));
    // Only the folder itself qualifies, not what lies below it.
    EXPECT_FALSE(isStandInRuntimeDirectory(standIn / "vell"));
    EXPECT_EQ(userRuntimeDirectory(), runtime.path()) << "an absolute XDG_RUNTIME_DIR is the runtime folder";
}

// A folder that others may empty and remove at any moment: the step that puts something into it is tried again
// while it fails with the folder gone, and only then.
TEST_F(RuntimeDirectoryTest, WhatGoesIntoASharedFolderIsTriedAgainOnlyWhileTheFolderIsGone) {
    const auto folder = runtime.path() / "shared";
    const struct {
        const char* what;
        int removals;  // how many tries find the folder removed just after it was made
        bool succeeds;
        int tries;
    } cases[] = {
        {"never removed", 0, true, 1},
        {"removed twice in between", 2, true, 3},
        {"removed every time", 100, false, 5},
    };
    for (const auto& [what, removals, succeeds, tries] : cases) {
        SCOPED_TRACE(what);
        // Both counters start afresh in each case, and the folder is removed at the end, so that
        // no case profits from an earlier one.
        int made = 0;
        int tried = 0;
        const auto make = [&] {
            fs::create_directory(folder);
            ++made;
        };
        const auto use = [&] {
            ++tried;
            // With 2 removals, tries 1 and 2 find the folder gone and throw, and try 3 writes its
            // file. With 100, the fifth try is the last and its exception reaches the caller.
            if (tried <= removals) fs::remove(folder);
            std::ofstream file(folder / "socket");
            if (!file) throw std::runtime_error("cannot make the socket");
        };
        if (succeeds) {
            EXPECT_NO_THROW(inSharedFolder(folder, make, use));
        } else {
            EXPECT_THROW(inSharedFolder(folder, make, use), std::runtime_error);
        }
        EXPECT_EQ(tried, tries);
        // Equal counts show that the folder is made anew before each try and not just once at the
        // start.
        EXPECT_EQ(made, tries);
        fs::remove_all(folder);
    }
    fs::create_directory(folder);
    int tried = 0;
    // Making does nothing here because the folder exists already; the step fails for a reason that
    // another try would not cure.
    EXPECT_THROW(inSharedFolder(folder, [] {}, [&] { ++tried, throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_EQ(tried, 1) << "a failure with the folder standing is not tried again";
}

TEST_F(RuntimeDirectoryTest, AFolderIsRemovedOnlyWhenItIsEmpty) {
    const auto folder = runtime.path() / "shared";
    fs::create_directory(folder);
    // The stream is a temporary, so the file exists and is closed again by the end of this line.
    std::ofstream(folder / "other.socket") << "";
    removeFolderIfEmpty(folder);
    EXPECT_TRUE(fs::exists(folder / "other.socket")) << "another process's file keeps it";
    fs::remove(folder / "other.socket");
    removeFolderIfEmpty(folder);
    EXPECT_FALSE(fs::exists(folder));
    // A folder that is already gone is no error: the call must simply return.
    removeFolderIfEmpty(folder);
}

TEST(ServiceNameTest, OnlyReverseDNSNamesAreServiceNames) {
    // "a.b" is the short end of the range: two parts of one letter each are enough.
    for (const char* name : {"com.dravik.Vell.Pellis", "com.dravik.Vell.Corvin", "a.b", "org.example.my-service_2"}) {
        EXPECT_TRUE(isValidServiceName(name)) << name;
    }
    // It comes to 104 characters, all of them allowed, so nothing but the length can cause the
    // refusal.
    const std::string tooLong = "com." + std::string(100, 'x');
    for (const std::string& name :
         std::vector<std::string>{"", "Pellis", ".com.dravik", "com.dravik.", "com..dravik", "com/dravik.Vell",
                                  "../com.dravik", "com.dravik.Vell Pellis", "com.dravik.Vëll", tooLong}) {
        EXPECT_FALSE(isValidServiceName(name)) << name;
    }
}

}  // namespace
}  // namespace vell::xpc
