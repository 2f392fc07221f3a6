/*
 * Builds the menu button and runs what is chosen from it. Opening turns the entries into a
 * platform menu with this widget as the target, and the chosen item comes back through
 * tryToPerform, which finds its entry and runs that entry's action. A primary action takes over
 * the main button's click.
 */
#include "Vell/UI/Kit/ZelMenu.h"

#include "Vell/UI/Kit/ZelControlRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vell {

ZelMenu::ZelMenu(QString title, QString label, std::vector<ZelMenuEntry> content,
                 std::function<void()> primaryAction, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), primaryAction_(std::move(primaryAction)) {
    setObjectName("ZelMenu");
    auto* control = new QWidget(this);
    auto* parts = new QHBoxLayout(control);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(0);
    button_ = new QPushButton(primaryAction_ ? title : title + QString::fromUtf8(" \u25BE"), control);
    button_->setObjectName("menuButton");
    styleAsGlassButton(*button_);
    parts->addWidget(button_);
    if (primaryAction_) {
        indicator_ = new QPushButton(QString::fromUtf8("\u25BE"), control);
        indicator_->setObjectName("menuIndicator");
        styleAsGlassButton(*indicator_);
        parts->addWidget(indicator_);
        connect(indicator_, &QPushButton::clicked, this, [this] { openMenu(); });
        connect(button_, &QPushButton::clicked, this, [this] { primaryAction_(); });
    } else {
        connect(button_, &QPushButton::clicked, this, [this] { openMenu(); });
    }
    rowTitle_ = layOutControlRow(*this, label, control);
}

void ZelMenu::openMenu() {
    const QPoint below = button_->mapToGlobal(QPoint(0, button_->height()));
    // The menu's items point into content_, which is const, so the entries stay in place while the
    // menu is used.
    menuOfEntries(content_, *this).popUp(Point{static_cast<double>(below.x()), static_cast<double>(below.y())});
}

bool ZelMenu::tryToPerform(std::string_view action, const MenuItem& sender) {
    const ZelMenuEntry* entry = chosenEntry(sender);
    // Refuses other actions, items that carry no entry, and entries with an empty action, since
    // calling an empty std::function throws.
    if (action != menuEntryAction || !entry || !entry->action) return false;
    entry->action();
    return true;
}

}  // namespace vell
