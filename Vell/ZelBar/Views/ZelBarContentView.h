#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ZelBar/Views/ZelBarContentModel.h"
#include "Vell/ZelBar/Views/ZelBarLoadingTimers.h"
#include "Vell/ZelBar/ZelBarContentSources.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;

namespace vell {

class TransientScrollIndicator;

// The Zel bar's content for one section on one screen: the menu bar's sampled colour under the bar's tint, clipped
// to the bar's outline and bordered as the appearance asks, around the section's items or a status text while
// there are none (ZelBarContentModel.h). It reads everything again and draws anew whenever the appearance, the
// colour, the item cache or the display settings change, and on the turn after the pictures change, when its items'
// captures are not those it drew: a capture that comes after the bar showed takes the place of the icon drawn for
// it. The loading timers start as it is made, once for the showing, as does the log line of its appearance. What it
// is made with must outlive it. Main thread only.
class ZelBarContentView : public QWidget {
public:
    using Dependencies = ZelBarContentSources;

    ZelBarContentView(Dependencies dependencies, Screen screen, MenuBarSectionName section, QWidget* parent = nullptr);
    ~ZelBarContentView() override;

    // What it drew last.
    const ZelBarContentModel& model() const { return *model_; }
    // The bar inside the outer padding, whose frame the horizontal row compares with the screen's.
    QWidget* bar() const { return bar_; }
    // The status text shown, or null while the items show.
    QLabel* statusLabel() const { return statusLabel_; }
    QWidget* checkPermissionsButton() const { return checkPermissionsButton_; }
    QWidget* itemArea() const { return itemArea_; }
    // The horizontal row's scroll area; null in the other layouts and while a status text shows.
    QScrollArea* horizontalScrollArea() const { return horizontalScrollArea_; }
    // Calls the link's action, as a click on it does.
    void checkPermissions() const { dependencies_.permissionsCheck.run(); }

private:
    ZelBarContentModel::Inputs readInputs() const;
    void redraw();
    void followBarWidth();
    void logStatusShown() const;
    void replaceBar();
    void putBarInPlaceOf(QWidget* old);
    QWidget* makeItemArea();
    QWidget* makeStatusView(const ZelBarContentModel::Status& status);
    QWidget* makeArrangement();
    QWidget* makeColumn(const ZelBarItemArrangement& arrangement);
    QWidget* makeRows(const ZelBarItemArrangement& arrangement);
    QWidget* makeItemView(const MenuBarItem& item, const ZelBarItemArrangement& arrangement,
                          const std::vector<double>& columnWidths, std::size_t index);
    std::optional<ZelBarItemPicture> pictureOf(const MenuBarItem& item) const;
    // The captures of the section's items as they would be drawn now, in the items' order.
    std::vector<std::optional<CapturedImage>> sectionCaptures() const;
    void redrawOnceCapturesChange();

    const Dependencies dependencies_;
    const Screen screen_;
    const MenuBarSectionName section_;
    const DiagLog log_{"ZelBar.Content"};
    ZelBarLoadingTimers timers_;
    std::unique_ptr<ZelBarContentModel> model_;
    Rect frame_;
    QWidget* bar_ = nullptr;
    QWidget* itemArea_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QWidget* checkPermissionsButton_ = nullptr;
    std::unique_ptr<TransientScrollIndicator> scrollIndicator_;
    QScrollArea* horizontalScrollArea_ = nullptr;
    bool scrollIndicatorsFlashed_ = false;
    std::vector<std::optional<CapturedImage>> drawnCaptures_;
    bool capturesCheckScheduled_ = false;
    std::vector<Subscription> observations_;
};

}  // namespace vell
