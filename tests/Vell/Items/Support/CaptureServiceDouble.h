#pragma once

#include "Shared/Messages/CorvinFrame.h"
#include "Shared/Messages/CorvinRequest.h"
#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Vell/Items/Support/FakeService.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vell::test {

// The capture service played in the test process, in a runtime directory of its own: it takes the logging
// configuration, the start and the recycle, and answers each capture batch with the frames the test makes of it
// (at first a plausible frame per window, test::capturedFrame).
class CaptureServiceDouble {
public:
    using Frames = std::function<std::vector<Corvin::Frame>(const Corvin::CaptureBatchRequest&)>;

    CaptureServiceDouble();

    // How the service answers the batches from now on.
    void answer(Frames frames);
    // The capture batches the service was sent, in order.
    std::vector<Corvin::CaptureBatchRequest> captureRequests() const;

    FakeService& service() { return service_; }

private:
    std::optional<XPCMessage> respond(const XPCMessage& message);

    PrivateRuntimeDirectory runtime_;
    mutable std::mutex mutex_;
    Frames frames_;
    FakeService service_;
};

}  // namespace vell::test
