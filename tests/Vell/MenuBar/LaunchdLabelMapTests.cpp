/*
 * Checks how launchd agent property lists turn into a lookup from program path to job label. The
 * first test hands single documents to the parser and compares the optional job it gives back. The
 * second writes a small folder tree, lets the map builder read it and compares the whole result,
 * so an entry that should have been skipped shows up as a surplus pair. Both make their documents
 * with the same wrapper, and the folder test needs its files and links in place before the builder
 * runs.
 */
#include "Vell/MenuBar/Spacing/LaunchdLabelMap.h"

#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <optional>
#include <string>

namespace vell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// An XML property list whose top-level dictionary holds `body`.
std::string agentPlist(const std::string& body) {
    // The body is pasted in unescaped, so labels and paths passed here must already be valid XML
    // text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next call. Empty bytes still create the file.
void writeAgentFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(LaunchAgentJobTest, TakesTheLabelAndProgramOnlyFromTheirTextForms) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<LaunchAgentJob> job;
    };
    // A textual Program wins over ProgramArguments, and a Program of another type counts as
    // absent, so the first argument is taken: integer 3 with [/q, -x] gives /q. One argument that
    // is no text rejects the whole list, even when the first one is usable.
    const std::vector<Case> cases = {
        {"Program", agentPlist("<key>Label</key><string>a.job</string><key>Program</key><string>/bin/a</string>"),
         LaunchAgentJob{"a.job", "/bin/a"}},
        {"Program before ProgramArguments",
         agentPlist("<key>Label</key><string>a</string><key>Program</key><string>/p</string>"
                    "<key>ProgramArguments</key><array><string>/q</string></array>"),
         LaunchAgentJob{"a", "/p"}},
        {"a Program that is no text falls back",
         agentPlist("<key>Label</key><string>a</string><key>Program</key><integer>3</integer>"
                    "<key>ProgramArguments</key><array><string>/q</string><string>-x</string></array>"),
         LaunchAgentJob{"a", "/q"}},
        {"no Label", agentPlist("<key>Program</key><string>/p</string>"), std::nullopt},
        {"a Label that is no text", agentPlist("<key>Label</key><true/><key>Program</key><string>/p</string>"),
         std::nullopt},
        {"no program", agentPlist("<key>Label</key><string>a</string>"), std::nullopt},
        {"empty ProgramArguments",
         agentPlist("<key>Label</key><string>a</string><key>ProgramArguments</key><array/>"), std::nullopt},
        {"ProgramArguments with a non-text",
         agentPlist("<key>Label</key><string>a</string><key>ProgramArguments</key><array><string>/q</string>"
                    "<integer>1</integer></array>"),
         std::nullopt},
        {"a top level that is no dictionary",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>", std::nullopt},
        {"no property list", "Label = a", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& each : cases) EXPECT_EQ(launchAgentJobFromPropertyList(each.bytes), each.job) << each.what;
}

TEST(LaunchdLabelMapTest, IndexesTheAgentsOfEachFolderByTheirResolvedProgramPath) {
    const test::TemporaryFolder folder("launch-agents");
    // The temporary folder may itself lie behind a symbolic link. The expected paths are built
    // from its resolved form, since the map's keys are resolved too.
    const fs::path base = fs::canonical(folder.path());
    const fs::path agents = base / "agents";
    const fs::path programs = base / "programs";
    fs::create_directories(agents);
    fs::create_directories(programs);
    writeAgentFile(programs / "real", "");
    fs::create_symlink(programs / "real", programs / "link");
    const auto job = [](const std::string& label, const fs::path& program) {
        return agentPlist("<key>Label</key><string>" + label + "</string><key>Program</key><string>" +
                          program.string() + "</string>");
    };
    writeAgentFile(agents / "linked.plist", job("z.linked", programs / "link"));
    writeAgentFile(agents / "second.plist", job("b.shared", programs / "shared"));
    // The "." step disappears in normalizing, so this file and second.plist name the same program.
    // That program is never created, which shows that a path need not exist to be indexed.
    writeAgentFile(agents / "first.plist", job("a.shared", programs / "." / "shared"));
    writeAgentFile(agents / ".hidden.plist", job("hidden", programs / "hidden"));
    writeAgentFile(agents / "other.plist.bak", job("backup", programs / "backup"));
    writeAgentFile(agents / "broken.plist", "<plist><dict>");
    fs::create_directory(agents / "folder.plist");

    // The missing folder comes first, so it must be passed over without ending the walk.
    const auto labels = buildLaunchdLabelMap({base / "missing", agents});

    EXPECT_THAT(labels, ElementsAre(Pair((programs / "real").string(), "z.linked"),
                                    Pair((programs / "shared").string(), "a.shared")));
    EXPECT_EQ(normalizedExecutablePath(programs / "link"), (programs / "real").string());
    EXPECT_THAT(buildLaunchdLabelMap({base / "missing"}), IsEmpty());
}

}  // namespace
}  // namespace vell
