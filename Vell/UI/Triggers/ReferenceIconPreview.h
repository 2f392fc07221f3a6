#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

namespace vell {

// The picture of a stored reference icon, decoded from its PNG bytes; none for bytes that are no PNG, or one too
// large to be an item's icon. The bytes come from the stored trigger list, so any bytes at all may arrive.
std::optional<QImage> referenceIconPreview(std::span<const std::uint8_t> bytes);

}  // namespace vell
