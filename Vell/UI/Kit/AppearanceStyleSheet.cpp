#include "Vell/UI/Kit/AppearanceStyleSheet.h"

#include "Vell/UI/Kit/LabelColour.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vell {

namespace {

// Gives a widget the style sheet of its window's appearance again whenever the appearance switches. A widget with a
// style sheet keeps the palette it was polished with, so the switch is read from its parent's.
class AppearanceStyleSheetFollower final : public QObject {
public:
    AppearanceStyleSheetFollower(QWidget& widget, QString (*sheet)(bool dark))
        : QObject(&widget), widget_(widget), sheet_(sheet) {
        widget.installEventFilter(this);
        watchParent();
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::ParentChange) {
            watchParent();
            apply();
        } else if (watched == parent_ && event->type() == QEvent::PaletteChange) {
            apply();
        }
        return false;
    }

private:
    void watchParent() {
        if (parent_) parent_->removeEventFilter(this);
        parent_ = widget_.parentWidget();
        if (parent_) parent_->installEventFilter(this);
    }
    void apply() {
        const bool dark = isDarkPalette(parent_ ? parent_->palette() : widget_.palette());
        if (applied_ == dark) return;
        applied_ = dark;
        widget_.setStyleSheet(sheet_(dark));
    }

    QWidget& widget_;
    QString (*sheet_)(bool dark);
    QPointer<QWidget> parent_;
    std::optional<bool> applied_;
};

}  // namespace

void followAppearanceInStyleSheet(QWidget& widget, QString (*sheet)(bool dark)) {
    new AppearanceStyleSheetFollower(widget, sheet);
}

}  // namespace vell
