#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/SectionedListRow.h"
#include "Vell/UI/Kit/TransientScrollIndicator.h"

#include <QMargins>
#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace vell {

class EventSystem;
class LocalEventMonitorModifier;
class SectionedListRows;

// A vertically scrolling list of rows with one selection that its owner holds (SectionedListModel.h): every row
// is built at once, centred, `spacing` apart, inside `contentPadding`. A click selects a row; while a selection is
// present and the owner edits nothing inside a row, Down and Up move it past the rows that cannot be selected, and
// Return runs the selected row's action; those three keys are then swallowed, changed anything or not, and
// otherwise reach the window's other controls. A selection set to a present row scrolls it to the vertical centre
// at once; none leaves the scroll position. The scroll indicator is hidden while idle; it flashes each time the list
// is shown and shows while the person scrolls, whenever the rows overflow. Main thread only.
class SectionedList : public QScrollArea {
public:
    static constexpr std::uint16_t kDownArrowKey = 125;
    static constexpr std::uint16_t kUpArrowKey = 126;
    static constexpr std::uint16_t kReturnKey = 36;

    struct Layout {
        int spacing = 0;
        QMargins contentPadding;
    };

    // The rows and the event system, which hears the keys, must outlive the list.
    SectionedList(SectionedListRows& rows, EventSystem& events, Layout layout, QWidget* parent = nullptr);

    SectionedListRows& rows() const { return rows_; }
    // True while the owner edits inside a row: the keys are the editor's then.
    void setEditing(bool isEditing);
    bool isEditing() const { return isEditing_; }
    // The appearance the rows resolve their colours in; light unless the owner says otherwise.
    void setColorScheme(ColorScheme scheme);
    // The rows' views in display order.
    const std::vector<SectionedListRow*>& rowViews() const { return rowViews_; }
    // How many times the scroll indicators have flashed.
    int scrollIndicatorsFlashTrigger() const { return scrollIndicatorsFlashTrigger_; }
    const TransientScrollIndicator& scrollIndicator() const { return scrollIndicator_; }
    bool keysAreHandled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addKeyHandler(EventSystem& events, std::uint16_t key, void (SectionedListRows::*response)());
    void rebuildRows();
    void selectionChanged();
    void refreshRows();
    void updateKeyHandlers();
    void scrollToCentre(const SectionedListRow& row);
    void flashScrollIndicators();

    SectionedListRows& rows_;
    QWidget* stack_;
    QVBoxLayout* stackLayout_;
    std::vector<SectionedListRow*> rowViews_;
    std::vector<LocalEventMonitorModifier*> keyHandlers_;
    bool isEditing_ = false;
    ColorScheme scheme_ = ColorScheme::light;
    int scrollIndicatorsFlashTrigger_ = 0;
    TransientScrollIndicator scrollIndicator_;
    Subscription selectionChanges_;
    Subscription rowChanges_;
};

}  // namespace vell
