#include "Platform/Graphics/PainterContext.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/Graphics/QtPath.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell {

namespace {

// The widest blur drawn, in points: far beyond what a view asks, so that an outside value never makes a huge image.
constexpr double kMaxBlurRadius = 100;
// The largest shadow worked out, in square points, so that no outside path makes a huge image.
constexpr double kMaxShadowArea = 64.0 * 1024 * 1024;

// A box blur of `radius` pixels along the rows, then along the columns, of an image of alpha values; outside the
// image counts as 0. Each pass keeps a running sum, so its cost does not grow with the radius; the column pass
// walks the rows in order, for the cache's sake.
void boxBlur(std::vector<float>& alpha, int width, int height, int radius) {
    const float share = 1.0f / static_cast<float>(2 * radius + 1);
    std::vector<float> line(static_cast<std::size_t>(width));
    for (int row = 0; row < height; ++row) {
        float* pixels = alpha.data() + static_cast<std::ptrdiff_t>(row) * width;
        float sum = 0;
        for (int x = 0; x < std::min(radius, width); ++x) sum += pixels[x];
        for (int x = 0; x < width; ++x) {
            if (x + radius < width) sum += pixels[x + radius];
            if (x - radius - 1 >= 0) sum -= pixels[x - radius - 1];
            line[x] = sum * share;
        }
        std::ranges::copy(line, pixels);
    }
    const std::vector<float> source = alpha;
    std::vector<float> sums(static_cast<std::size_t>(width), 0);
    const auto rowOf = [&](int row) { return source.data() + static_cast<std::ptrdiff_t>(row) * width; };
    for (int row = 0; row < std::min(radius, height); ++row) {
        for (int x = 0; x < width; ++x) sums[x] += rowOf(row)[x];
    }
    for (int row = 0; row < height; ++row) {
        if (row + radius < height) {
            for (int x = 0; x < width; ++x) sums[x] += rowOf(row + radius)[x];
        }
        if (row - radius - 1 >= 0) {
            for (int x = 0; x < width; ++x) sums[x] -= rowOf(row - radius - 1)[x];
        }
        float* out = alpha.data() + static_cast<std::ptrdiff_t>(row) * width;
        for (int x = 0; x < width; ++x) out[x] = sums[x] * share;
    }
}

// Three box passes, near enough to a Gaussian of standard deviation half the blur, as shadows blur: three passes of
// radius r spread as far as a Gaussian of variance r (r + 1).
void blurAlpha(std::vector<float>& alpha, int width, int height, double blurPixels) {
    const double deviation = blurPixels / 2;
    const int box = std::max(1, static_cast<int>(std::lround((std::sqrt(1 + 4 * deviation * deviation) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) boxBlur(alpha, width, height, box);
}

// The path's shadow over `area` (the painter's coordinates after its transform), one pixel a point: blurred over a
// few points, a shadow has no detail finer pixels would show, so it is drawn smoothly scaled onto the device.
QImage shadowImage(const NSBezierPath& path, const QTransform& transform, const QRectF& area, double blur,
                   const QColor& shade) {
    const int width = static_cast<int>(std::ceil(area.width()));
    const int height = static_cast<int>(std::ceil(area.height()));
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.setTransform(transform, true);
        maskPainter.fillPath(qPainterPathOf(path), Qt::black);
    }
    std::vector<float> alpha(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        float* coverage = alpha.data() + static_cast<std::ptrdiff_t>(row) * width;
        for (int column = 0; column < width; ++column) coverage[column] = static_cast<float>(qAlpha(pixels[column])) / 255;
    }
    blurAlpha(alpha, width, height, blur);
    QImage shadow(width, height, QImage::Format_ARGB32);
    const float opacity = static_cast<float>(shade.alpha());
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(shadow.scanLine(row));
        const float* coverage = alpha.data() + static_cast<std::ptrdiff_t>(row) * width;
        for (int column = 0; column < width; ++column) {
            pixels[column] =
                qRgba(shade.red(), shade.green(), shade.blue(), static_cast<int>(coverage[column] * opacity + 0.5f));
        }
    }
    return shadow;
}

}  // namespace

PainterContext::PainterContext(QPainter& painter, double height) : painter_(painter) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.translate(0, height);
    painter_.scale(1, -1);
}

PainterContext::~PainterContext() {
    for (; depth_ > 0; --depth_) painter_.restore();
    painter_.restore();
}

void PainterContext::saveGState() {
    painter_.save();
    ++depth_;
}

void PainterContext::restoreGState() {
    if (depth_ == 0) return;
    painter_.restore();
    --depth_;
}

void PainterContext::clip(const NSBezierPath& path) { painter_.setClipPath(qPainterPathOf(path), Qt::IntersectClip); }

void PainterContext::fill(const NSBezierPath& path, const CGColor& color) {
    painter_.fillPath(qPainterPathOf(path), qColorOf(color));
}

void PainterContext::stroke(const NSBezierPath& path, const CGColor& color, double lineWidth) {
    if (!(lineWidth > 0) || !std::isfinite(lineWidth)) return;
    QPen pen(qColorOf(color), lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.strokePath(qPainterPathOf(path), pen);
}

void PainterContext::drawGradient(const NSGradient& gradient, Rect rect, GradientDirection direction) {
    const bool across = direction == GradientDirection::leftToRight;
    QLinearGradient linear(QPointF(rect.minX(), rect.minY()),
                           across ? QPointF(rect.maxX(), rect.minY()) : QPointF(rect.minX(), rect.maxY()));
    // Qt takes stops from 0 to 1 only: the colours at both ends, and every stop between them.
    linear.setColorAt(0, qColorOf(gradient.interpolatedColor(0)));
    for (const NSGradient::Stop& stop : gradient.stops()) {
        if (stop.location > 0 && stop.location < 1) linear.setColorAt(stop.location, qColorOf(stop.color));
    }
    linear.setColorAt(1, qColorOf(gradient.interpolatedColor(1)));
    painter_.fillRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), linear);
}

void PainterContext::drawShadow(const NSBezierPath& path, const CGColor& color, double blurRadius) {
    const double blur = std::isfinite(blurRadius) ? std::clamp(blurRadius, 0.0, kMaxBlurRadius) : 0;
    const Rect bounds = path.bounds();
    const QRectF area = painter_.transform().mapRect(
        QRectF(bounds.minX() - blur, bounds.minY() - blur, bounds.width() + 2 * blur, bounds.height() + 2 * blur));
    const QColor shade = qColorOf(color);
    if (!area.isEmpty() && area.width() * area.height() <= kMaxShadowArea) {
        const QImage shadow = shadowImage(path, painter_.transform(), area, blur, shade);
        painter_.save();
        painter_.resetTransform();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(QRectF(area.topLeft(), QSizeF(shadow.width(), shadow.height())), shadow);
        painter_.restore();
    }
    painter_.fillPath(qPainterPathOf(path), shade);
}

}  // namespace vell
