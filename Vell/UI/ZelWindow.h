#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Vell/Vocabulary/ZelWindowIdentifier.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace vell {

class TitleBar;
class WindowSheet;

// How a window's top edge looks: a title bar with the close, minimise and zoom buttons (Vell/Windowing/TitleBar.h),
// or a hidden one, the content reaching to the top edge. A window with a hidden title bar still draws the three
// buttons over its content's top-left corner and still closes and minimises, as a Mac window does (Command-W closes
// it).
enum class TitleBarStyle { titled, hidden };

// One of the application's windows: named by its identifier's raw value (its object name), titled by
// titleOf, and showing one content view that fills it below its title bar, if it has one. It opens only when asked
// (AppState::openWindow), never by itself, and moves to the active Space when the application is made active. A
// sheet can stand over its content (Vell/Windowing/WindowSheet.h).
class ZelWindow : public QWidget {
public:
    ZelWindow(ZelWindowIdentifier identifier, QWidget* content, TitleBarStyle style = TitleBarStyle::titled);

    ZelWindowIdentifier identifier() const { return identifier_; }

    // The toolbar's items stand in the title bar beside its buttons from now on (a unified toolbar); the window
    // takes the toolbar. Only for a titled window.
    void setToolbar(QWidget* toolbar);
    // Takes `sheet` into the window's sheet, hidden until it is presented: what it holds stands on the sheet's panel
    // from the start, not on the window's own drawing.
    void holdSheet(QWidget* sheet);
    // Shows `sheet` over the content, the window taking it, or no sheet for null.
    void presentSheet(QWidget* sheet);
    QWidget* presentedSheet() const;

    // Told each time the window shows or hides, a minimised window too, and when it has closed; the window may go
    // on a later turn of the main loop, not from within either.
    void setVisibilityHandler(std::function<void(bool visible)> handler) { visibilityChanged_ = std::move(handler); }
    void setCloseHandler(std::function<void()> handler) { closed_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void keepButtonsOverContent();

    const ZelWindowIdentifier identifier_;
    TitleBar* titleBar_ = nullptr;
    WindowSheet* sheet_ = nullptr;
    std::function<void(bool)> visibilityChanged_;
    std::function<void()> closed_;
};

// The title of the identifier's window, looked up in the string catalogue: the application's display name
// (BundleProperties.h) for the settings window, "Permissions" for the permissions window.
QString titleOf(ZelWindowIdentifier identifier, const Bundle& bundle = Bundle::main());

}  // namespace vell
