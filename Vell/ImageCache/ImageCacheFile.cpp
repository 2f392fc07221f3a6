/*
 * Converts item pictures to JSON text and back, without opening the file itself. Writing is all or
 * nothing: one picture that fails to encode gives up the whole text. Reading takes two steps, so
 * that a caller can check the age in between: parse verifies the shape and keeps the Base64 as
 * text, then decodePictures decodes member by member and drops those that fail.
 */
#include "Vell/ImageCache/ImageCacheFile.h"

#include "Platform/Coding/Base64.h"
#include "Platform/Coding/Json.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/Graphics/Png.h"
#include "Shared/Messages/CorvinFrameLayout.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

namespace vell::ImageCacheFile {

namespace {

using nlohmann::json;

// A picture may be no larger than a frame the capture service may send.
const PngLimits kPictureLimits{static_cast<std::uint32_t>(Corvin::kMaxFrameSide),
                               static_cast<std::size_t>(Corvin::kMaxFramePixelBytes)};

// Deeper than the file's shape ever nests: such text is of another shape, refused before it is built.
constexpr int kMaximumDepth = 4;
// Thrown from the parser callback to abandon the parse. It does not derive from json::exception,
// so it passes the handler in parseBounded and reaches parse, which answers none instead of
// raising SyntaxError.
struct TooDeep {};

double secondsSince1970(WallInstant instant) {
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

std::optional<std::vector<std::uint8_t>> pngOf(const CapturedImage& picture) {
    if (!picture.cgImage) return std::nullopt;
    const CGImage& bitmap = *picture.cgImage;
    try {
        // A picture 44 pixels wide at scale 2 is recorded as 22 points wide; pictureOf later
        // divides 44 by 22 to get the scale back.
        return encodePng(bitmap, Size{bitmap.width() / picture.scale, bitmap.height() / picture.scale});
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::optional<CapturedImage> pictureOf(const std::string& base64) {
    const auto bytes = base64Decoded(base64);
    if (!bytes) return std::nullopt;
    try {
        DecodedPng png = decodePng(*bytes, kPictureLimits);
        const double pointWidth = png.pointSize.width;
        // Without a positive width there is nothing to divide by, so the scale falls back to 1.
        const double scale = pointWidth > 0 ? png.image->width() / pointWidth : 1;
        return CapturedImage{std::move(png.image), scale};
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

json parseBounded(std::string_view text) {
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        // Depth counts from 0 at the outer object, which puts the Base64 strings at 2; the first
        // depth refused is 5.
        if (depth > kMaximumDepth) throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text, limitDepth);
    } catch (const json::exception& error) {
        throw SyntaxError(error.what());
    }
}

}  // namespace

std::filesystem::path location() { return cachesDirectory() / "com.dravik.vell" / "imageCache.json"; }

std::optional<std::string> encode(const Pictures& pictures, WallInstant now) {
    json images = json::object();
    for (const auto& [tag, picture] : pictures) {
        const auto png = pngOf(picture);
        if (!png) return std::nullopt;
        images[tag.cacheKey()] = base64Encoded(*png);
    }
    const json document = {{"timestamp", secondsSince1970(now)}, {"images", std::move(images)}};
    try {
        // Strings are checked for valid UTF-8 only while being dumped, so a bad key surfaces here
        // and not where it was inserted.
        return document.dump();
    } catch (const json::exception& error) {
        throw std::runtime_error(error.what());
    }
}

std::optional<Document> parse(std::string_view text) {
    json value;
    try {
        value = parseBounded(text);
    } catch (const TooDeep&) {
        return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;
    const auto timestamp = value.find("timestamp");
    const auto images = value.find("images");
    if (timestamp == value.end() || !timestamp->is_number() || images == value.end() || !images->is_object()) {
        return std::nullopt;
    }
    Document document{timestamp->get<double>(), {}};
    for (const auto& [key, member] : images->items()) {
        // One member of the wrong type refuses the whole document, whereas a string that does not
        // decode only loses its own picture later.
        if (!member.is_string()) return std::nullopt;
        document.images.emplace_back(key, member.get<std::string>());
    }
    return document;
}

double age(const Document& document, WallInstant now) { return secondsSince1970(now) - document.timestamp; }

Pictures decodePictures(const Document& document) {
    Pictures pictures;
    for (const auto& [key, base64] : document.images) {
        auto tag = MenuBarItemTag::fromCacheKey(key);
        if (!tag) continue;
        auto picture = pictureOf(base64);
        if (!picture) continue;
        pictures.insert_or_assign(std::move(*tag), std::move(*picture));
    }
    return pictures;
}

std::string wholeSeconds(double seconds) { return fmt::format("{:.0f}", std::trunc(seconds) + 0.0); }

}  // namespace vell::ImageCacheFile
