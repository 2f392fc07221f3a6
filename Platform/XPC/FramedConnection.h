#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"
#include "Platform/XPC/FrameReader.h"

#include <deque>
#include <functional>
#include <string>

namespace vell::xpc {

// One connected stream socket on the plumbing's loop, carrying wire frames both ways: whatever arrives is cut
// into frames and handed over in order; frames to send queue up and go out as fast as the socket takes them.
// Everything happens on the loop's thread.
class FramedConnection {
public:
    using FrameHandler = std::function<void(WireFrame)>;
    using EndHandler = std::function<void(const std::string& reason)>;

    FramedConnection(RunLoop& loop, OwnedFd socket);
    FramedConnection(const FramedConnection&) = delete;
    FramedConnection& operator=(const FramedConnection&) = delete;

    // Begins reading. `onEnd` runs once when the stream ends by itself (end of stream, a socket error, a malformed
    // frame, a frame handler that threw), never after close(). Neither handler may destroy the connection: they call close() instead.
    void start(FrameHandler onFrame, EndHandler onEnd);

    // Queues an encoded frame. `onWritten`, when given, runs once the whole frame is in the socket, or once the
    // connection has closed without it (at once when it is closed already); it must neither block nor use the
    // connection. Ignored once the connection is closed.
    void send(std::vector<std::uint8_t> frame, std::function<void()> onWritten = {});

    void close();

private:
    struct OutgoingFrame {
        std::vector<std::uint8_t> bytes;
        std::function<void()> onWritten;
    };

    void handleEvents(FdEvents events);
    void readAvailable();
    bool deliverFrames();
    void flush();
    // Drops every frame still to send, telling those who wait for one.
    void abandonOutgoing();
    void watchFor(FdEvents events);
    void end(const std::string& reason);

    RunLoop& loop_;
    OwnedFd socket_;
    FrameReader reader_;
    FrameHandler onFrame_;
    EndHandler onEnd_;
    WatchId watch_ = 0;
    bool watchingWrites_ = false;
    bool open_ = true;
    std::deque<OutgoingFrame> outgoing_;
    std::size_t sentOfFront_ = 0;
};

}  // namespace vell::xpc
