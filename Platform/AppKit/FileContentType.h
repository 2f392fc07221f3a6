#pragma once

#include <QString>

#include <string>
#include <vector>

namespace vell {

// The kinds of file the save and open panels offer, by the system's type identifiers; an image is any the
// platform's image readers decode.
inline constexpr char kImageContentType[] = "public.image";
inline constexpr char kPlainTextContentType[] = "public.plain-text";
inline constexpr char kJSONContentType[] = "public.json";

// The file dialog's name filter that offers the files of those types; empty, offering every file, without one it
// knows.
QString fileDialogNameFilter(const std::vector<std::string>& contentTypes);

}  // namespace vell
