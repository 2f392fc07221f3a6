/*
 * Draws system symbols into labels and button icons and redraws them when the window's appearance
 * switches. Each setter hands a drawing callback to the appearance follower, which runs it at once
 * and at later switches; the callback resolves the colour role and reads the widget's pixel
 * density each time it runs.
 */
#include "Vell/UI/Kit/AppearanceSymbol.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"

#include <QAbstractButton>
#include <QLabel>

#include <cmath>

namespace vell {

namespace {

// Shared by the setters, so that a new symbol or picture on a widget displaces the earlier
// symbol's callback.
constexpr char kSymbolConcern[] = "appearanceSymbol";

// The symbol on a square of `side` points at `density` pixels a point, so that it is as sharp as a text beside it.
QPixmap symbolAtDensity(const std::string& symbol, int side, QColor colour, qreal density) {
    // Rounded up to whole pixels: 13 points at density 1.5 are 19.5, drawn as 20.
    QPixmap pixmap = QPixmap::fromImage(systemSymbolImage(symbol, static_cast<int>(std::ceil(side * density)), colour));
    pixmap.setDevicePixelRatio(density);
    return pixmap;
}

}  // namespace

void showSymbol(QLabel& label, std::string symbol, int side, QColor role) {
    followWindowAppearance(label, kSymbolConcern, [&label, symbol = std::move(symbol), side, role](bool dark) {
        label.setPixmap(
            symbolAtDensity(symbol, side, labelColors::inAppearance(role, dark), label.devicePixelRatioF()));
    });
}

void showPicture(QLabel& label, const QPixmap& picture) {
    // Without this the next switch would draw the old symbol over the picture.
    stopFollowingWindowAppearance(label, kSymbolConcern);
    label.setPixmap(picture);
}

void showButtonSymbol(QAbstractButton& button, std::string symbol, QColor role, std::optional<int> side) {
    followWindowAppearance(button, kSymbolConcern, [&button, symbol = std::move(symbol), role, side](bool dark) {
        const auto drawn = [&](QColor shade) {
            return symbolAtDensity(symbol, side.value_or(button.fontMetrics().height()),
                                   labelColors::inAppearance(shade, dark), button.devicePixelRatioF());
        };
        const QPixmap enabled = drawn(role);
        QIcon icon;
        // A null pixmap leaves the icon empty, which also clears an earlier symbol.
        if (!enabled.isNull()) {
            icon.addPixmap(enabled, QIcon::Normal);
            icon.addPixmap(drawn(labelColors::tertiary), QIcon::Disabled);
        }
        button.setIcon(icon);
    });
}

}  // namespace vell
