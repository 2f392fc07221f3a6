/*
 * Keeps a fixed table of endpoint paths that a signal handler can walk without locking or
 * allocating. add and forget change it under a mutex, and a slot's inUse flag tells removeAll
 * whether its paths are to be removed.
 */
#include "Platform/XPC/EndpointFiles.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace vell::xpc::endpointFiles {

namespace {

// Room for the endpoints of one process, with paths kept as plain characters, which a signal handler may read. A
// socket's path is shorter than a hundred and eight characters, and its lock's and directory's like it.
constexpr std::size_t kEndpoints = 8;
constexpr std::size_t kPathCapacity = 256;

struct Entry {
    std::atomic<bool> inUse{false};
    char socket[kPathCapacity] = {};
    char lock[kPathCapacity] = {};
    char directory[kPathCapacity] = {};
};

std::array<Entry, kEndpoints> entries;
std::mutex changes;

bool copyInto(char (&target)[kPathCapacity], const std::filesystem::path& path) {
    // The terminating zero needs room too: 255 characters fit, 256 do not.
    if (path.native().size() >= kPathCapacity) return false;
    std::memcpy(target, path.c_str(), path.native().size() + 1);
    return true;
}

// The raised signal stays blocked while its own handler runs, so the default action ends the
// process once this returns.
void removeAllAndEnd(int signal) {
    removeAll();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

Id add(const std::filesystem::path& socket, const std::filesystem::path& lock, const std::filesystem::path& directory) {
    const std::lock_guard guard(changes);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        Entry& entry = entries[index];
        if (entry.inUse.load()) continue;
        // All slots have the same capacity, so a path too long for one fits none. The partly
        // written slot stays free, as its flag is still false.
        if (!copyInto(entry.socket, socket) || !copyInto(entry.lock, lock) || !copyInto(entry.directory, directory)) {
            break;
        }
        // Set last, so that a signal arriving during the copies finds the slot unused rather than
        // half written.
        entry.inUse.store(true);
        return static_cast<Id>(index);
    }
    return -1;
}

void forget(Id id) noexcept {
    // Lets callers pass on the -1 that add returned.
    if (id < 0 || static_cast<std::size_t>(id) >= entries.size()) return;
    const std::lock_guard guard(changes);
    entries[static_cast<std::size_t>(id)].inUse.store(false);
}

void remove(const char* socket, const char* lock, const char* directory) noexcept {
    ::unlink(socket);
    ::unlink(lock);
    ::rmdir(directory);
}

void removeAll() noexcept {
    // Takes no mutex: the interrupted thread may be holding it, and the handler would then wait
    // forever.
    for (const Entry& entry : entries) {
        if (entry.inUse.load()) remove(entry.socket, entry.lock, entry.directory);
    }
}

void removeOnEndingSignals() {
    struct sigaction action {};
    action.sa_handler = removeAllAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace vell::xpc::endpointFiles
