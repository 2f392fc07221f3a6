// Bytes a client sends over vell-sim's socket, against a small world: framing errors are the only failure, and
// every call gets its answer however malformed, unless its id is 0.
#include "Simulator/Link/Framing.h"
#include "Simulator/Service/CallMessage.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WorldService.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

using namespace vell;
using namespace vell::sim;

namespace {

// Must stay a valid scenario: it is loaded outside the try block, so a ScenarioError would escape
// the fuzz target.
constexpr std::string_view kWorld = R"({
    "displays": [ { "size": [800, 500], "notch": { "width": 100, "height": 30 } } ],
    "applications": [
        { "bundleIdentifier": "com.apple.dock", "name": "Dock", "activationPolicy": "accessory" },
        { "bundleIdentifier": "com.example.app", "name": "Example", "frontmost": true,
          "bundleFiles": [ "Contents/Frameworks/Electron Framework.framework" ],
          "windows": [ { "title": "Main", "bounds": [100, 100, 300, 200] } ],
          "items": [ { "autosaveName": "status", "position": 1 }, { "autosaveName": "other", "length": 30 } ] }
    ]
})";

constexpr std::size_t kCallBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    RunLoop& loop = fuzz::mainLoop();
    World world(loop);
    loadScenario(world, parseScenario(kWorld));
    WorldService service(world);
    // Messages the service sends to this session are dropped; the checks look at direct answers
    // alone.
    const SessionId session = service.openSession([](nlohmann::json) {});
    FrameDecoder decoder(kCallBytes);
    try {
        decoder.append(data, size);
        // One append may complete several calls, so this drains until no whole frame is left.
        while (auto call = decoder.next()) {
            const auto answer = answerCallMessage(service, session, *call);
            // No answer is accepted here, but one that exists must hold the "error" key, even on
            // success.
            fuzz::require(!answer || answer->contains("error"), "an answer carries its error code");
            // The bytes are discarded: encoding runs just to exercise it, with null standing in
            // for no answer.
            encodeFrame(answer.value_or(nullptr));
        }
    } catch (const FramingError&) {
    }
    service.closeSession(session);
    // Runs work still queued while the world and service exist, since the loop outlives both.
    loop.runUntilIdle();
    return 0;
}
