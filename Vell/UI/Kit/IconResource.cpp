#include "Vell/UI/Kit/IconResource.h"

#include "Platform/AppKit/SystemSymbolImage.h"

#include <QEvent>
#include <QLabel>

namespace vell {

namespace {

constexpr int kAssetSide = 16;

// A symbol drawn in its text's colour, drawn again whenever that colour changes, so that it follows a switch
// between the light and the dark appearance like the text beside it.
class SymbolView final : public QLabel {
public:
    explicit SymbolView(std::string name) : name_(std::move(name)) { draw(); }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) draw();
        QLabel::changeEvent(event);
    }

private:
    void draw() {
        const QImage symbol = systemSymbolImage(name_, fontMetrics().height(), palette().color(QPalette::WindowText));
        if (!symbol.isNull()) setPixmap(QPixmap::fromImage(symbol));
    }

    const std::string name_;
};

std::unique_ptr<QWidget> symbolView(const std::string& name) { return std::make_unique<SymbolView>(name); }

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
    return assetView(std::get<ImageResource>(value_));
}

}  // namespace vell
