#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Layout/LayoutBarsSectionModel.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vell {

// What the layout bars section works with: what its model reads and asks, and how a section's layout bar is made.
struct LayoutBarsSectionDependencies {
    LayoutBarsSectionModelDependencies model;
    std::function<QWidget*(MenuBarSectionName)> makeBar;
};

// The section in which the person arranges the menu bar: over it, with two screens or more, "Active display: "
// and the active menu bar's screen; a row per shown section with its title, "Sort A→Z" and its layout bar; under
// them the four sentences of instructions. While the item cache is empty the bars are dimmed, blurred and take no
// clicks, under "Loading menu bar items…" and, once the deadline has passed, why no items came. Every host builds
// it the same way. Main thread only.
class LayoutBarsSection final : public ZelSection {
public:
    static constexpr double kEmptyOpacity = 0.75;
    static constexpr double kEmptyBlurRadius = 5;

    explicit LayoutBarsSection(LayoutBarsSectionDependencies dependencies, QWidget* parent = nullptr);
    ~LayoutBarsSection() override;

    LayoutBarsSectionModel& model() { return model_; }
    QLabel* title() const { return title_; }
    // The block of rows, and each shown row's sort button and bar.
    QWidget* barsBlock() const { return bars_; }
    const std::map<MenuBarSectionName, QPushButton*>& sortButtons() const { return sortButtons_; }
    const std::map<MenuBarSectionName, QWidget*>& bars() const { return barWidgets_; }
    // The notice over the empty bars: the loading text, or the two hidden-divider texts, or the one failure text.
    QWidget* loadStateOverlay() const { return overlay_; }
    QLabel* loadingText() const { return loadingText_; }
    QLabel* dividersHiddenText() const { return dividersHidden_; }
    QLabel* enableDividersText() const { return enableDividers_; }
    QLabel* unableToLoadText() const { return unableToLoad_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeBarsBlock();
    QWidget* makeOverlay();
    QWidget* makeRow(MenuBarSectionName section);
    void showRows();
    void update();

    const std::function<QWidget*(MenuBarSectionName)> makeBar_;
    LayoutBarsSectionModel model_;
    QLabel* title_ = nullptr;
    QWidget* dimmed_ = nullptr;
    QWidget* bars_ = nullptr;
    // None before the first rows are made.
    std::optional<std::vector<MenuBarSectionName>> shownRows_;
    std::map<MenuBarSectionName, QPushButton*> sortButtons_;
    std::map<MenuBarSectionName, QWidget*> barWidgets_;
    QWidget* overlay_ = nullptr;
    QLabel* loadingText_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* dividersHidden_ = nullptr;
    QLabel* enableDividers_ = nullptr;
    QLabel* unableToLoad_ = nullptr;
    bool isShown_ = false;
    Subscription followsModel_;
};

}  // namespace vell
