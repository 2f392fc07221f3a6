#include "Vell/UI/Kit/LabelColour.h"

#include "Vell/UI/Kit/LabelColors.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace vell {

namespace {

constexpr char kFollowerName[] = "labelColourFollower";

// Keeps a label's text in the value of its role for the appearance its inherited palette has.
class AppearanceColourFollower final : public QObject {
public:
    AppearanceColourFollower(QWidget& label, QColor colour) : QObject(&label), label_(label), colour_(colour) {
        setObjectName(kFollowerName);
        label.installEventFilter(this);
        apply();
    }

    void setColour(QColor colour) {
        colour_ = colour;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::PaletteChange) apply();
        return false;
    }

private:
    void apply() {
        const QColor shown = labelColors::inAppearance(colour_, isDarkPalette(label_.palette()));
        // Setting the role or the palette sends another change, which finds both in place.
        if (label_.foregroundRole() != QPalette::WindowText) label_.setForegroundRole(QPalette::WindowText);
        if (label_.palette().color(QPalette::WindowText) == shown) return;
        QPalette palette = label_.palette();
        palette.setColor(QPalette::WindowText, shown);
        label_.setPalette(palette);
    }

    QWidget& label_;
    QColor colour_;
};

}  // namespace

void setLabelColour(QWidget& label, QColor colour) {
    auto* follower = label.findChild<AppearanceColourFollower*>(kFollowerName, Qt::FindDirectChildrenOnly);
    if (colour == labelColors::primary || colour == labelColors::secondary) {
        if (follower) {
            delete follower;
            // Back to the window's palette, from which the role's colour is read.
            label.setPalette(QPalette());
        }
        label.setForegroundRole(colour == labelColors::primary ? QPalette::WindowText : QPalette::PlaceholderText);
    } else if (follower) {
        follower->setColour(colour);
    } else {
        new AppearanceColourFollower(label, colour);
    }
}

bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QString styleSheetColour(QColor colour) {
    return QString("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

}  // namespace vell
