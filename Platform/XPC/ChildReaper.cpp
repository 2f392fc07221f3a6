/*
 * Watches each child's pidfd on the loop, which turns readable when the child exits, then reaps it
 * without blocking and drops its entry.
 */
#include "Platform/XPC/ChildReaper.h"

#include <sys/wait.h>

namespace vell::xpc {

void ChildReaper::reap(pid_t pid, OwnedFd process) {
    auto& child = children_[pid];
    child.process = std::move(process);
    child.watch = loop_.watch(child.process.get(), FdEvents::readable, [this, pid](FdEvents) { collect(pid); });
}

void ChildReaper::collect(pid_t pid) {
    const auto found = children_.find(pid);
    if (found == children_.end() || ::waitpid(pid, nullptr, WNOHANG) != pid) return;
    // Unwatched first, because erasing the entry takes the watch id and the descriptor with it.
    loop_.unwatch(found->second.watch);
    children_.erase(found);
}

}  // namespace vell::xpc
