#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/ScreenCapture/SampleBuffer.h"
#include "Platform/ScreenCapture/ScreenCaptureError.h"

#include <functional>
#include <memory>
#include <optional>

namespace vell {

class CaptureStream;

// Receives a stream's samples, on the sample queue it was added with.
class StreamOutput {
public:
    virtual ~StreamOutput() = default;
    virtual void stream(CaptureStream& stream, const SampleBuffer& sample, StreamOutputType type) = 0;
};

// Told when a stream stops on its own, on a platform thread.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void streamDidStop(CaptureStream& stream, const ScreenCaptureError& error) = 0;
};

// Runs once a start or stop request has been carried out, with the error when it failed.
using StreamCompletion = std::function<void(std::optional<ScreenCaptureError>)>;

// A running capture of a display's content that hands its frames to its outputs. Nothing is delivered after
// the stream has been stopped or has gone away.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;

    // Throws ScreenCaptureError when the stream refuses the output.
    virtual void addStreamOutput(std::shared_ptr<StreamOutput> output, StreamOutputType type,
                                 Executor& sampleQueue) = 0;
    virtual void startCapture(StreamCompletion completion) = 0;
    virtual void stopCapture(StreamCompletion completion) = 0;
};

}  // namespace vell
