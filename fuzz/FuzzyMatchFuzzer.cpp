// A query and a menu-bar item's name, both from outside (a name is whatever another application calls its item),
// cut at the first NUL: any bytes score within the threshold or not at all, and a query finds itself exactly.
#include "Vell/Foundation/FuzzyMatcher.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::textOf(data, size);
    const std::size_t cut = input.find('\0');
    const std::string_view query = input.substr(0, cut);
    const std::string_view text = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const FuzzyMatchSettings settings;
    const FuzzyPattern pattern(query, settings);
    if (const auto score = pattern.score(text)) {
        fuzz::require(*score >= 0 && *score <= settings.threshold, "a score within the threshold");
    }
    fuzz::require(query.empty() || pattern.score(query) == 0.0, "a query finds itself at the start");
    return 0;
}
