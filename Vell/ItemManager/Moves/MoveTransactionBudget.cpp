/*
 * Keeps the steps of one move within a single allowance of time. What is left is worked out from
 * the elapsed provider on demand, and a wait that does not fit ends in MoveDeadlineExceeded. A
 * task-local slot carries the budget to nested code, which can pick it up without having it passed
 * along.
 */
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskLocal.h"

#include <algorithm>

namespace vell {

namespace {

constexpr Duration kAdmissionWaitCap = std::chrono::seconds(15);

Task<void> continuousSleep(Duration duration) { co_await sleep(duration); }

const TaskLocal<std::optional<MoveTransactionBudget>>& currentBudget() {
    static const TaskLocal<std::optional<MoveTransactionBudget>> local{std::nullopt};
    return local;
}

}  // namespace

MoveTransactionBudget::MoveTransactionBudget(Duration limit, ElapsedProvider elapsedProvider, Sleeper sleeper)
    : limit_(limit), elapsedProvider_(std::move(elapsedProvider)), sleeper_(std::move(sleeper)) {}

MoveTransactionBudget MoveTransactionBudget::startingNow(Duration limit) {
    const ContinuousInstant start = ContinuousClock::now();
    // The start is captured by value, so copies of this budget keep counting from the same instant
    // instead of starting over.
    return {limit, [start] { return ContinuousClock::now() - start; }, &continuousSleep};
}

std::optional<MoveTransactionBudget> MoveTransactionBudget::current() { return currentBudget().get(); }

Task<void> MoveTransactionBudget::bindingCurrent(Task<void> body) const {
    return currentBudget().withValue(std::optional<MoveTransactionBudget>(*this), std::move(body));
}

Duration MoveTransactionBudget::remaining() const { return limit_ - elapsedProvider_(); }

void MoveTransactionBudget::throwIfSpent() const {
    if (remaining() <= Duration::zero()) throw MoveDeadlineExceeded();
}

Task<void> MoveTransactionBudget::sleepWithinBudget(Duration duration) const {
    throwIfSpent();
    const Duration left = remaining();
    if (left < duration) {
        co_await sleeper_(left);
        throw MoveDeadlineExceeded();
    }
    co_await sleeper_(duration);
    // A sleep may run longer than asked, so a duration that fitted beforehand can still use up the
    // budget.
    throwIfSpent();
}

Duration MoveTransactionBudget::perAttemptBudget(Duration cap, std::int64_t waits) const {
    throwIfSpent();
    // With 6 s left, 3 waits and a cap of 1 s, the share is 2 s and the limit 1 s. A cap of zero
    // or less ends as spent below.
    const Duration share = remaining() / std::max<std::int64_t>(waits, 1);
    const Duration limit = std::min(share, cap);
    if (limit <= Duration::zero()) throw MoveDeadlineExceeded();
    return limit;
}

Duration MoveTransactionBudget::admissionWaitLimit() const { return perAttemptBudget(kAdmissionWaitCap, 1); }

}  // namespace vell
