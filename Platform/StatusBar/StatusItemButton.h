#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// Pixels of a button image: rows top first, RGBA bytes, at a backing scale.
struct StatusItemImage {
    int width = 0;
    int height = 0;
    double scale = 2;
    std::vector<std::uint8_t> rgba;
    // Drawn in the menu bar's text colour, whatever its own colours.
    bool isTemplate = false;
    bool operator==(const StatusItemImage&) const = default;
};

// What a status item's button shows and how it behaves.
struct StatusItemButton {
    std::string title;
    std::optional<StatusItemImage> image;
    bool isEnabled = true;
    bool appearsDisabled = false;
    double alphaValue = 1;
    bool isHighlighted = false;
    // Shown while the pointer rests on the button; empty shows none.
    std::string toolTip;
    bool operator==(const StatusItemButton&) const = default;
};

}  // namespace vell
