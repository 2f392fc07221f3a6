/*
 * Works out the colours a window draws with from two inputs: the light or dark appearance and
 * whether the window's background is a material. The palette starts from darkPalette or from the
 * application style's own palette, and a few roles are then overridden. followAppearance sets the
 * result at once and rebuilds it whole on each appearance change, so nothing carries over from the
 * palette before.
 */
#include "Vell/UI/WindowPalette.h"

#include "Platform/Host/Host.h"
#include "Vell/UI/HeldWhileAlive.h"
#include "Vell/UI/LabelColors.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace vell {

namespace {

// The dark appearance's window, fields, controls and texts, near a Mac's.
constexpr QColor kDarkWindow{46, 46, 48};
constexpr QColor kDarkField{30, 30, 32};
constexpr QColor kDarkAlternateField{38, 38, 40};
constexpr QColor kDarkControl{72, 72, 74};
// The fourth number is alpha out of 255, so 140 is about 55% opaque.
constexpr QColor kDarkSecondaryText{235, 235, 245, 140};
constexpr QColor kDarkDisabledText{255, 255, 255, 64};
constexpr QColor kDarkAccent{10, 132, 255};
constexpr QColor kDarkLink{64, 156, 255};
// The secondary text on a material.
constexpr QColor kVibrantSecondaryText{0, 0, 0, 166};
constexpr QColor kDarkVibrantSecondaryText{255, 255, 255, 204};

QPalette darkPalette() {
    // Qt derives the roles not set below from these two colours, button first and window second.
    QPalette palette(kDarkControl, kDarkWindow);
    palette.setColor(QPalette::Base, kDarkField);
    palette.setColor(QPalette::AlternateBase, kDarkAlternateField);
    palette.setColor(QPalette::ToolTipBase, kDarkControl);
    for (const QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText}) {
        palette.setColor(text, labelColors::primaryDark);
        // Must follow the line above: setColor without a group writes all the groups, the disabled
        // one included, and would overwrite this colour.
        palette.setColor(QPalette::Disabled, text, kDarkDisabledText);
    }
    palette.setColor(QPalette::PlaceholderText, kDarkSecondaryText);
    palette.setColor(QPalette::Highlight, kDarkAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kDarkLink);
    return palette;
}

}  // namespace

// The light appearance is the style's own palette, with the kit's secondary text and the system's accent.
QPalette windowPalette(SystemAppearance appearance, WindowBackground background) {
    const bool dark = appearance == SystemAppearance::dark;
    QPalette palette = dark ? darkPalette() : QApplication::style()->standardPalette();
    if (!dark) palette.setColor(QPalette::Highlight, labelColors::accent);
    // A dark window without a material matches neither branch and keeps the placeholder colour
    // darkPalette gave it.
    if (background == WindowBackground::material) {
        palette.setColor(QPalette::PlaceholderText, dark ? kDarkVibrantSecondaryText : kVibrantSecondaryText);
    } else if (!dark) {
        palette.setColor(QPalette::PlaceholderText, labelColors::secondary);
    }
    return palette;
}

QPalette windowPalette(Host& host, WindowBackground background) {
    return windowPalette(systemAppearance(host.effectiveAppearanceName()), background);
}

void followAppearance(QWidget& window, Host& host, WindowBackground background) {
    // Holds references to the window and the host, so both must last as long as the subscription
    // can fire.
    const auto follow = [&window, &host, background] { window.setPalette(windowPalette(host, background)); };
    follow();
    holdWhileAlive(window, host.appearanceChanges().sink([follow](std::monostate) { follow(); }));
}

}  // namespace vell
