/*
 * Runs the vell-sim tool as a separate process for tests that need a real server. The constructor
 * starts it and returns only once it reports that it is serving, so links and further tool runs
 * can use the socket at once.
 */
#include "tests/Simulator/SimulatorProcess.h"

#include "Simulator/Link/WholeDisplay.h"

#include <stdexcept>
#include <utility>

namespace vell::sim::test {

namespace {

// How long a starting simulator may take before the test gives up on it.
constexpr int kStartLimitMs = 20000;

std::vector<std::string> serveCommand(const std::vector<std::string>& serveArguments) {
    std::vector<std::string> arguments = {"serve"};
    arguments.insert(arguments.end(), serveArguments.begin(), serveArguments.end());
    return arguments;
}

}  // namespace

// The socket and configuration paths are asked for while server_ is still being built, so they
// must not depend on it.
SimulatorProcess::SimulatorProcess(const std::vector<std::string>& serveArguments)
    : server_("vell-sim", serveCommand(serveArguments),
              {{"VELL_SIM_SOCKET", socket().string()}, {"XDG_CONFIG_HOME", configHome().string()}}) {
    const vell::test::ToolResult started = server_.readOutputs("serving on", kStartLimitMs);
    // Reading can also end without the text, so it is looked for again, and the tool's error
    // output goes into the exception.
    if (started.out.find("serving on") == std::string::npos) {
        throw std::runtime_error("vell-sim did not start: " + started.err);
    }
}

std::unique_ptr<SocketLink> SimulatorProcess::connectAsVell(Executor* pushExecutor) const {
    return SocketLink::connect(socket(), pushExecutor,
                               ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory));
}

ImageRef SimulatorProcess::wholeDisplay() const {
    // A short-lived link without a push executor, closed when this statement ends.
    ItemImage display = fetchWholeDisplay(*SocketLink::connect(socket(), nullptr));
    // Four bytes a pixel without padding: 1512 pixels make rows of 6048 bytes.
    const ImageFormat format{display.width, display.height, 8, 32, static_cast<std::size_t>(display.width) * 4,
                             ColorSpace::sRGB, BitmapInfo{AlphaInfo::last, ByteOrder::big32}};
    return CGImage::create(format, std::move(display.rgba));
}

vell::test::ToolResult SimulatorProcess::run(const std::vector<std::string>& arguments) const {
    return vell::test::runTool("vell-sim", arguments, {{"VELL_SIM_SOCKET", socket().string()}});
}

}  // namespace vell::sim::test
