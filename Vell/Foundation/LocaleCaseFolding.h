#pragma once

#include <cstdint>
#include <string_view>

namespace vell {

// The ICU case-folding options of caseless matching in a language, given by its code as ICU's locales give it
// ("tr", "en"): the Turkic languages, Turkish and Azerbaijani, fold the dotted and the dotless i their own way.
std::uint32_t caseFoldingOptions(std::string_view language);

}  // namespace vell
