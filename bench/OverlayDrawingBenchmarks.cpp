// What one drawing pass of an overlay costs over a wide display's menu bar: 2560 x 29 points at scale 2, for each
// shape kind with round caps, a solid tint, the shape's shadow and border, beside a plain Qt fill of the same
// image in the same run, the floor any drawing of that area stands on.
#include "Platform/Graphics/PainterContext.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayShapes.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace vell {
namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 29;
constexpr double kScale = 2;

QImage overlayImage() {
    QImage image(static_cast<int>(kWidth * kScale), static_cast<int>(kHeight * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    return image;
}

void BM_PlainFill(benchmark::State& state) {
    QImage image = overlayImage();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, kWidth, kHeight), QColor(200, 0, 0, 128));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainFill);

void BM_OverlayPass(benchmark::State& state) {
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    configuration.shapeKind = static_cast<MenuBarShapeKind>(state.range(0));
    configuration.isInset = false;
    MenuBarAppearancePartialConfiguration& mode = configuration.staticConfiguration;
    mode.tintKind = MenuBarTintKind::solid;
    mode.tintColor = CGColor{ColorSpace::sRGB, {0.8, 0, 0, 1}};
    mode.tintOpacity = 0.5;
    mode.hasShadow = true;
    mode.borderOnMenuBar = true;
    mode.borderWidth = 1;
    // The notch of a 2560-point display, the application menus at the left and the items at the right.
    Screen screen{.displayID = 1, .frame = makeRect(0, 0, kWidth, 1440)};
    screen.auxiliaryTopLeftArea = makeRect(0, 1416, 1180, 24);
    screen.auxiliaryTopRightArea = makeRect(1380, 1416, 1180, 24);
    const std::vector<WindowInfo> items{WindowInfo{.bounds = makeRect(2000, 0, 560, 24)}};
    QImage image = overlayImage();
    const Rect bounds = makeRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const NSBezierPath shape = MenuBarOverlayShapes(configuration, {screen, makeRect(0, 0, 400, 24), items})
                                       .shapePath(MenuBarOverlayDrawing::drawingRect(bounds));
        {
            PainterContext context(painter, kHeight);
            MenuBarOverlayDrawing(context, {configuration, [&] { return configuration.staticConfiguration; },
                                            std::nullopt, std::nullopt})
                .draw(bounds, shape);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_OverlayPass)
    ->ArgName("shapeKind")
    ->Arg(static_cast<int>(MenuBarShapeKind::noShape))
    ->Arg(static_cast<int>(MenuBarShapeKind::full))
    ->Arg(static_cast<int>(MenuBarShapeKind::split))
    ->Arg(static_cast<int>(MenuBarShapeKind::notch));

}  // namespace
}  // namespace vell
