/*
 * Keeps the list of participants that virtual time walks and a count of posted work. Joining,
 * leaving and walking take one recursive mutex, held during the callbacks as well, so a
 * participant being visited cannot leave from another thread until the walk ends.
 */
#include "Platform/Concurrency/TimeParticipant.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vell::detail {

namespace {

std::atomic<std::uint64_t> gWorkGeneration{0};

struct Registry {
    std::recursive_mutex mutex;  // a participant may be made or destroyed while virtual time walks the list
    std::vector<TimeParticipant*> participants;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void TimeParticipant::joinVirtualTime() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.participants.push_back(this);
}

void TimeParticipant::leaveVirtualTime() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.participants, this);
}

void noteWorkPosted() { gWorkGeneration.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t workGeneration() { return gWorkGeneration.load(std::memory_order_acquire); }

void forEachTimeParticipant(const std::function<void(TimeParticipant&)>& body) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A callback may join or leave on this thread and change the vector, so a copy is walked and
    // those gone meanwhile are skipped.
    const auto snapshot = r.participants;
    for (auto* participant : snapshot) {
        if (std::find(r.participants.begin(), r.participants.end(), participant) != r.participants.end()) {
            body(*participant);
        }
    }
}

}  // namespace vell::detail
