#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/WireFrame.h"
#include "Shared/Messages/PellisRequest.h"
#include "tests/Support/CodeProbe.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

// The real Vell on `vell-sim serve`, started by another hand that puts code into it: a preloaded library, Qt's
// plug-ins from a folder of its choosing. Vell sets them aside before anything of theirs can reach its services, and
// runs on.

namespace vell {
namespace {

// The probe, ready before Vell starts; it asks the item service for nothing more than a start.
struct ProbeHolder {
    test::CodeProbe probe{xpc::ServiceEndpoint::forService(Pellis::kServiceName).socketPath,
                          xpc::encodeFrame({xpc::FrameKind::request, 1, encodeMessage(Pellis::Request::start().encoded())})};
};

class VellLaunchEnvironmentTest : private ProbeHolder, public test::VellOnSimulatorTest {
protected:
    explicit VellLaunchEnvironmentTest(std::function<Launch(const test::CodeProbe&)> launch)
        : VellOnSimulatorTest({}, kWideDisplay, {}, launch(probe)) {}

    // What the running Vell's process maps and was started with; it started again in place, keeping its process.
    std::string ownFile(const char* name) const {
        return test::readFile("/proc/" + std::to_string(vell.pid()) + "/" + name);
    }
    // What Vell has said on its standard error since it started, up to a second's silence; its outputs are then
    // closed, so this is the test's last look at them.
    std::string saidOnStandardError() { return vell.readOutputs({}, 1000).err; }
    using ProbeHolder::probe;
};

class VellStartedWithAPreloadTest : public VellLaunchEnvironmentTest {
protected:
    VellStartedWithAPreloadTest()
        : VellLaunchEnvironmentTest([](const test::CodeProbe& probe) { return Launch{{}, probe.preloaded()}; }) {}
};

// The library ran once, in the process the loader first made, before Vell had a service; Vell then started again
// without it and its item service serves it.
TEST_F(VellStartedWithAPreloadTest, VellStartsAgainWithoutThePreloadAndItsServicesServeIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    EXPECT_THAT(probe.outcomes(), ::testing::ElementsAre("unreachable"));
    const std::string maps = ownFile("maps");
    EXPECT_THAT(maps, ::testing::HasSubstr("libQt6Core")) << "the map read is Vell's";
    EXPECT_THAT(maps, ::testing::Not(::testing::HasSubstr("libCodeProbe")));
    const std::string environment = ownFile("environ");
    EXPECT_THAT(environment, ::testing::HasSubstr("VELL_SIM_SOCKET="));
    EXPECT_THAT(environment, ::testing::Not(::testing::HasSubstr("LD_PRELOAD=")));
    const std::string said = saidOnStandardError();
    const std::string notice = "Vell: startWithoutLoaderVariables: ignoring LD_PRELOAD set for Vell; starting again without";
    EXPECT_THAT(said, ::testing::HasSubstr(notice));
    EXPECT_EQ(said.find(notice), said.rfind(notice)) << "said once";
}

// Every way Qt offers to load a plug-in from a chosen folder, at once: none is taken.
class VellStartedWithQtPlugInOverridesTest : public VellLaunchEnvironmentTest {
protected:
    VellStartedWithQtPlugInOverridesTest()
        : VellLaunchEnvironmentTest([](const test::CodeProbe& probe) {
              const std::string folder = test::CodeProbe::plugInFolder().string();
              auto environment = probe.forQt();
              environment.insert({{"QT_PLUGIN_PATH", folder},
                                  {"QT_QPA_PLATFORM_PLUGIN_PATH", folder},
                                  {"QT_QPA_GENERIC_PLUGINS", "vellprobe"}});
              return Launch{{"-platformpluginpath", folder, "-platformtheme", "vellprobe", "--plugin", "vellprobe"},
                            environment};
          }) {}
};

TEST_F(VellStartedWithQtPlugInOverridesTest, NoPlugInComesFromTheFolderAndVellRuns) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    EXPECT_THAT(probe.outcomes(), ::testing::IsEmpty()) << "the probe never loaded";
    const std::string maps = ownFile("maps");
    EXPECT_THAT(maps, ::testing::HasSubstr("libQt6Core")) << "the map read is Vell's";
    EXPECT_THAT(maps, ::testing::Not(::testing::HasSubstr("libCodeProbe")));
    EXPECT_THAT(saidOnStandardError(),
                ::testing::HasSubstr("Vell: ignoreQtPluginOverrides: ignoring -platformpluginpath, -plugin, "
                                     "QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS set for Vell"));
}

}  // namespace
}  // namespace vell
