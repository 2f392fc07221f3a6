/*
 * Shows one choice out of several on a button and changes it through a menu. Everything here works
 * on indices into choices_, while the two callbacks translate between an index and the caller's
 * value. The selection is read afresh for each menu and each button text, so no copy of it is kept
 * here.
 */
#include "Vell/UI/Kit/ZelPicker.h"

#include "Platform/AppKit/Menu.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QLabel>
#include <QPushButton>

namespace vell {

namespace {

constexpr char kChooseOptionAction[] = "chooseOption:";

}  // namespace

ZelPicker::ZelPicker(const QString& label, std::vector<Choice> choices,
                     std::function<std::optional<std::size_t>()> chosen, std::function<void(std::size_t)> choose,
                     QWidget* parent)
    : QWidget(parent), choices_(std::move(choices)), chosen_(std::move(chosen)), choose_(std::move(choose)),
      button_(new QPushButton(this)) {
    setObjectName("ZelPicker");
    button_->setObjectName("pickerButton");
    button_->setAccessibleName(label);
    styleAsGlassButton(*button_);
    connect(button_, &QPushButton::clicked, this, [this] { openMenu(); });
    rowTitle_ = layOutControlRow(*this, label, button_);
    showChosen();
}

void ZelPicker::openMenu() {
    Menu menu;
    const std::optional<std::size_t> chosen = chosen_();
    for (std::size_t index = 0; index < choices_.size(); ++index) {
        MenuItem& item = menu.addItem({.title = choices_[index].title, .image = choices_[index].image,
                                       .action = kChooseOptionAction, .target = this, .representedObject = index});
        // An empty optional equals no index, so a selection that matches no option leaves the
        // whole menu unmarked.
        if (chosen == index) item.state = ControlStateValue::on;
    }
    const QPoint below = button_->mapToGlobal(QPoint(0, button_->height()));
    menu.popUp(Point{static_cast<double>(below.x()), static_cast<double>(below.y())});
}

bool ZelPicker::tryToPerform(std::string_view action, const MenuItem& sender) {
    // The type must be exactly the std::size_t stored by openMenu, as any_cast converts nothing
    // and gives null for another type.
    const auto* index = std::any_cast<std::size_t>(&sender.representedObject);
    if (action != kChooseOptionAction || !index) return false;
    choose_(*index);
    // Reads the selection back after the write, so the button shows what it now holds rather than
    // what was asked for.
    showChosen();
    return true;
}

void ZelPicker::showChosen() {
    const std::optional<std::size_t> chosen = chosen_();
    const QString title = chosen ? QString::fromStdString(choices_[*chosen].title) : QString();
    button_->setText(title + QString::fromUtf8(" \u25BE"));
}

}  // namespace vell
