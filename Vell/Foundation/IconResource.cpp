/*
 * Builds a new label widget for an icon: a system symbol sized and coloured to the label's own
 * font and palette, or an image asset in a fixed square. A null image leaves the label without a
 * picture, so the caller still gets a widget.
 */
#include "Vell/Foundation/IconResource.h"

#include "Platform/AppKit/SystemSymbolImage.h"

#include <QLabel>

namespace vell {

namespace {

constexpr int kAssetSide = 16;

std::unique_ptr<QWidget> symbolView(const std::string& name) {
    auto label = std::make_unique<QLabel>();
    const QColor textColor = label->palette().color(QPalette::WindowText);
    const QImage symbol = systemSymbolImage(name, label->fontMetrics().height(), textColor);
    if (!symbol.isNull()) label->setPixmap(QPixmap::fromImage(symbol));
    return label;
}

std::unique_ptr<QWidget> assetView(const ImageResource& resource) {
    auto label = std::make_unique<QLabel>();
    label->setFixedSize(kAssetSide, kAssetSide);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);  // stretched to the frame, aspect ratio and all
    const QImage image = resource.image();
    if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    return label;
}

}  // namespace

std::unique_ptr<QWidget> IconResource::view() const {
    if (const auto* symbolName = std::get_if<std::string>(&value_)) return symbolView(*symbolName);
    // std::get throws if value_ holds neither type, so a further alternative needs its own branch
    // above.
    return assetView(std::get<ImageResource>(value_));
}

}  // namespace vell
