/*
 * Calls back from a detached thread while a descriptor has something to report, until the callback
 * answers false, polling fails or the handler is removed. Thread and handler share ownership of
 * one state block, so descriptor and callback stay alive until the thread has left. Removal sets a
 * flag, then writes to an eventfd, which wakes a poll that has no time-out.
 */
#include "Vell/Automation/ReadabilityHandler.h"

#include "Platform/Files/LastError.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace vell {

struct ReadabilityHandler::Shared {
    std::shared_ptr<const OwnedFd> fd;
    std::function<bool(int)> onReadable;
    OwnedFd removal;
    std::atomic<bool> removed{false};

    void watch() {
        std::array<pollfd, 2> watched{{{fd->get(), POLLIN, 0}, {removal.get(), POLLIN, 0}}};
        while (!removed.load(std::memory_order_acquire)) {
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Checked before the descriptor, so removal wins when both are ready.
            if (watched[1].revents != 0 || removed.load(std::memory_order_acquire)) return;
            if (watched[0].revents != 0 && !onReadable(fd->get())) return;
        }
    }
};

ReadabilityHandler::ReadabilityHandler(std::shared_ptr<const OwnedFd> fd, std::function<bool(int)> onReadable)
    : shared_(std::make_shared<Shared>()) {
    shared_->fd = std::move(fd);
    shared_->onReadable = std::move(onReadable);
    shared_->removal = OwnedFd(::eventfd(0, EFD_CLOEXEC));
    if (!shared_->removal) throwLastError("eventfd");
    std::thread([shared = shared_] { shared->watch(); }).detach();
}

ReadabilityHandler::~ReadabilityHandler() { remove(); }

void ReadabilityHandler::remove() {
    // Only the first call writes. It does not wait for the thread, so a running callback may end
    // later.
    if (shared_->removed.exchange(true, std::memory_order_acq_rel)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(shared_->removal.get(), &one, sizeof one);
}

}  // namespace vell
