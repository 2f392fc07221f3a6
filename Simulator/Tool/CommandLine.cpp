/*
 * Sorts a command's words into positional arguments, valued options and flags, and turns option
 * text into numbers on request. Parsing checks names and counts but leaves values as strings, so a
 * malformed number is only reported once number() reads it through parseNumber.
 */
#include "Simulator/Tool/CommandLine.h"

#include <cstdlib>

namespace vell::sim {

std::string CommandArguments::option(const std::string& name, const std::string& fallback) const {
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

double CommandArguments::number(const std::string& name, double fallback) const {
    // The fallback is returned without parsing; the "--" is put back so the error names the option
    // as typed.
    return has(name) ? parseNumber(option(name), "--" + name) : fallback;
}

CommandArguments parseCommandArguments(const std::vector<std::string>& words, const std::set<std::string>& knownOptions,
                                       std::size_t minimum, std::size_t maximum,
                                       const std::set<std::string>& knownFlags) {
    CommandArguments arguments;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        // Only a double dash marks an option, so "-5" stays positional.
        if (!word.starts_with("--")) {
            arguments.positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (knownFlags.contains(name)) {
            arguments.flags.insert(name);
            continue;
        }
        if (!knownOptions.contains(name)) throw UsageError("unknown option " + word);
        if (index + 1 == words.size()) throw UsageError("option " + word + " needs a value");
        // Takes the next word whatever it looks like: "--x --y" gives x the value "--y". A
        // repeated option keeps its last value.
        arguments.options[name] = words[++index];
    }
    if (arguments.positional.size() < minimum) throw UsageError("missing arguments");
    if (arguments.positional.size() > maximum) throw UsageError("too many arguments");
    return arguments;
}

double parseNumber(const std::string& word, const std::string& what) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // An empty word needs its own test, since strtod then stops at the terminator as if all was
    // read.
    if (word.empty() || *end != '\0') throw UsageError(what + " must be a number, not \"" + word + "\"");
    return value;
}

}  // namespace vell::sim
