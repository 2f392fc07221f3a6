#pragma once

#include <QWidget>

#include <functional>

namespace vell {

// What the layout editor shows: the title "Layout", under it the Layout pane the settings window shows, which
// fills the rest and scrolls, and "Done" at the leading edge of the footer, which Return presses unless a text
// field of the pane has the focus and takes it. Main thread only.
class MenuBarLayoutEditorContentView final : public QWidget {
public:
    static constexpr QSize kPreferredSize{680, 640};

    // Takes `pane`.
    MenuBarLayoutEditorContentView(QWidget* pane, std::function<void()> onDone, QWidget* parent = nullptr);

    QWidget* pane() const { return pane_; }
    QSize sizeHint() const override { return kPreferredSize; }

protected:
    bool event(QEvent* event) override;

private:
    QWidget* pane_;
};

}  // namespace vell
