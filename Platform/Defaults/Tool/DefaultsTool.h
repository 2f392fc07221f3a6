#pragma once

#include <ostream>
#include <span>
#include <string>

namespace vell {

// The `defaults` command: reads, writes and deletes settings from the command line, as the macOS tool does.
//   defaults [-currentHost] read [domain [key]]
//   defaults [-currentHost] write domain key value
//   defaults [-currentHost] delete domain [key]
//   defaults domains
// "-g" and "-globalDomain" name the global domain. Answers the exit status: 1, with one line on `err`, when the
// command fails. A domain file that cannot be read is an error and stays as it is; one that is no property list
// is set aside, and `err` says so.
int runDefaultsTool(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

}  // namespace vell
