#include "Platform/AppKit/ColorPanel.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QScopedValueRollback>

namespace vell {

namespace {

const QColor kColorPanelFirstColor{Qt::white};

}  // namespace

ColorPanel& ColorPanel::shared() {
    requireMainActor();
    // Ended with the Qt application, whose widgets cannot outlive it.
    static ColorPanel* const panel = [] {
        auto* made = new ColorPanel;
        made->setParent(QApplication::instance());
        // A dialog deleted from the application's own end finds its widget state half gone. Its last hide is no
        // news to anyone, and the dialog is no longer whole when it comes. The application's loop can end more
        // than once, and the dialog goes with the first end.
        connect(
            QApplication::instance(), &QCoreApplication::aboutToQuit, made,
            [made] {
                made->dialog_->removeEventFilter(made);
                delete made->dialog_;
            },
            Qt::SingleShotConnection);
        return made;
    }();
    return *panel;
}

ColorPanel::ColorPanel() : dialog_(new QColorDialog(kColorPanelFirstColor)), color_(cgColorOf(kColorPanelFirstColor)) {
    dialog_->setObjectName("colorPanel");
    dialog_->setWindowTitle("Colors");
    dialog_->setWindowFlag(Qt::Tool);
    dialog_->setOption(QColorDialog::NoButtons);
    dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog_->installEventFilter(this);
    connect(dialog_, &QColorDialog::currentColorChanged, this,
            [this](const QColor& picked) { color_.set(cgColorOf(picked)); });
    connect(this, &QObject::destroyed, dialog_, [dialog = dialog_.data()] { delete dialog; });
}

QColorDialog& ColorPanel::dialog() const { return *dialog_; }

CGColor ColorPanel::color() const { return color_.get(); }

void ColorPanel::setColor(const CGColor& color) {
    if (dialog_) dialog_->setCurrentColor(qColorOf(color));
}

bool ColorPanel::isVisible() const { return isVisible_.get(); }

bool ColorPanel::showsAlpha() const { return dialog_ && dialog_->testOption(QColorDialog::ShowAlphaChannel); }

void ColorPanel::setShowsAlpha(bool showsAlpha) {
    if (dialog_) dialog_->setOption(QColorDialog::ShowAlphaChannel, showsAlpha);
}

void ColorPanel::orderFrontRegardless() {
    if (!dialog_) return;
    {
        const QScopedValueRollback ordering(isOrderingFront_, true);
        dialog_->show();
        // Qt places a dialog on a screen as it shows it; when that is another screen than the dialog's window last
        // stood on (its display detached meanwhile), Qt makes the window anew there and hides the dialog with the
        // old one, though not as hidden by the application: hidden and shown again, it stays.
        if (!dialog_->isVisible()) {
            dialog_->hide();
            dialog_->show();
        }
    }
    isVisible_.set(dialog_->isVisible());
    dialog_->raise();
}

void ColorPanel::close() {
    if (dialog_) dialog_->hide();
}

Publisher<CGColor> ColorPanel::colorValues() const {
    return color_.publisher() | removeDuplicates() | receiveOn(mainExecutor());
}

Publisher<bool> ColorPanel::visibilityValues() const {
    return isVisible_.publisher() | removeDuplicates() | receiveOn(mainExecutor());
}

bool ColorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_.data() && !isOrderingFront_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        isVisible_.set(event->type() == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vell
