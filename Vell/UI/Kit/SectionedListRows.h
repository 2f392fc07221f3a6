#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <functional>
#include <optional>

class QWidget;

namespace vell {

// The rows of a sectioned list and its one selection, whatever the type of the rows' identifiers
// (SectionedListModel.h): what the list's view reads and writes, by row index in display order. Where rows share
// an identifier, "the selected row" is the first of them, since every search runs from the start. Main thread
// only.
class SectionedListRows {
public:
    virtual ~SectionedListRows() = default;

    virtual int count() const = 0;
    virtual bool isSelectable(int row) const = 0;
    // The selection is present and equal to the row's identifier.
    virtual bool isSelected(int row) const = 0;
    virtual bool hasSelection() const = 0;
    // The first row whose identifier equals the selection; none without one or when no row has it.
    virtual std::optional<int> firstSelectedRow() const = 0;
    // Writes the row's identifier to the selection, selectable or not.
    virtual void select(int row) = 0;
    // Runs the row's action, if it has one.
    virtual void activate(int row) = 0;
    // The row's content, made afresh for the view that shows it.
    virtual QWidget* makeContent(int row) const = 0;

    // `changed` after each change of the selection, and of the rows.
    virtual Subscription observeSelection(std::function<void()> changed) const = 0;
    virtual Subscription observeRows(std::function<void()> changed) const = 0;

    // Down Arrow: the first selectable row after the selected one; nothing at the end, nor without a selected row.
    void selectNext();
    // Up Arrow: the last selectable row before the selected one; nothing at the start, nor without a selected row.
    void selectPrevious();
    // Return: the selected row's action, selectable or not.
    void activateSelection();
};

}  // namespace vell
