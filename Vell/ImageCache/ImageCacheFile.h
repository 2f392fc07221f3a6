#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/ImageCache/CapturedImage.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vell {

// The file that carries the item pictures across the application's own relaunch: one compact JSON object,
// {"timestamp": seconds since 1970, "images": {cache key: standard Base64 of a PNG}}, each PNG recording its
// size in points as its resolution so that it comes back at its scale. The file comes from outside the process
// (anything may have written it), so reading it trusts nothing: no picture larger than a capture-service frame
// is decoded. Pure functions, safe on any thread.
namespace ImageCacheFile {

using Pictures = std::unordered_map<MenuBarItemTag, CapturedImage>;

// "com.dravik.vell/imageCache.json" in the user's caches folder.
std::filesystem::path location();

// The file's text for the pictures, written at `now`; when two tags share a cache key, the one met later wins.
// None when a picture cannot be encoded. Throws std::runtime_error when the text cannot be made (a key that
// is not UTF-8).
std::optional<std::string> encode(const Pictures& pictures, WallInstant now);

// Text that is no JSON at all; its message says why.
struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's members as they stand, before any picture is decoded.
struct Document {
    double timestamp = 0;
    std::vector<std::pair<std::string, std::string>> images;  // cache key, Base64 text
};

// The document in the text; none for JSON of another shape. Throws SyntaxError for text that is no JSON.
std::optional<Document> parse(std::string_view text);

// Seconds from the document's writing to `now`; negative for a stamp in the future.
double age(const Document& document, WallInstant now);

// The members that decode (Base64, PNG within the limits, cache key), each at the scale its PNG records; the
// others are left out.
Pictures decodePictures(const Document& document);

// An age as the log says it: truncated to whole seconds, written without fraction.
std::string wholeSeconds(double seconds);

// The age above which a file no longer bridges a relaunch and is deleted instead of read.
inline constexpr double kMaximumAge = 30;

// The most the file is read to, and written: room for every picture the cache holds at the largest it takes them.
inline constexpr std::size_t kMaximumSize = std::size_t{64} << 20;

}  // namespace ImageCacheFile

}  // namespace vell
