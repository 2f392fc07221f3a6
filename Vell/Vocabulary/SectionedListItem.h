#pragma once

#include <functional>

class QWidget;

namespace vell {

// One row of a sectioned list: its identity, whether the arrow keys stop on it and it shows the selection
// (false for headings), what a double-click or Return on it runs (none for headings), and its content, made for
// the row's view, which owns it.
template <class Id>
struct SectionedListItem {
    Id id;
    bool isSelectable = true;
    std::function<void()> action;
    std::function<QWidget*()> content;
};

}  // namespace vell
