#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vell {

class MenuBarShapePicker;
class ZelForm;

// The appearance editor (MenuBarAppearanceEditorModel.h): the title over the form in the popover, the form's
// items or, while the system hides the menu bar automatically, only its message, and below them Done and Reset,
// whose confirmation is an alert on the editor's window. It follows the manager, the system's appearance and the
// automatic hiding: a change that adds or removes items remakes the form once the change's own handling has
// ended, so a control is never removed while it acts; any other change shows the new values in place. The
// context and the sources must outlive it. Main thread only.
class MenuBarAppearanceEditor : public QWidget {
public:
    MenuBarAppearanceEditor(MenuBarAppearanceEditorSources sources, MenuBarAppearanceEditorLocation location,
                            std::function<void()> onDone, const MenuBarAppearanceEditorContext& context,
                            QWidget* parent = nullptr);

    const MenuBarAppearanceEditorModel& model() const { return model_; }
    // Shows the model's state now, remaking the form where its items changed.
    void refresh();

private:
    // What decides the form's items and their editors.
    struct Layout {
        std::vector<MenuBarAppearanceEditorItem> items;
        bool isDynamic;
        bool operator==(const Layout&) const = default;
    };

    void scheduleRefresh();
    void makeForm();
    QWidget* makeItem(MenuBarAppearanceEditorItem item);
    QWidget* makeModeSection();
    QWidget* makeShapeSection();
    QWidget* makeWarnings();
    QWidget* makePerSpaceSection();
    void showPerSpaceState();
    void confirmReset();

    MenuBarAppearanceEditorModel model_;
    const MenuBarAppearanceEditorContext context_;
    SubscriptionSet observations_;
    bool refreshScheduled_ = false;
    Layout shownLayout_{};
    QVBoxLayout* content_;
    QLabel* hiddenMessage_;
    QPointer<ZelForm> form_;
    QPushButton* reset_;
    // The form's parts that show new values in place.
    std::vector<std::function<void()>> refreshers_;
    QCheckBox* dynamicToggle_ = nullptr;
    QCheckBox* insetToggle_ = nullptr;
    QWidget* warnings_ = nullptr;
    QLabel* spaceStatus_ = nullptr;
    QPushButton* spaceButton_ = nullptr;
    QWidget* overridesRow_ = nullptr;
    QLabel* overridesCount_ = nullptr;
};

}  // namespace vell
