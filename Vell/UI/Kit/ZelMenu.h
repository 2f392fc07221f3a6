#pragma once

#include "Platform/AppKit/Responder.h"
#include "Vell/UI/Kit/ZelMenuEntry.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace vell {

// A menu button in a settings row: a glass button showing `title` that opens a menu of `content` (ZelMenuEntry.h;
// toggles as check items, icons beside titles). With a primary action, a click on the button runs it instead
// and the menu opens from the indicator beside it. With a row title, the title stands at the leading end and the
// button at the trailing end; without one (an empty `label`), the row is the button alone. The button keeps its
// own size and never stretches across the row. The menu is the platform's (Menu::popUp). Main thread only.
class ZelMenu : public QWidget, private Responder {
public:
    ZelMenu(QString title, QString label, std::vector<ZelMenuEntry> content,
            std::function<void()> primaryAction = nullptr, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    // Null without a primary action.
    QPushButton* indicator() const { return indicator_; }
    // Null without a row title.
    QLabel* rowTitle() const { return rowTitle_; }

    // Opens the menu below the button until the person chooses or dismisses; runs the chosen entry's action.
    void openMenu();

private:
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    const std::vector<ZelMenuEntry> content_;
    const std::function<void()> primaryAction_;
    QLabel* rowTitle_ = nullptr;
    QPushButton* button_;
    QPushButton* indicator_ = nullptr;
};

}  // namespace vell
