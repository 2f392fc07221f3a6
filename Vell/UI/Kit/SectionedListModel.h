#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Vell/UI/Kit/SectionedListRows.h"
#include "Vell/Vocabulary/SectionedListItem.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace vell {

// The rows of a sectioned list: the owner's selection, which must outlive the model and which the list writes on a
// click and the arrow keys, and the items the owner sets, which the list only reads; the owner may change either
// at any time. Identifiers are meant to be unique. Main thread only.
template <class Id>
class SectionedListModel final : public SectionedListRows {
public:
    using Item = SectionedListItem<Id>;

    explicit SectionedListModel(Observable<std::optional<Id>>& selection, std::vector<Item> items = {})
        : selection_(selection), items_(std::move(items)) {}

    const std::vector<Item>& items() const { return items_; }
    void setItems(std::vector<Item> items) {
        items_ = std::move(items);
        rowsChanged_.send({});
    }

    int count() const override { return static_cast<int>(items_.size()); }
    bool isSelectable(int row) const override { return item(row).isSelectable; }
    bool isSelected(int row) const override {
        const std::optional<Id> selection = selection_.get();
        return selection && *selection == item(row).id;
    }
    bool hasSelection() const override { return selection_.get().has_value(); }
    std::optional<int> firstSelectedRow() const override {
        const std::optional<Id> selection = selection_.get();
        if (!selection) return std::nullopt;
        const auto found = std::ranges::find(items_, *selection, &Item::id);
        if (found == items_.end()) return std::nullopt;
        return static_cast<int>(found - items_.begin());
    }
    void select(int row) override { selection_.set(item(row).id); }
    // A copy runs, since the action may set other items.
    void activate(int row) override {
        if (const auto action = item(row).action) action();
    }
    QWidget* makeContent(int row) const override {
        const auto content = item(row).content;
        return content ? content() : nullptr;
    }
    Subscription observeSelection(std::function<void()> changed) const override {
        return selection_.observe([changed = std::move(changed)](const std::optional<Id>&) { changed(); });
    }
    Subscription observeRows(std::function<void()> changed) const override {
        return rowsChanged_.publisher().sink([changed = std::move(changed)](std::monostate) { changed(); });
    }

private:
    const Item& item(int row) const { return items_.at(static_cast<std::size_t>(row)); }

    Observable<std::optional<Id>>& selection_;
    std::vector<Item> items_;
    PassthroughSubject<std::monostate> rowsChanged_;
};

}  // namespace vell
