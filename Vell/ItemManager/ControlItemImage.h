#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vell {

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
};

}  // namespace vell
