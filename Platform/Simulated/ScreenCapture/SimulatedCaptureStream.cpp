/*
 * Starts, plays and stops one capture stream. Starting posts a call to the callback queue; its
 * reply holds one frame and a list of steps, which play turns into timers. A due sample is posted
 * on to the queue of each output, and a due stop goes to the delegate. The posted work shares
 * State rather than the stream itself, so it may outlive the stream, but the link and the queues
 * must outlive that work.
 */
#include "Platform/Simulated/ScreenCapture/SimulatedCaptureStream.h"

#include "Platform/Simulated/ScreenCapture/CaptureWire.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace captureCalls = sim::callNames::capture;

namespace {

using nlohmann::json;

// The simulated display refreshes sixty times a second.
constexpr Duration kFrameInterval = std::chrono::microseconds(16667);

const char* nameOf(StreamOutputType type) {
    switch (type) {
        case StreamOutputType::screen: return "screen";
        case StreamOutputType::audio: return "audio";
        case StreamOutputType::microphone: return "microphone";
    }
    return "screen";
}

// Every sample of a run shares the one decoded frame; a step without an image leaves the buffer
// unset, and a null status leaves the attachments unset.
SampleBuffer sampleOf(const json& step, const ImageRef& frame) {
    SampleBuffer sample;
    if (!step.at("status").is_null()) {
        sample.attachments = json::array({{{kStreamFrameInfoStatus, step.at("status")}}});
    }
    if (step.at("image").get<bool>()) sample.imageBuffer = frame;
    return sample;
}

}  // namespace

SimulatedCaptureStream::SimulatedCaptureStream(sim::Link& link, Executor& callbackQueue, json request,
                                               std::shared_ptr<StreamDelegate> delegate)
    : link_(link), callbackQueue_(callbackQueue), request_(std::move(request)) {
    state_->stream = this;
    state_->delegate = std::move(delegate);
    state_->callbackQueue = &callbackQueue;
}

// Taking the mutex waits for a callback running on another thread. Samples already posted to an
// output's queue cannot be cancelled here; they find playing false and do nothing.
SimulatedCaptureStream::~SimulatedCaptureStream() {
    std::lock_guard lock(state_->mutex);
    state_->stopPlaying();
    state_->stream = nullptr;
}

// The stream's identifier is kept, so stopCapture can still tell the simulator after a stop has
// ended the playing.
void SimulatedCaptureStream::State::stopPlaying() {
    playing = false;
    for (const TimerId step : scheduledSteps) callbackQueue->cancel(step);
    scheduledSteps.clear();
}

void SimulatedCaptureStream::addStreamOutput(std::shared_ptr<StreamOutput> output, StreamOutputType type,
                                             Executor& sampleQueue) {
    const sim::Reply reply = link_.call(captureCalls::addStreamOutput, {{"type", nameOf(type)}});
    // An output is recorded only once the simulator has accepted it.
    if (!reply.ok()) throw captureWire::errorOf(reply);
    std::lock_guard lock(state_->mutex);
    state_->outputs.push_back({std::move(output), type, &sampleQueue});
}

void SimulatedCaptureStream::startCapture(StreamCompletion completion) {
    callbackQueue_.post([&link = link_, &queue = callbackQueue_, request = request_, state = state_,
                         completion = std::move(completion)] {
        const sim::Reply reply = captureWire::callForCompletion(link, captureCalls::startStream, request);
        if (!reply.ok()) return completion(captureWire::errorOf(reply));
        try {
            // A reply that cannot be read is reported through the completion, not thrown into the
            // queue.
            play(state, queue, reply.result);
        } catch (const std::exception& error) {
            return completion(captureWire::unreadable(error));
        }
        completion(std::nullopt);
    });
}

void SimulatedCaptureStream::stopCapture(StreamCompletion completion) {
    callbackQueue_.post([&link = link_, state = state_, completion = std::move(completion)] {
        std::optional<std::uint64_t> stream;
        {
            // The lock covers only the local stop and is released before the call, so callbacks
            // are not held up while the simulator answers.
            std::lock_guard lock(state->mutex);
            state->stopPlaying();
            stream = state->streamId;
        }
        if (!stream) return completion(ScreenCaptureError(-1, "the stream was never started"));
        const sim::Reply reply = captureWire::callForCompletion(link, captureCalls::stopStream, {{"stream", *stream}});
        completion(reply.ok() ? std::nullopt : std::optional(captureWire::errorOf(reply)));
    });
}

void SimulatedCaptureStream::play(const std::shared_ptr<State>& state, Executor& callbackQueue, const json& started) {
    // Decoded before the lock is taken, so the pixel work blocks nobody and an unreadable frame
    // leaves the state untouched.
    const ImageRef frame = captureWire::decodeFrame(started.at("frame"));
    std::lock_guard lock(state->mutex);
    state->streamId = started.at("stream").get<std::uint64_t>();
    if (!state->stream) return;  // the stream went away while it started
    state->playing = true;
    // The first step is due one interval after the start, the next ones at 33334 and 50001
    // microseconds, and so on.
    Duration due = kFrameInterval;
    for (const json& step : started.at("steps")) {
        if (step.contains("stop")) {
            const ScreenCaptureError error(step.at("stop").get<std::int32_t>(), "the stream stopped");
            state->scheduledSteps.push_back(
                callbackQueue.postAfter(due, [state, error] { deliverStop(state, error); }));
        } else {
            state->scheduledSteps.push_back(callbackQueue.postAfter(
                due, [state, sample = sampleOf(step, frame)] { deliverSample(state, sample); }));
        }
        due += kFrameInterval;
    }
}

void SimulatedCaptureStream::deliverSample(const std::shared_ptr<State>& state, const SampleBuffer& sample) {
    std::lock_guard lock(state->mutex);
    if (!state->playing) return;
    for (const Output& output : state->outputs) {
        output.queue->post([state, sample, target = output.output, type = output.type] {
            std::lock_guard lock(state->mutex);
            // Checked again because the stream may have stopped while the sample waited in the
            // queue. Playing is true only while the stream pointer is set, which makes the
            // dereference valid.
            if (state->playing) target->stream(*state->stream, sample, type);
        });
    }
}

void SimulatedCaptureStream::deliverStop(const std::shared_ptr<State>& state, const ScreenCaptureError& error) {
    std::lock_guard lock(state->mutex);
    if (!state->playing) return;
    // Stopped before the delegate hears of it, so no later step can follow the stop.
    state->stopPlaying();
    if (const auto delegate = state->delegate.lock()) delegate->streamDidStop(*state->stream, error);
}

}  // namespace vell
