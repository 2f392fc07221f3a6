// The tail of a diagnostic log file as the move-failure report reads it: whatever the file holds, the selected
// lines are whole lines of it in their order, each of the report's categories, and never more than asked for.
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <string_view>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int64_t limit = static_cast<std::int8_t>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto selected = MoveFailureDiagnosticReport::recentLogLines(text, limit);
    fuzz::require(static_cast<std::int64_t>(selected.size()) <= std::max<std::int64_t>(limit, 0),
                  "no more lines than the limit");
    std::size_t from = 0;
    for (const std::string& line : selected) {
        fuzz::require(!line.empty() && line.find('\n') == std::string::npos, "whole non-empty lines");
        const std::size_t at = text.find(line, from);
        fuzz::require(at != std::string_view::npos, "lines of the text, oldest first");
        from = at + line.size();
    }
    return 0;
}
