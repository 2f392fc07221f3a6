#pragma once

#include <filesystem>

namespace vell::xpc::endpointFiles {

// What a listening endpoint leaves in the runtime directory while it serves: its socket and lock files, and the
// directory itself, which goes once the endpoint leaves it empty. They are kept for the whole process, so that
// they go however it ends: with the endpoint, with a service that ends itself at once, or, in a service's process,
// on a signal that ends it (removeOnEndingSignals), from the signal handler itself, so that a busy main thread
// cannot keep them there. Thread-safe.

using Id = int;

// Notes an endpoint's files; -1 when there is no room for them (nine endpoints at once, or paths longer than a
// socket's can be), and then only the endpoint removes them.
Id add(const std::filesystem::path& socket, const std::filesystem::path& lock, const std::filesystem::path& directory);
// Forgets the files of `id`, before the endpoint removes them.
void forget(Id id) noexcept;
// Removes an endpoint's files: the socket, the lock (while it is still held, so that it is never another
// instance's), then the directory when that leaves it empty. Safe inside a signal handler.
void remove(const char* socket, const char* lock, const char* directory) noexcept;
// Removes the files of every endpoint noted; safe inside a signal handler.
void removeAll() noexcept;
// From now on SIGTERM (which a launched service gets when its application ends), SIGINT and SIGHUP remove every
// endpoint's files, then end the process as the signal would have. For a service's main, before it listens.
void removeOnEndingSignals();

}  // namespace vell::xpc::endpointFiles
