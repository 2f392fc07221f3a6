/*
 * Runs a listener whose handlers append each request to a shared State, wait there while answers
 * are held, and then run the test's script. The handlers own the State jointly with the
 * FakeService, so one still running after the destructor has valid state to work on. The mutex in
 * State covers the record, the session count and the hold flag, and the accessors return copies
 * taken under it.
 */
#include "tests/Vell/Items/Support/FakeService.h"

#include "Platform/Coding/Json.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vell::test {

namespace {

// A forgotten release must not hang the suite: a held answer goes out after this long.
constexpr auto kHoldBound = std::chrono::seconds(20);

}  // namespace

struct FakeService::State {
    explicit State(Script answer) : script(std::move(answer)) {}

    const Script script;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::vector<XPCMessage> requests;
    std::size_t sessions = 0;
    bool holding = false;

    std::optional<XPCMessage> handle(const XPCMessage& request) {
        {
            std::unique_lock lock(mutex);
            requests.push_back(request);
            // Recording comes before the wait, so a test can see a request that is still held. The
            // wait gives up the mutex, which lets requests() and releaseAnswers() get in, and it
            // returns at once when nothing is held.
            released.wait_for(lock, kHoldBound, [this] { return !holding; });
        }
        // The script runs without the lock: it may read requests(), but state it shares between
        // sessions needs a lock of its own.
        return script(request);
    }
};

FakeService::FakeService(const std::string& serviceName, Script script)
    : state_(std::make_shared<State>(std::move(script))),
      listener_(serviceName, XPCPeerRequirement::isFromSameTeam().runningOnlySystemAndBundleCode(),
                [state = state_](const XPCIncomingSessionRequest& request) {
                    {
                        std::lock_guard lock(state->mutex);
                        ++state->sessions;
                    }
                    return request.accept([state](const XPCMessage& message) { return state->handle(message); });
                }) {}

FakeService::~FakeService() {
    // Released first, since a held handler would otherwise block its worker until kHoldBound runs
    // out.
    releaseAnswers();
    listener_.cancel();
}

std::vector<XPCMessage> FakeService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<std::string> FakeService::requestCases() const {
    std::vector<std::string> cases;
    for (const auto& request : requests()) cases.push_back(caseOf(request));
    return cases;
}

std::size_t FakeService::countOf(const std::string& caseName) const {
    const auto cases = requestCases();
    return static_cast<std::size_t>(std::count(cases.begin(), cases.end(), caseName));
}

std::size_t FakeService::sessionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->sessions;
}

void FakeService::holdAnswers() {
    std::lock_guard lock(state_->mutex);
    state_->holding = true;
}

void FakeService::releaseAnswers() {
    {
        std::lock_guard lock(state_->mutex);
        state_->holding = false;
    }
    // Requests of several sessions may be waiting, so all of them are woken.
    state_->released.notify_all();
}

std::string caseOf(const XPCMessage& message) {
    // A message {"start": {}} gives "start"; a non-object, an empty object or one with several
    // keys gives an empty string.
    return message.is_object() && message.size() == 1 ? message.begin().key() : "";
}

}  // namespace vell::test
