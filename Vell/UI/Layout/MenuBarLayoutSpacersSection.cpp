/*
 * Keeps a column of spacer rows in step with the manager's list, above a button that adds a
 * spacer. The button does not create a row itself: it asks the manager for a new spacer, and the
 * change of the list comes back through the observer to followSpacers. That method is the one
 * place where rows are made, moved, refreshed and dropped. It keeps the map from id to row and the
 * layout in agreement, so both must be changed together.
 */
#include "Vell/UI/Layout/MenuBarLayoutSpacersSection.h"

#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Layout/MenuBarLayoutSpacerRow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace vell {

MenuBarLayoutSpacersSection::MenuBarLayoutSpacersSection(MenuBarSpacerManager& spacers, ColorPanel& panel, Host& host,
                                                         QWidget* parent)
    : ZelSection(true, new QLabel(localizedText("Spacers")), nullptr, parent),
      spacers_(spacers),
      panel_(panel),
      host_(host) {
    setObjectName("spacersSection");
    auto* rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    // The rows get a container and layout of their own, so layout positions equal list positions;
    // the button below stays outside that count.
    addRow(rows);
    add_ = new QPushButton(localizedText("Add Spacer"));
    add_->setObjectName("addSpacerButton");
    connect(add_, &QPushButton::clicked, this, [this] { spacers_.addSpacer(); });
    addRow(new AnnotationView(add_,
                              localizedText("Inserts an empty gap item into the menu bar. Position it like any other "
                                            "item \u2014 hold \u2318 Command and drag it in the menu bar.")));
    // Fills the section from the current list; the observer then runs the same code for later
    // changes. The rows layout must exist before this call.
    followSpacers();
    spacersChanged_ = spacers_.spacers.observe([this](const std::vector<MenuBarSpacer>&) { followSpacers(); });
}

MenuBarLayoutSpacersSection::~MenuBarLayoutSpacersSection() = default;

std::vector<MenuBarLayoutSpacerRow*> MenuBarLayoutSpacersSection::spacerRows() const {
    std::vector<MenuBarLayoutSpacerRow*> ordered;
    for (int index = 0; index < rowsLayout_->count(); ++index) {
        // The cast holds because followSpacers puts nothing but spacer rows into this layout.
        ordered.push_back(static_cast<MenuBarLayoutSpacerRow*>(rowsLayout_->itemAt(index)->widget()));
    }
    return ordered;
}

// A row whose spacer went is taken out at once and deleted later: its own remove button may be what removed it.
void MenuBarLayoutSpacersSection::followSpacers() {
    const std::vector<MenuBarSpacer> list = spacers_.spacers.get();
    std::set<UUID> listed;
    for (const MenuBarSpacer& spacer : list) listed.insert(spacer.id);
    for (auto row = rows_.begin(); row != rows_.end();) {
        if (listed.contains(row->first)) {
            ++row;
            continue;
        }
        // Taking a widget out of a layout neither hides nor deletes it, so it is hidden as well,
        // or it would stay visible until the deferred deletion.
        rowsLayout_->removeWidget(row->second);
        row->second->hide();
        row->second->deleteLater();
        row = rows_.erase(row);
    }
    for (std::size_t index = 0; index < list.size(); ++index) {
        auto [found, isNew] = rows_.try_emplace(list[index].id, nullptr);
        if (isNew) found->second = new MenuBarLayoutSpacerRow(spacers_, list[index].id, panel_, host_);
        MenuBarLayoutSpacerRow* row = found->second;
        // A new row has index -1 and so is inserted too, which also gives it its parent. Going
        // from A, B to B, A: B is found at 1, moved to 0 and pushes A to 1, where the next pass
        // leaves it alone.
        if (rowsLayout_->indexOf(row) != static_cast<int>(index)) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(static_cast<int>(index), row);
        }
        row->refresh();
    }
}

}  // namespace vell
