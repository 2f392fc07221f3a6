/*
 * Keeps the waiting exchanges in a mutex-guarded map that entries join when constructed and leave
 * when destroyed.
 */
#include "Vell/Items/PendingExchanges.h"

#include <utility>

namespace vell {

PendingExchanges::Entry::Entry(std::shared_ptr<PendingExchanges> exchanges, EndWait endWait)
    : exchanges_(std::move(exchanges)), id_([this, &endWait] {
          std::lock_guard lock(exchanges_->mutex_);
          const auto id = exchanges_->nextId_++;
          exchanges_->waits_.emplace(id, std::move(endWait));
          return id;
      }()) {}

PendingExchanges::Entry::~Entry() {
    std::lock_guard lock(exchanges_->mutex_);
    // Erasing an identifier that `endAll` has already taken out does nothing.
    exchanges_->waits_.erase(id_);
}

int PendingExchanges::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(waits_.size());
}

void PendingExchanges::endAll() {
    std::map<std::uint64_t, EndWait> waits;
    {
        std::lock_guard lock(mutex_);
        waits.swap(waits_);
    }
    // The waits are ended outside the lock, since a resumed exchange may destroy its entry, which
    // locks the same mutex.
    const auto closed = std::make_exception_ptr(ClientClosedError());
    for (const auto& [id, endWait] : waits) endWait(closed);
}

}  // namespace vell
