#pragma once

#include "Platform/AppKit/ImageResource.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace vell {

// A small icon, named either by a system symbol or by one of the application's own images, so that a list of
// entries (the settings panes in the sidebar and in the search results) can mix both and draw them alike.
class IconResource {
public:
    static IconResource systemSymbol(std::string name) { return IconResource(std::move(name)); }
    static IconResource assetCatalog(ImageResource resource) { return IconResource(std::move(resource)); }

    // The view that shows the icon: a symbol at the size of the text around it, with no size of its own; an
    // image stretched to fill a 16 by 16 point frame, whatever its own size and shape.
    std::unique_ptr<QWidget> view() const;

    // Equal when of the same case with equal payloads.
    bool operator==(const IconResource&) const = default;

private:
    // The alternatives' order is the cases' order (systemSymbol 0, assetCatalog 1), which hashing combines with
    // the payload.
    using Value = std::variant<std::string, ImageResource>;

    explicit IconResource(Value value) : value_(std::move(value)) {}

    Value value_;

    friend struct std::hash<IconResource>;
};

}  // namespace vell

template <>
struct std::hash<vell::IconResource> {
    std::size_t operator()(const vell::IconResource& icon) const noexcept {
        return std::hash<vell::IconResource::Value>{}(icon.value_);
    }
};
