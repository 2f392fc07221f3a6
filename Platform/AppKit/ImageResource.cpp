/*
 * Finds a bundle's PNG by name, reading it anew at each image() call, and hashes what equality
 * compares.
 */
#include "Platform/AppKit/ImageResource.h"

#include <QString>

namespace vell {

ImageResource::ImageResource(std::string name, const Bundle& bundle) : name_(std::move(name)), bundle_(bundle) {}

QImage ImageResource::image() const {
    const auto file = bundle_.resource(name_ + ".png");
    return file ? QImage(QString::fromStdString(file->string())) : QImage();
}

}  // namespace vell

std::size_t std::hash<vell::ImageResource>::operator()(const vell::ImageResource& resource) const noexcept {
    std::size_t seed = std::hash<std::string>{}(resource.name());
    // The shifted seed makes the order of the two hashes count, which a plain xor would not.
    seed ^= std::filesystem::hash_value(resource.bundle().path()) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
    return seed;
}
