/*
 * Blocks and wakes threads through the Linux futex system call, which compares the word and sleeps
 * atomically.
 */
#include "Platform/Concurrency/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vell::detail {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the atomic's own word");

long futex(const std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) {
    // The null timeout lets a wait last indefinitely.
    return syscall(SYS_futex, &word, operation, value, nullptr, nullptr, 0);
}

}  // namespace

void futexWait(const std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    // The result is dropped: a mismatch (EAGAIN) or a signal (EINTR) simply returns, and the
    // caller rechecks the word.
    futex(word, FUTEX_WAIT_PRIVATE, expected);
}

void futexWakeOne(const std::atomic<std::uint32_t>& word) { futex(word, FUTEX_WAKE_PRIVATE, 1); }

}  // namespace vell::detail
