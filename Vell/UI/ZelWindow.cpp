/*
 * Builds a window as a column without gaps, an optional title bar above the content, with a sheet
 * made for the content. Sheet calls are passed on to that WindowSheet, and the show, hide and
 * close events to whichever handlers have been set. The constructor's style decides whether there
 * is a TitleBar or just buttons placed over the content.
 */
#include "Vell/UI/ZelWindow.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/Windowing/TitleBar.h"
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "Vell/Windowing/WindowButtons.h"
#include "Vell/Windowing/WindowSheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vell {

ZelWindow::ZelWindow(ZelWindowIdentifier identifier, QWidget* content, TitleBarStyle style) : identifier_(identifier) {
    // The length is passed along, so the raw value need not end in a null character.
    setObjectName(QString::fromUtf8(rawValue(identifier).data(), static_cast<int>(rawValue(identifier).size())));
    setWindowTitle(titleOf(identifier));
    addCollectionBehavior(*this, collectionBehaviors::moveToActiveSpace);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (style == TitleBarStyle::titled) {
        titleBar_ = new TitleBar(*this);
        layout->addWidget(titleBar_);
    }
    layout->addWidget(content, 1);
    sheet_ = new WindowSheet(*content);
    // Comes after the content is added: the buttons are raised above the children the window has
    // by then.
    if (style == TitleBarStyle::hidden) keepButtonsOverContent();
}

// A hidden title bar still draws its buttons, over the content's top-left corner where a title bar's stand.
void ZelWindow::keepButtonsOverContent() {
    auto* buttons = new WindowButtons(*this, this);
    // Centres the buttons in the height a title bar would have.
    const int top = (TitleBar::kHeight - WindowButtons::kDiameter) / 2;
    buttons->move(WindowButtons::kInset, top);
    buttons->raise();
}

void ZelWindow::setToolbar(QWidget* toolbar) {
    // Without a title bar this does nothing, and the toolbar stays with its caller.
    if (titleBar_) titleBar_->setToolbar(toolbar);
}

void ZelWindow::holdSheet(QWidget* sheet) { sheet_->hold(sheet); }

void ZelWindow::presentSheet(QWidget* sheet) { sheet_->present(sheet); }

QWidget* ZelWindow::presentedSheet() const { return sheet_->presented(); }

void ZelWindow::closeEvent(QCloseEvent* event) {
    // The base class goes first, as the event's accepted state is read next; a refused close does
    // not reach the handler.
    QWidget::closeEvent(event);
    if (event->isAccepted() && closed_) closed_();
}

void ZelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (visibilityChanged_) visibilityChanged_(true);
}

void ZelWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (visibilityChanged_) visibilityChanged_(false);
}

QString titleOf(ZelWindowIdentifier identifier, const Bundle& bundle) {
    switch (identifier) {
    case ZelWindowIdentifier::settings:
        return localizedText(displayName(bundle));
    case ZelWindowIdentifier::permissions:
        return localizedText("Permissions");
    }
    // Reached only by a value outside the enumeration, which gets an empty title.
    return {};
}

}  // namespace vell
