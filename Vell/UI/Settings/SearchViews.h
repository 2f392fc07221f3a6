#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Settings/SearchModel.h"

#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace vell {

// The settings search's field ("settingsSearchField"): a magnifying glass, the text ("Search" as prompt and
// label, no autocorrection) bound both ways to the model's query, and a clear button ("Clear search") that
// empties it. While the text as typed is empty the button shows nothing, takes no clicks and is left out of what
// accessibility reads, keeping its place. A capsule in the quaternary fill holds them, its hairline border
// stronger while the text has focus. Main thread only; the model outlives the field.
class SearchField final : public QWidget {
public:
    explicit SearchField(SearchModel& model, QWidget* parent = nullptr);

    QLineEdit* textField() const { return text_; }
    QToolButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showText(const std::string& text);

    SearchModel& model_;
    QLineEdit* text_;
    QToolButton* clear_;
    Subscription textChanges_;
};

// The results ("settingsSearchResults"), grouped by pane: a header with the pane's icon and title over its
// entries' rows, a divider between groups. A row shows the entry's title and, below it, its section, else its
// description in its stored English, else nothing; a click on it, released over it, calls `onSelect` once with its
// entry. Main thread only.
class SearchResultsList final : public QScrollArea {
public:
    SearchResultsList(const std::vector<SearchGroup>& groups, std::function<void(const SearchEntry&)> onSelect,
                      QWidget* parent = nullptr);
};

// What the sidebar shows when nothing matches ("settingsSearchEmpty"): a magnifying glass over "No settings
// found".
class SearchEmptyView final : public QWidget {
public:
    explicit SearchEmptyView(QWidget* parent = nullptr);
};

}  // namespace vell
