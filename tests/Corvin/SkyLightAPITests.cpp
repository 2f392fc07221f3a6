/*
 * Runs window captures through a SkyLight framework that is missing, cannot be opened, lacks the
 * image function or has no window server behind it, and checks that each gives a null image and
 * the expected log lines. The framework's path comes from the property list of a bundle that each
 * fixture builds, so a fixture chooses its failure by the entries it hands to the base class. Two
 * logs are kept apart: one for finding the framework and its function, one for the single
 * captures. Comparing them shows which steps are repeated when a capture follows another.
 */
#include "Corvin/SkyLightAPI.h"
#include "Corvin/WindowImageCapture.h"
#include "tests/Shared/WindowServer/DiagnosticCapture.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <stdlib.h>

namespace vell::Corvin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kPathKey = SkyLightAPI::kFrameworkPathKey;
// Expected in the log of the captures, once for each attempt; the nil handle line below belongs to
// the log of the framework and appears once however many captures follow.
const std::string kNotAvailable =
    "[ERROR] captureWindowsImage: SkyLight API not available (SLWindowListCreateImageFromArray not found)";
const std::string kHandleIsNil =
    "[ERROR] Cannot load SLWindowListCreateImageFromArray: SkyLight framework handle is nil";

// The framework named by a service bundle of the test's own; captures through it log into a file of the test's.
class SkyLightAPITest : public ::testing::Test {
protected:
    explicit SkyLightAPITest(const test::ResourceBundle::Entries& info = {})
        : service_(info), bundle_(service_.bundle()) {}

    // Wraps the path as a property list string; a test that needs a value of another type writes
    // the element itself.
    static test::ResourceBundle::Entries namingFramework(const std::string& path) {
        return {{kPathKey, test::ResourceBundle::string(path)}};
    }

    ImageRef captureOnce(const std::vector<WindowID>& windows = {101, 102}) {
        return capture_.captureWindowsImage(windows, 0);
    }

    std::vector<std::string> skyLightLines() const { return diagnostics_.entries("SkyLightAPI"); }
    std::vector<std::string> captureLines() const { return diagnostics_.entries("Bridging"); }

private:
    // Declared ahead of the protected members because those are initialised from them: the bundle
    // from the service, the API and the capture from the loggers. Moving them below would use them
    // before they are constructed.
    test::ResourceBundle service_;
    test::DiagnosticCapture diagnostics_;

protected:
    Bundle bundle_;
    SkyLightAPI skyLight_{bundle_, diagnostics_.logger("SkyLightAPI")};
    WindowImageCapture capture_{skyLight_, diagnostics_.logger("Bridging")};
};

// A missing path used to stop the process at its first capture, so that every new process crashed in turn.
class MissingFrameworkPathTest : public SkyLightAPITest,
                                 public ::testing::WithParamInterface<test::ResourceBundle::Entries> {
protected:
    MissingFrameworkPathTest() : SkyLightAPITest(GetParam()) {}
};

// The second capture adds a line to the capture log but none to the framework log, so the failed
// lookup is remembered and not tried again.
TEST_P(MissingFrameworkPathTest, IsLoggedOnceAndEveryCaptureGivesNothing) {
    EXPECT_EQ(captureOnce(), nullptr);
    EXPECT_EQ(captureOnce(), nullptr);
    EXPECT_THAT(skyLightLines(),
                ElementsAre("[ERROR] Missing or invalid Info.plist string for key: VellSkyLightFrameworkPath",
                            kHandleIsNil));
    EXPECT_THAT(captureLines(), ElementsAre(kNotAvailable, kNotAvailable));
}

// The second case has the key but with a number as its value, which has to be reported just like
// an absent key.
INSTANTIATE_TEST_SUITE_P(Cases, MissingFrameworkPathTest,
                         ::testing::Values(test::ResourceBundle::Entries{},
                                           test::ResourceBundle::Entries{{kPathKey, "<integer>3</integer>"}}),
                         [](const auto& info) { return info.param.empty() ? "Missing" : "NotText"; });

class UnopenableFrameworkTest : public SkyLightAPITest {
protected:
    UnopenableFrameworkTest() : SkyLightAPITest(namingFramework("/nonexistent/SkyLight.so")) {}
};

