#pragma once

#include "Platform/Bundle/Bundle.h"

#include <QImage>

#include <functional>
#include <string>

namespace vell {

// One of an application's own pictures, named as its asset catalogue names it. The stand-in for the catalogue
// is the bundle's Resources folder: the image named "Zel" is Resources/Zel.png.
class ImageResource {
public:
    explicit ImageResource(std::string name, const Bundle& bundle = Bundle::main());

    const std::string& name() const { return name_; }
    const Bundle& bundle() const { return bundle_; }

    // The picture at its own size; a null image when the bundle holds none of that name or it cannot be read.
    QImage image() const;

    // Equal when they name the same picture of the same bundle.
    bool operator==(const ImageResource& other) const {
        return name_ == other.name_ && bundle_.path() == other.bundle_.path();
    }

private:
    std::string name_;
    Bundle bundle_;
};

}  // namespace vell

template <>
struct std::hash<vell::ImageResource> {
    std::size_t operator()(const vell::ImageResource& resource) const noexcept;
};
