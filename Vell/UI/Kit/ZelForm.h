#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace vell {

// The scrolling container of a settings pane: a grouped form that fills the pane and shows its sections one under
// another over the window's own background. Its rows never grow wider than a 736-point form gives them; a wider
// form centres them between equal margins (ZelFormMargins.h), which follow the form's width as it is laid out.
// The form is one focus region: its controls follow each other in the window's tab order, in the order of its
// sections, whatever was made around it meanwhile, so Tab moves through all of them before it leaves the form;
// the form never holds focus itself: focus given to it, or Tab reaching it, goes to its first control. Accessibility sees one
// container whose children stay reachable. Main thread only.
class ZelForm : public QScrollArea {
public:
    explicit ZelForm(QWidget* parent = nullptr);

    // Puts `section` (a ZelSection, or any row) at the end of the form, which takes it.
    void addSection(QWidget* section);
    // Each horizontal margin now in use.
    int horizontalMargin() const;
    // Puts the controls back in the order of the sections, for rows that joined a section after it was shown.
    void gatherTabStops();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followWidth(double formWidth);

    QWidget* content_;
    QVBoxLayout* sections_;
};

// Lays out in `owner` a column of sections that stands inside a form as one of its items (an editor of several
// sections, say), edge to edge, the form's gap between them.
QVBoxLayout* layOutSectionColumn(QWidget& owner);

}  // namespace vell
