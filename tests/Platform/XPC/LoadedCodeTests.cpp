/*
 * Checks which files mapped as runnable code into a process count as foreign to the system and the
 * application bundle. The first test feeds codeFromOutside hand-written text in the layout of a
 * Linux memory map and compares the path it answers; the second runs the real chain, from
 * readProcessMemoryMap through ownApplicationBundle to codeFromOutside, on the test runner itself.
 * An empty result means opposite things along that chain: from codeFromOutside it says that
 * nothing foreign was found, from readProcessMemoryMap that there is no map to judge.
 */
#include "Platform/Security/CodeLocation.h"
#include "Platform/Security/LoadedCode.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vell {
namespace {

// The maps and expected paths below spell this folder out, so a change here has to be made in them
// too.
constexpr char kBundle[] = "/Applications/Vell.app";

TEST(LoadedCodeTest, OnlyCodeMappedFromTheSystemsLibraryFoldersAndTheBundleIsTheSystems) {
    const struct {
        const char* name;
        std::string memoryMap;
        // The offending path just as the map writes it, with a " (deleted)" mark or an escaped
        // line break left in; nullopt when the map holds no foreign code.
        std::optional<std::string> outside;
    } cases[] = {
        {"the executable, the loader, system libraries and memory that maps no file",
         "55d0c0000000-55d0c0100000 r-xp 00001000 08:01 1234   /Applications/Vell.app/Contents/MacOS/Vell\n"
         "7f0000000000-7f0000100000 r-xp 00000000 08:01 99     /usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2\n"
         "7f0000200000-7f0000201000 r-xp 00000000 08:01 98     /lib/x86_64-linux-gnu/ld-linux-x86-64.so.2\n"
         "7f0000300000-7f0000301000 r-xp 00000000 08:01 97     /lib64/libm.so.6\n"
         "7f0000400000-7f0000401000 rwxp 00000000 00:00 0 \n"
         "7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0      [vdso]\n"
         "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]\n",
         std::nullopt},
        {"a service's own library in the bundle",
         "7f0000000000-7f0000100000 r-xp 00000000 08:01 5 /Applications/Vell.app/Contents/XPCServices/Corvin.xpc/lib.so",
         std::nullopt},
        {"a system library replaced since it was mapped",
         "7f0000000000-7f0000100000 r-xp 00000000 08:01 5 /usr/lib/x86_64-linux-gnu/libz.so.1 (deleted)\n",
         std::nullopt},
        {"a file outside read but not run", "7f0000000000-7f0000100000 r--p 00000000 08:01 5 /home/me/fonts/a.ttf\n",
         std::nullopt},
        {"a preloaded library",
         "55d0c0000000-55d0c0100000 r-xp 00001000 08:01 1234 /Applications/Vell.app/Contents/MacOS/Vell\n"
         "7f0000000000-7f0000001000 r-xp 00001000 08:01 77   /home/me/probe.so\n",
         "/home/me/probe.so"},
        {"a name with blanks", "7f0000000000-7f0000001000 r-xp 00001000 08:01 77   /home/me/my lib.so\n",
         "/home/me/my lib.so"},
        {"a library in memory only", "7f0000000000-7f0000001000 r-xp 00000000 00:01 3 /memfd:code (deleted)\n",
         "/memfd:code (deleted)"},
        {"a bundle's look-alike", "7f0000000000-7f0000001000 r-xp 00000000 08:01 3 /Applications/Vell.app.evil/x.so\n",
         "/Applications/Vell.app.evil/x.so"},
        {"a system folder's look-alike", "7f0000000000-7f0000001000 r-xp 00000000 08:01 3 /usr/library/x.so\n",
         "/usr/library/x.so"},
        {"a name that climbs out", "7f0000000000-7f0000001000 r-xp 00000000 08:01 3 /usr/lib/../../home/me/x.so\n",
         "/usr/lib/../../home/me/x.so"},
        {"a line without its end", "7f0000000000-7f0000001000 r-xp 00000000 08:01 3 /tmp/x.so", "/tmp/x.so"},
        {"a line break in a name, as the kernel writes it",
         "7f0000000000-7f0000001000 r-xp 00000000 08:01 3 /tmp/a\\012/usr/lib/b.so\n", "/tmp/a\\012/usr/lib/b.so"},
        {"lines cut short", "7f0000000000-7f0000001000\n r-xp\n\n", std::nullopt},
    };
    // The rows share no state, so they may be reordered; the name tells which one failed.
    for (const auto& testCase : cases) {
        EXPECT_EQ(codeFromOutside(testCase.memoryMap, kBundle), testCase.outside) << testCase.name;
    }
    // A folder that merely looks like a bundle earns no exemption. The short addresses and the
    // one-digit offset also show that fields are found by the blanks between them, not by fixed
    // columns.
    EXPECT_EQ(codeFromOutside("7f00-7f01 r-xp 0 08:01 5 /x/Vell.app/lib.so\n", ""), "/x/Vell.app/lib.so")
        << "no bundle: only the system's folders";
}

// The test runner is laid out like the application and loads only what it links, as the application's clients do:
// the services would take it (a sanitizer's runtime is a system library too).
TEST(LoadedCodeTest, ThisProcessRunsOnlyTheSystemsAndItsBundlesCode) {
    // Both optionals are asserted before they are dereferenced below.
    const auto memoryMap = readProcessMemoryMap(::getpid());
    ASSERT_TRUE(memoryMap);
    ASSERT_TRUE(ownApplicationBundle());
    // Comparing with nullopt, instead of testing for a value, makes a failure print the path of
    // the foreign library.
    EXPECT_EQ(codeFromOutside(*memoryMap, *ownApplicationBundle()), std::nullopt);
    // No process has the number 0. The answer must be nullopt and not an empty map, which would
    // pass for a process without foreign code.
    EXPECT_EQ(readProcessMemoryMap(0), std::nullopt);
}

}  // namespace
}  // namespace vell
