/*
 * Compares the whole code exactly, so "tr_TR" gets the default folding, as "en" does.
 */
#include "Vell/Foundation/LocaleCaseFolding.h"

#include <unicode/uchar.h>

namespace vell {

std::uint32_t caseFoldingOptions(std::string_view language) {
    return language == "tr" || language == "az" ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
}

}  // namespace vell
