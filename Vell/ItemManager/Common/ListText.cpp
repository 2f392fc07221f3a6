/*
 * Formats texts for logs; no texts give [], and quotation marks inside a text are not escaped.
 */
#include "Vell/ItemManager/Common/ListText.h"

namespace vell {

std::string quotedList(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) list += ", ";
        list += "\"" + texts[index] + "\"";
    }
    return list + "]";
}

}  // namespace vell
