#pragma once

#include "Platform/ScreenCapture/CaptureStream.h"
#include "Simulator/Link/Link.h"

#include <mutex>
#include <optional>
#include <vector>

namespace vell {

// A stream of the simulated Mac. Started, it plays the steps the simulator hands out, one frame interval
// apart: each sample goes to the screen outputs on their sample queues, a stop goes to the delegate.
class SimulatedCaptureStream final : public CaptureStream {
public:
    SimulatedCaptureStream(sim::Link& link, Executor& callbackQueue, nlohmann::json request,
                           std::shared_ptr<StreamDelegate> delegate);
    ~SimulatedCaptureStream() override;

    void addStreamOutput(std::shared_ptr<StreamOutput> output, StreamOutputType type, Executor& sampleQueue) override;
    void startCapture(StreamCompletion completion) override;
    void stopCapture(StreamCompletion completion) override;

private:
    struct Output {
        std::shared_ptr<StreamOutput> output;
        StreamOutputType type;
        Executor* queue;
    };

    // What the scheduled steps share with the stream; they do nothing once it is stopped or gone.
    // Callbacks run with the mutex held, so the stream cannot go away under them; it is recursive so that a
    // callback may stop the stream.
    struct State {
        std::recursive_mutex mutex;
        SimulatedCaptureStream* stream = nullptr;
        std::optional<std::uint64_t> streamId;
        bool playing = false;
        std::vector<Output> outputs;
        std::weak_ptr<StreamDelegate> delegate;
        Executor* callbackQueue = nullptr;
        std::vector<TimerId> scheduledSteps;

        // Stops playing and drops the steps still to come. Called with the mutex held.
        void stopPlaying();
    };

    // Schedules the steps of a started stream on the callback queue.
    static void play(const std::shared_ptr<State>& state, Executor& callbackQueue, const nlohmann::json& started);
    static void deliverSample(const std::shared_ptr<State>& state, const SampleBuffer& sample);
    static void deliverStop(const std::shared_ptr<State>& state, const ScreenCaptureError& error);

    sim::Link& link_;
    Executor& callbackQueue_;
    const nlohmann::json request_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vell
