#pragma once

#include <QString>

#include <string_view>

namespace vell {

// A text the views show, looked up in the application's string catalogue by its English form.
QString localizedText(std::string_view english);

}  // namespace vell
