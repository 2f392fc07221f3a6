/*
 * Asks the main string catalogue for the text and converts the UTF-8 answer to a QString.
 */
#include "Vell/UI/Kit/LocalizedText.h"

#include "Platform/Bundle/StringCatalog.h"

namespace vell {

QString localizedText(std::string_view english) {
    return QString::fromStdString(StringCatalog::main().localizedString(english));
}

}  // namespace vell
