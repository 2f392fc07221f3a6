#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Graphics/CGColor.h"

#include <QObject>
#include <QPointer>

class QColorDialog;

namespace vell {

// The application's one colour chooser, as AppKit's shared colour panel: a Qt colour dialog named "colorPanel"
// and titled "Colors", shown as a panel, so that like every window of the application it is a window of the
// window server while it shows and the person picks colours in it on the screen. Its colour and its visibility
// are observed through publishers that give the current value, then each change, consecutive equal values
// left out, each from a task on the main loop: a subscriber sees a change after the action that caused it has
// finished. Made on first use; needs the process's QApplication, and lives until it goes; its dialog ends when the
// application is about to quit, while the application's widgets are still whole. Main thread only.
//
//     auto link = ColorPanel::shared().colorValues().sink([&](const CGColor& picked) { stop.color = picked; });
class ColorPanel : public QObject {
public:
    static ColorPanel& shared();

    CGColor color() const;
    // Shows `color` in the panel; the observers hear of it, as of a colour the person picks.
    void setColor(const CGColor& color);
    bool isVisible() const;
    // Whether the panel offers an opacity control.
    bool showsAlpha() const;
    void setShowsAlpha(bool showsAlpha);
    // Shows the panel above the application's windows without making the application active.
    void orderFrontRegardless();
    void close();

    Publisher<CGColor> colorValues() const;
    Publisher<bool> visibilityValues() const;

    // The dialog itself, for the person's own use in tests.
    QColorDialog& dialog() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColorPanel();

    // Gone once the application is about to quit; what is asked of the panel after that does nothing.
    QPointer<QColorDialog> dialog_;
    Observable<CGColor> color_;
    Observable<bool> isVisible_{false};
    // While the panel is being ordered front its dialog's own hiding and showing on the way is no news.
    bool isOrderingFront_ = false;
};

}  // namespace vell