TEST_F(UnopenableFrameworkTest, IsOpenedOnceAndAfterwardsOnlyReportedUnavailable) {
    EXPECT_EQ(captureOnce(), nullptr);
    // Only the start is compared, since the rest of the line is not fixed here.
    EXPECT_THAT(skyLightLines(), ElementsAre(StartsWith("[ERROR] Failed to open SkyLight framework: /nonexistent/SkyLight.so"),
                                             kHandleIsNil));
    EXPECT_THAT(captureLines(), ElementsAre(kNotAvailable));

    EXPECT_EQ(captureOnce(), nullptr);
    EXPECT_EQ(skyLightLines().size(), 2u);
    EXPECT_THAT(captureLines(), ElementsAre(kNotAvailable, kNotAvailable));
}

class FrameworkWithoutImageFunctionTest : public SkyLightAPITest {
protected:
    FrameworkWithoutImageFunctionTest()
        : SkyLightAPITest(namingFramework(test::fromBuildTree(VELL_FRAMEWORK_WITHOUT_IMAGE_FUNCTION).string())) {}
};

TEST_F(FrameworkWithoutImageFunctionTest, IsSearchedOnce) {
    EXPECT_EQ(captureOnce(), nullptr);
    EXPECT_EQ(captureOnce(), nullptr);
    // The library did open, so the line about a nil handle must not appear; the missing symbol is
    // reported once for both captures.
    EXPECT_THAT(skyLightLines(),
                ElementsAre("[DEBUG] Successfully opened SkyLight framework",
                            StartsWith("[ERROR] Failed to load SLWindowListCreateImageFromArray symbol: ")));
    EXPECT_THAT(captureLines(), ElementsAre(kNotAvailable, kNotAvailable));
}

// The simulated Mac's framework, with no simulator to reach: it opens, but every image comes back null.
class UnreachableWindowServerTest : public SkyLightAPITest {
protected:
    UnreachableWindowServerTest()
        : SkyLightAPITest(namingFramework(test::fromBuildTree(VELL_SKYLIGHT_FRAMEWORK).string())) {
        ::setenv("VELL_SIM_SOCKET", (nowhere_.path() / "vell-sim.sock").c_str(), 1);
    }
    // The environment belongs to the whole process, so a variable left behind would reach the
    // tests that run after this one.
    ~UnreachableWindowServerTest() override { ::unsetenv("VELL_SIM_SOCKET"); }

private:
    test::TemporaryFolder nowhere_{"no-simulator"};
};

TEST_F(UnreachableWindowServerTest, ANullImageNamesAtMostFiveOfItsWindows) {
    EXPECT_EQ(captureOnce({101, 102, 103, 104, 105, 106, 107}), nullptr);
    EXPECT_EQ(captureOnce({7}), nullptr);
    EXPECT_THAT(skyLightLines(), ElementsAre("[DEBUG] Successfully opened SkyLight framework",
                                             "[DEBUG] Successfully loaded SLWindowListCreateImageFromArray symbol"));
    // Seven windows are counted in full, but only the first five numbers are listed. Each capture
    // writes its own pair of lines, while opening the framework and loading the symbol are logged
    // once for both.
    EXPECT_THAT(captureLines(),
                ElementsAre("[DEBUG] captureWindowsImage: using SkyLight API, bounds=null (auto), windowCount=7, options=0",
                            "[WARNING] captureWindowsImage: SLWindowListCreateImageFromArray returned nil for 7 windows "
                            "(IDs: [101, 102, 103, 104, 105])",
                            "[DEBUG] captureWindowsImage: using SkyLight API, bounds=null (auto), windowCount=1, options=0",
                            "[WARNING] captureWindowsImage: SLWindowListCreateImageFromArray returned nil for 1 windows "
                            "(IDs: [7])"));
}

TEST_F(UnreachableWindowServerTest, AnEmptyListIsNotPassedOn) {
    EXPECT_EQ(captureOnce({}), nullptr);
    // This is the only line: the one announcing the use of the SkyLight API is absent, so the
    // capture ends before that point.
    EXPECT_THAT(captureLines(),
                ElementsAre("[WARNING] captureWindowsImage: createCGWindowArray returned nil for 0 window IDs"));
}

}  // namespace
}  // namespace vell::Corvin
