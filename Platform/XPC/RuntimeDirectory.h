#pragma once

#include <filesystem>

namespace vell::xpc {

// The per-user directory of the services' sockets and instance locks: $XDG_RUNTIME_DIR/vell, or /tmp/vell-<uid>
// when XDG_RUNTIME_DIR is unset or not absolute. Made with mode 0700 when missing, and used only when it is a
// real directory (not a link) owned by this user with mode 0700, so no other user can reach a socket or plant
// one. Throws XPCError(unsafeRuntimeDirectory) otherwise. A service that ends removes it when it leaves it empty
// (ListeningEndpoint).
std::filesystem::path runtimeDirectory();

}  // namespace vell::xpc
