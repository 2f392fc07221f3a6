#pragma once

#include "Shared/WindowServer/UUID.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace vell {

class ColorPanel;
class ColorWell;
class Host;
class MenuBarSpacerManager;
class ZelSlider;
class ZelSliderModel;

// One spacer's row of the layout pane, labelled "Spacer": its colour well (opacity allowed, fully transparent for
// a spacer without a colour), its width slider from 8 to 300 points in steps of 4 labelled with the whole width in
// points, and its remove button. Every change goes to the spacer manager, which clamps the width and ignores a
// spacer it no longer has; the row reads the spacer from the manager each time it draws, and `refresh` redraws it
// after the list changed. The manager, the panel and the host outlive the row. Main thread only.
class MenuBarLayoutSpacerRow final : public QWidget {
public:
    MenuBarLayoutSpacerRow(MenuBarSpacerManager& spacers, UUID id, ColorPanel& panel, Host& host,
                           QWidget* parent = nullptr);
    ~MenuBarLayoutSpacerRow() override;

    const UUID& id() const { return id_; }
    ColorWell* colorWell() const { return well_; }
    ZelSlider* widthSlider() const { return slider_; }
    QToolButton* removeButton() const { return remove_; }

    void refresh();

    // The width cut to a whole number of points, as "40 pt".
    static QString widthText(double width);

private:
    double width() const;

    MenuBarSpacerManager& spacers_;
    const UUID id_;
    std::unique_ptr<ZelSliderModel> widthModel_;
    ColorWell* well_;
    ZelSlider* slider_;
    QToolButton* remove_;
};

}  // namespace vell
