/*
 * Moves bytes between a socket and a FrameReader on the loop. Readable events drain the socket
 * into the reader, whose frames go to onFrame_; send queues frames, which flush writes until the
 * socket is full. Once started, the connection watches for writability only while frames wait. The
 * frame handler may call close(), so open_ is checked again after it.
 */
#include "Platform/XPC/FramedConnection.h"

#include <exception>

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vell::xpc {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

FramedConnection::FramedConnection(RunLoop& loop, OwnedFd socket) : loop_(loop), socket_(std::move(socket)) {}

void FramedConnection::start(FrameHandler onFrame, EndHandler onEnd) {
    onFrame_ = std::move(onFrame);
    onEnd_ = std::move(onEnd);
    // Frames sent before start are only queued; watching for writability gets them flushed.
    watchFor(outgoing_.empty() ? FdEvents::readable : FdEvents::readable | FdEvents::writable);
}

void FramedConnection::send(std::vector<std::uint8_t> frame, std::function<void()> onWritten) {
    if (!open_) {
        if (onWritten) onWritten();
        return;
    }
    outgoing_.push_back({std::move(frame), std::move(onWritten)});
    // With older frames ahead, the writable watch already drives the queue, and this frame goes
    // out in its turn.
    if (onFrame_ && outgoing_.size() == 1) flush();
}

void FramedConnection::close() {
    if (!open_) return;
    open_ = false;
    // The watch goes before the descriptor it refers to.
    if (watch_ != 0) loop_.unwatch(watch_);
    watch_ = 0;
    socket_.reset();
    abandonOutgoing();
}

void FramedConnection::handleEvents(FdEvents events) {
    if (hasAny(events, FdEvents::writable)) flush();
    if (open_ && hasAny(events, FdEvents::readable | FdEvents::hangup)) readAvailable();
}

void FramedConnection::readAvailable() {
    std::array<std::uint8_t, kReadChunk> chunk;
    for (;;) {
        // Reads until EAGAIN, so the socket must be non-blocking: no flag here keeps recv from
        // waiting once it is drained.
        const auto count = ::recv(socket_.get(), chunk.data(), chunk.size(), 0);
        if (count > 0) {
            reader_.append({chunk.data(), static_cast<std::size_t>(count)});
            // The socket is already reset when this is false, so it must not be read again.
            if (!deliverFrames()) return;
        } else if (count == 0) {
            return end("the peer closed the connection");
        } else if (errno == EAGAIN) {
            return;
        } else if (errno != EINTR) {
            return end(std::strerror(errno));
        }
    }
}

// False once the connection has closed, by the frame handler or by a frame that could not be taken in. Whatever
// one peer sent ends that peer's connection with the reason, never the loop that serves every other.
bool FramedConnection::deliverFrames() {
    try {
        while (auto frame = reader_.next()) {
            onFrame_(std::move(*frame));
            if (!open_) return false;
        }
    } catch (const std::exception& error) {
        end(error.what());
        return false;
    }
    return true;
}

void FramedConnection::flush() {
    while (!outgoing_.empty()) {
        const auto& front = outgoing_.front().bytes;
        // Resumes inside a partly sent frame: if 60 of 100 bytes went out, the next call offers
        // the 40 from offset 60. MSG_NOSIGNAL makes a vanished peer an error here instead of a
        // SIGPIPE that could end the process.
        const auto count = ::send(socket_.get(), front.data() + sentOfFront_, front.size() - sentOfFront_,
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) break;
        if (count < 0) {
            // A broken socket also reports itself as readable; the read side ends the connection.
            abandonOutgoing();
            break;
        }
        sentOfFront_ += static_cast<std::size_t>(count);
        if (sentOfFront_ == front.size()) {
            // Moved out first, since pop_front destroys the frame that holds it.
            const auto onWritten = std::move(outgoing_.front().onWritten);
            outgoing_.pop_front();
            sentOfFront_ = 0;
            if (onWritten) onWritten();
        }
    }
    const bool wantsWrites = !outgoing_.empty();
    // Registers anew only when the need changes; watching for writability with nothing to send
    // would keep waking the loop.
    if (wantsWrites != watchingWrites_)
        watchFor(wantsWrites ? FdEvents::readable | FdEvents::writable : FdEvents::readable);
}

void FramedConnection::abandonOutgoing() {
    // Emptied before the callbacks run, so they find no frame still queued.
    auto abandoned = std::exchange(outgoing_, {});
    sentOfFront_ = 0;
    for (auto& frame : abandoned) {
        if (frame.onWritten) frame.onWritten();
    }
}

void FramedConnection::watchFor(FdEvents events) {
    if (watch_ != 0) loop_.unwatch(watch_);
    watch_ = loop_.watch(socket_.get(), events, [this](FdEvents fired) { handleEvents(fired); });
    watchingWrites_ = hasAny(events, FdEvents::writable);
}

void FramedConnection::end(const std::string& reason) {
    // Closing first means the waiting onWritten callbacks have run before the end handler learns
    // the reason.
    close();
    if (onEnd_) onEnd_(reason);
}

}  // namespace vell::xpc
