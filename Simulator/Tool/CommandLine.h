#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::sim {

// Wrong arguments on the command line; the message is the one line the tool prints.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command's words: its positional arguments, its "--name value" options and its "--name" flags.
struct CommandArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;

    // The option's value, or `fallback`.
    std::string option(const std::string& name, const std::string& fallback = {}) const;
    bool has(const std::string& name) const { return options.contains(name); }
    bool hasFlag(const std::string& name) const { return flags.contains(name); }
    // The option as a number; throws UsageError when it is not one.
    double number(const std::string& name, double fallback) const;
};

// Splits the words after the command name. Throws UsageError for an option or flag the command does not know, an
// option without its value, or a count of positional arguments outside [minimum, maximum].
CommandArguments parseCommandArguments(const std::vector<std::string>& words, const std::set<std::string>& knownOptions,
                                       std::size_t minimum, std::size_t maximum,
                                       const std::set<std::string>& knownFlags = {});

// Reads a whole word as a number; throws UsageError naming `what` otherwise.
double parseNumber(const std::string& word, const std::string& what);

}  // namespace vell::sim
