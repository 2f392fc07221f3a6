/*
 * Checks how a team identifier is found in the running program, in executables on disk and in the
 * raw description of a note. The damaged files are made from the test's own executable: it is
 * read, cut after the segment with the team note, and changed in one place per case. The helpers
 * find the ELF headers and the note by offset, so the edits hit the intended fields whatever the
 * linker's layout.
 */
#include "Platform/Security/CodeLocation.h"
#include "Platform/Security/ExecutableTeamIdentifier.h"
#include "Platform/Security/TeamIdentifier.h"
#include "tests/Platform/XPC/Support/XPCTest.h"
#include "tests/Support/TemporaryFolder.h"

#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell {
namespace {

namespace fs = std::filesystem;

// A service's bundle and its executable share one name, so `TestService` gives
// `TestService.xpc/Contents/MacOS/TestService`. The test has to run from an application bundle, as
// the result is dereferenced unchecked.
fs::path testService(const std::string& name) {
    return *ownApplicationBundle() / "Contents/XPCServices" / (name + ".xpc") / "Contents/MacOS" / name;
}

// Opening at the end makes `tellg` return the file's size; the stream then goes back to 0 to read
// that many bytes.
std::vector<char> contentsOf(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<std::size_t>(stream.tellg()));
    stream.seekg(0).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Files written for one test, removed with it.
class ScratchFiles {
public:
    fs::path write(const std::string& name, const std::vector<char>& bytes) const {
        const auto file = folder_.path() / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    test::TemporaryFolder folder_{"team-test"};
};

// Copies the bytes out, because an offset in a char buffer need not be aligned for `T`. The caller
// must make sure that `offset + sizeof(T)` lies within the buffer.
template <class T>
T readAt(const std::vector<char>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The size of `T` decides how many bytes are overwritten, so the argument's type must match the
// field, as `std::uint32_t` does for a note's size.
template <class T>
void writeAt(std::vector<char>& bytes, std::size_t offset, const T& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Where the team note itself begins: its header (owner size 5, description size 32, type "TEAM") and owner.
std::size_t teamNoteOffset(const std::vector<char>& executable) {
    const char pattern[] = {5, 0, 0, 0, 32, 0, 0, 0, 'T', 'E', 'A', 'M', 'V', 'e', 'l', 'l', 0};
    const auto found = std::search(executable.begin(), executable.end(), std::begin(pattern), std::end(pattern));
    if (found == executable.end()) throw std::runtime_error("no team note");
    return static_cast<std::size_t>(found - executable.begin());
}

// Offsets of the program header of the segment holding the team note (a linker may give other notes segments of
// their own), and of a spare header that a loader ignores when it is rewritten in a copy.
struct NoteLayout {
    std::size_t noteHeader;
    std::size_t spareHeader;
};

// Goes through the program headers and returns file offsets rather than copies, so that callers
// can overwrite the headers in place. Throws when either header is missing, which stops a test
// from editing the wrong bytes.
NoteLayout noteLayout(const std::vector<char>& executable) {
    const auto header = readAt<Elf64_Ehdr>(executable, 0);
    const auto teamNote = teamNoteOffset(executable);
    std::optional<std::size_t> note;
    std::optional<std::size_t> spare;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto offset = header.e_phoff + i * sizeof(Elf64_Phdr);
        const auto program = readAt<Elf64_Phdr>(executable, offset);
        // The end is exclusive: a segment at offset 800 with 60 bytes holds offsets 800 to 859.
        const bool holdsTeamNote = program.p_offset <= teamNote && teamNote < program.p_offset + program.p_filesz;
        if (program.p_type == PT_NOTE && holdsTeamNote) note = offset;
        // The stack header describes permissions and no file contents, so nothing in the file is
        // lost when it is replaced.
        if (program.p_type == PT_GNU_STACK) spare = offset;
    }
    if (!note || !spare) throw std::runtime_error("unexpected executable layout");
    return {*note, *spare};
}

// The start of an executable up to the end of its team note's segment: all a reader of the team needs.
std::vector<char> leadingPart(const std::vector<char>& executable) {
    // Offsets count from the start of the file, so those up to the cut stay valid in the shortened
    // copy.
    const auto segment = readAt<Elf64_Phdr>(executable, noteLayout(executable).noteHeader);
    return {executable.begin(), executable.begin() + static_cast<std::ptrdiff_t>(segment.p_offset + segment.p_filesz)};
}

TEST(TeamIdentifierTest, RunningExecutableCarriesTheBuildsTeam) {
    EXPECT_EQ(teamIdentifier(), VELL_EXPECTED_TEAM_IDENTIFIER);
    // Compares addresses, not text: both calls must return a reference to the same object.
    EXPECT_EQ(&teamIdentifier(), &teamIdentifier()) << "computed once and kept";
    EXPECT_EQ(teamIdentifierOfExecutable(fs::path("/proc/self/exe")), teamIdentifier())
        << "a peer reading our file finds what we find in memory";
}

// The team comes from the file's contents and not its place, so the probe outside the bundle still
// has one. A file without a team and a path that does not exist both give an absent value instead
// of an exception.
TEST(TeamIdentifierTest, EachExecutableCarriesTheTeamItWasBuiltWith) {
    const struct {
        fs::path executable;
        std::optional<std::string> team;
    } cases[] = {
        {testService("TestService"), VELL_EXPECTED_TEAM_IDENTIFIER},
        {testService("PeerProbeTrusted"), VELL_EXPECTED_TEAM_IDENTIFIER},
        {testService("PeerProbeOtherTeam"), VELL_OTHER_TEAM_IDENTIFIER},
        {testService("PeerProbeAdHoc"), std::nullopt},
        {test::outsideProbe(), VELL_EXPECTED_TEAM_IDENTIFIER},
        {"/bin/sh", std::nullopt},
        {"/nonexistent/executable", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(teamIdentifierOfExecutable(testCase.executable), testCase.team) << testCase.executable;
    }
}

TEST(TeamIdentifierTest, FilesThatAreNoSoundExecutableCarryNone) {
    const ScratchFiles scratch;
    const auto sound = leadingPart(contentsOf("/proc/self/exe"));
    // The shortened copy must still be accepted; otherwise the cases below could fail because of
    // the cut and not because of their edit.
    ASSERT_EQ(teamIdentifierOfExecutable(scratch.write("sound", sound)), teamIdentifier()) << "the unaltered part";

    const auto layout = noteLayout(sound);
    auto pointingAway = sound;
    auto header = readAt<Elf64_Ehdr>(sound, 0);
    // Puts the header table 4096 bytes past the end of the file, so a reader must check the offset
    // before following it.
    header.e_phoff = sound.size() + 4096;
    writeAt(pointingAway, 0, header);
    auto listedTwice = sound;
    // The stack header becomes a second copy of the note's header, so two segments now point to
    // the same team note.
    writeAt(listedTwice, layout.spareHeader, readAt<Elf64_Phdr>(sound, layout.noteHeader));
    auto oversizedNote = sound;
    const auto note = teamNoteOffset(sound);
    // The description size is the second 32-bit field of the note, hence the 4. It changes from 32
    // to 2147483647, far beyond the segment.
    writeAt(oversizedNote, note + 4, std::uint32_t{0x7fffffff});
    // Keeps 12 bytes of note header, 8 of owner (5 padded to a multiple of 4) and 31 of the 32
    // description bytes: 51 of 52, so just the last one is missing.
    const auto cutShort =
        std::vector<char>(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(note + 12 + 8 + 31));

    const struct {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"script", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}},
        {"header only", std::vector<char>(sound.begin(), sound.begin() + sizeof(Elf64_Ehdr))},
        {"program headers beyond the end", pointingAway},
        {"team note listed twice", listedTwice},
        {"team note longer than its segment", oversizedNote},
        {"team note cut short", cutShort},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(teamIdentifierOfExecutable(scratch.write(testCase.name, testCase.bytes)), std::nullopt)
            << testCase.name;
    }
}

TEST(TeamIdentifierTest, NoteHoldsOnlyAWellFormedIdentifier) {
    using namespace std::string_literals;
    // The `s` suffix keeps the zero bytes inside the literals, where a plain C string would stop
    // at the first. The identifier ends at the first zero byte, so `A\0B\0` gives `A`, and that
    // byte is required: 32 letters without one are refused, while 31 letters and a zero are
    // accepted.
    const struct {
        std::string description;
        std::optional<std::string> team;
    } cases[] = {
        {"D7RAVIK4QL\0\0\0\0"s, "D7RAVIK4QL"},
        {"A\0B\0"s, "A"},
        {std::string(32, '\0'), std::nullopt},
        {"lowercase\0"s, std::nullopt},
        {"TWO WORDS\0"s, std::nullopt},
        {"DASH-ED\0"s, std::nullopt},
        {std::string(32, 'A'), std::nullopt},
        {std::string(31, 'A') + '\0', std::string(31, 'A')},
        {""s, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(teamIdentifierFromNoteDescription(testCase.description), testCase.team) << testCase.description;
    }
}

}  // namespace
}  // namespace vell
