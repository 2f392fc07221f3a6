#pragma once

#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The screen capture of the simulated Mac, reached through a link. Completions and stream stops run on the
// callback queue (the worker pool unless told otherwise), as the system's run on its own threads.
class SimulatedScreenCaptureKit final : public ScreenCaptureKit {
public:
    explicit SimulatedScreenCaptureKit(sim::Link& link);
    SimulatedScreenCaptureKit(sim::Link& link, Executor& callbackQueue) : link_(link), callbackQueue_(callbackQueue) {}

    void getShareableContent(ShareableContentOptions options, ContentCompletion completion) override;
    void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                      ImageCompletion completion) override;
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter, const StreamConfiguration& configuration,
                                              std::shared_ptr<StreamDelegate> delegate) override;
    bool preflightScreenCaptureAccess() override;

private:
    sim::Link& link_;
    Executor& callbackQueue_;
};

}  // namespace vell
