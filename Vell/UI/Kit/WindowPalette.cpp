/*
 * Works out a window's colours from the system's appearance and from what the window stands on,
 * and keeps a window in them. followAppearance builds the palette for the host's present
 * appearance and sets it, then does the same at each change the host publishes. The dark palette
 * is put together here from fixed colours, while the light one starts from the style's standard
 * palette and has a few roles replaced.
 */
#include "Vell/UI/Kit/WindowPalette.h"

#include "Platform/Host/Host.h"
#include "Vell/UI/Kit/HeldWhileAlive.h"
#include "Vell/UI/Kit/LabelColors.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace vell {

namespace {

// The dark appearance's window, fields and controls, near a Mac's; its texts are the kit's (LabelColors.h).
constexpr QColor kDarkWindow{46, 46, 48};
constexpr QColor kDarkField{30, 30, 32};
constexpr QColor kDarkAlternateField{38, 38, 40};
constexpr QColor kDarkControl{72, 72, 74};

QPalette darkPalette() {
    // This constructor derives the other roles from the button and window colours; the calls below
    // replace those that need a set value.
    QPalette palette(kDarkControl, kDarkWindow);
    palette.setColor(QPalette::Base, kDarkField);
    palette.setColor(QPalette::AlternateBase, kDarkAlternateField);
    palette.setColor(QPalette::ToolTipBase, kDarkControl);
    for (const QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText}) {
        palette.setColor(text, labelColors::primaryDark);
        // Has to come after the line above, which sets the role in all groups, the disabled one
        // included.
        palette.setColor(QPalette::Disabled, text, labelColors::disabledDark);
    }
    palette.setColor(QPalette::PlaceholderText, labelColors::secondaryDark);
    palette.setColor(QPalette::Highlight, labelColors::accentDark);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, labelColors::linkDark);
    return palette;
}

}  // namespace

// The light appearance is the style's own palette, with the kit's secondary text and the system's accent.
QPalette windowPalette(SystemAppearance appearance, WindowBackground background) {
    const bool dark = appearance == SystemAppearance::dark;
    QPalette palette = dark ? darkPalette() : QApplication::style()->standardPalette();
    if (!dark) palette.setColor(QPalette::Highlight, labelColors::accent);
    // A material replaces the secondary text in both appearances; on an opaque background the dark
    // palette keeps the one darkPalette set.
    if (background == WindowBackground::material) {
        palette.setColor(QPalette::PlaceholderText,
                         dark ? labelColors::vibrantSecondaryDark : labelColors::vibrantSecondary);
    } else if (!dark) {
        palette.setColor(QPalette::PlaceholderText, labelColors::secondary);
    }
    return palette;
}

QPalette windowPalette(Host& host, WindowBackground background) {
    return windowPalette(systemAppearance(host.effectiveAppearanceName()), background);
}

void followAppearance(QWidget& window, Host& host, WindowBackground background) {
    const auto follow = [&window, &host, background] { window.setPalette(windowPalette(host, background)); };
    follow();
    holdWhileAlive(window, host.appearanceChanges().sink([follow](std::monostate) { follow(); }));
}

}  // namespace vell
