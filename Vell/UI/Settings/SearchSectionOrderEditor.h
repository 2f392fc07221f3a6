#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace vell {

class AdvancedSettings;

// The order in which the search panel lists the menu-bar sections, and which it searches: one row per listed
// section (SearchSectionOrder.h) with its name, up and down buttons (up off on the first row, down off on the
// last) and its include switch, dividers between rows, and the description under them. The rows follow the
// stored order and the always-hidden section's switch as they change. The settings outlive the editor. Main
// thread only.
class SearchSectionOrderEditor : public QWidget {
public:
    explicit SearchSectionOrderEditor(AdvancedSettings& settings, QWidget* parent = nullptr);

    // The rows as shown, top to bottom ("searchSectionRow"), each holding "moveUpButton", "moveDownButton" and
    // "includeSwitch".
    std::vector<QWidget*> rows() const;

private:
    QWidget* makeRow(MenuBarSectionName section, bool first, bool last);
    void rebuild();

    AdvancedSettings& settings_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    // A row's own button or switch may be what asks for new rows.
    ViewUpdateAfterHandling rowsUpdate_{*this, [this] { rebuild(); }};
    std::vector<Subscription> observations_;
};

}  // namespace vell
