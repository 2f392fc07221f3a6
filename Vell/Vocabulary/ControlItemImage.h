#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vell {

class NSImage;

// One picture of a control item: a built-in drawing, a system symbol, an asset-catalog image or image data
// the user supplied. Equal when of the same kind with equal payloads.
struct ControlItemImage {
    enum class ImageBuiltinName { chevronLarge, chevronSmall };
    struct Symbol {
        std::string name;
        bool operator==(const Symbol&) const = default;
    };
    struct Catalog {
        std::string name;
        bool operator==(const Catalog&) const = default;
    };
    struct Data {
        std::vector<std::uint8_t> bytes;
        bool operator==(const Data&) const = default;
    };

    static ControlItemImage builtin(ImageBuiltinName name) { return {name}; }
    static ControlItemImage symbol(std::string name) { return {Symbol{std::move(name)}}; }
    static ControlItemImage catalog(std::string name) { return {Catalog{std::move(name)}}; }
    static ControlItemImage data(std::vector<std::uint8_t> bytes) { return {Data{std::move(bytes)}}; }

    std::variant<ImageBuiltinName, Symbol, Catalog, Data> value;

    bool operator==(const ControlItemImage&) const = default;

    // The picture as an image, or none for a symbol the system lacks, a catalog name the bundle does not hold or
    // data that is no readable image. Symbols are templates; catalog images are fitted into 25 by 17 points
    // keeping their template flag; data images are templates exactly when `isTemplate` says so; a built-in name
    // gives the same shared drawing every time.
    std::shared_ptr<const NSImage> nsImage(bool isTemplate) const;
};

}  // namespace vell

// Feeds the case index, then the payload.
template <>
struct std::hash<vell::ControlItemImage> {
    std::size_t operator()(const vell::ControlItemImage& image) const noexcept;
};

namespace vell {

}  // namespace vell
