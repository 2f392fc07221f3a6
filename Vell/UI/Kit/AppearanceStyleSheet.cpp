/*
 * Reruns a callback whenever the light or dark look around a widget flips. Each registration is an
 * object owned by the widget that filters the events of the widget and of its current parent, so
 * it ends with the widget. It remembers the appearance it last applied and calls back only when
 * that differs.
 */
#include "Vell/UI/Kit/AppearanceStyleSheet.h"

#include "Vell/UI/Kit/LabelColour.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vell {

namespace {

// Runs its widget's appearance work again whenever the appearance of the widget's window switches.
class WindowAppearanceFollower final : public QObject {
public:
    WindowAppearanceFollower(QWidget& widget, const char* concern, std::function<void(bool dark)> apply)
        : QObject(&widget), widget_(widget), apply_(std::move(apply)) {
        setObjectName(concern);
        widget.installEventFilter(this);
        // The parent must be known first, as the next step reads its palette.
        watchParent();
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event arrives after the move, so the filter passes from the old parent to the new
        // one before the palette is read.
        if (watched == &widget_ && event->type() == QEvent::ParentChange) {
            watchParent();
            follow();
        } else if (watched == parent_ && event->type() == QEvent::PaletteChange) {
            follow();
        }
        // The events are only observed; both widgets still handle them.
        return false;
    }

private:
    void watchParent() {
        if (parent_) parent_->removeEventFilter(this);
        parent_ = widget_.parentWidget();
        if (parent_) parent_->installEventFilter(this);
    }
    void follow() {
        const bool dark = isDarkPalette(parent_ ? parent_->palette() : widget_.palette());
        // Empty before the first run, so that one goes through; later palette changes that stay
        // dark or stay light stop here.
        if (applied_ == dark) return;
        // Recorded before the call, so that a palette event raised by the callback itself does not
        // run it again.
        applied_ = dark;
        apply_(dark);
    }

    QWidget& widget_;
    std::function<void(bool dark)> apply_;
    QPointer<QWidget> parent_;
    std::optional<bool> applied_;
};

}  // namespace

void followWindowAppearance(QWidget& widget, const char* concern, std::function<void(bool dark)> apply) {
    stopFollowingWindowAppearance(widget, concern);
    new WindowAppearanceFollower(widget, concern, std::move(apply));
}

void stopFollowingWindowAppearance(QWidget& widget, const char* concern) {
    delete widget.findChild<WindowAppearanceFollower*>(concern, Qt::FindDirectChildrenOnly);
}

void followAppearanceInStyleSheet(QWidget& widget, QString (*sheet)(bool dark)) {
    followWindowAppearance(widget, "appearanceStyleSheet",
                           [&widget, sheet](bool dark) { widget.setStyleSheet(sheet(dark)); });
}

}  // namespace vell
