/*
 * Builds the error for a failed command-line tool, composing its localised text once, at
 * construction. The text goes to std::runtime_error as its message, and the localised description
 * returns that same message. The untrimmed output is kept beside it for callers that want the
 * whole.
 */
#include "Vell/App/MaintenanceToolError.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {

std::string trimmed(const std::string& text) {
    constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return {};
    // The length counts both ends: for " ok\n" the first kept index is 1 and the last is 2, which
    // gives 2 characters.
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::string describe(const std::string& commandName, std::int32_t status, const std::string& output) {
    const std::string shownOutput = trimmed(output);
    const StringCatalog& strings = StringCatalog::main();
    if (shownOutput.empty()) {
        return formatLocalized(strings.localizedString("%@ failed with exit status %d."),
                               {std::string_view(commandName), std::int64_t{status}});
    }
    return formatLocalized(strings.localizedString("%@ failed with exit status %d: %@"),
                           {std::string_view(commandName), std::int64_t{status}, std::string_view(shownOutput)});
}

}  // namespace

// The base class is initialised before the members, so the text is composed while both strings are
// still intact; they are moved from afterwards.
MaintenanceToolError::MaintenanceToolError(std::string commandName, std::int32_t status, std::string output)
    : std::runtime_error(describe(commandName, status, output)),
      commandName_(std::move(commandName)),
      status_(status),
      output_(std::move(output)) {}

}  // namespace vell
