#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace vell {

// What a caller still waiting for a reply gets when its client is closed: the reply, if it ever comes, is dropped.
class ClientClosedError : public std::runtime_error {
public:
    ClientClosedError() : std::runtime_error("the service client closed before the reply came") {}
};

// The exchanges of one service client still waiting for their reply, each held as the way to end its wait. A reply
// comes back on the plumbing's thread and resumes its caller on the caller's executor, which may be gone once the
// client's owner is: closing the client ends every wait at once, while that executor is still there, and the late
// reply then finds nobody waiting. Any thread.
class PendingExchanges {
public:
    using EndWait = std::function<void(const std::exception_ptr&)>;

    // One exchange's place in the set, from its send until it has its answer or has unwound. It shares the set, so
    // an exchange still unwinding after its client has gone leaves it safely.
    class Entry {
    public:
        Entry(std::shared_ptr<PendingExchanges> exchanges, EndWait endWait);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        const std::shared_ptr<PendingExchanges> exchanges_;
        const std::uint64_t id_;
    };

    int count() const;

    // Ends every wait with ClientClosedError; the exchanges that join later are not affected.
    void endAll();

private:
    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 0;
    std::map<std::uint64_t, EndWait> waits_;
};

}  // namespace vell
