#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Appearance/MenuBarLabeledModeModel.h"
#include "Vell/UI/Appearance/PreviewButton.h"

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;

namespace vell {

class MenuBarAppearanceManager;
struct MenuBarAppearanceEditorContext;

// A titled editor of the light or the dark mode (MenuBarLabeledModeModel.h): an unbordered section whose header is
// the title in the headline font with, while the system shows the other mode, the preview button, never taller
// than the title; the button comes and goes as the system switches. The subclass puts the mode's editor in
// `setContent`. Main thread only.
class MenuBarLabeledModeSection : public QWidget {
public:
    const MenuBarLabeledModeModel& model() const { return model_; }
    QLabel* title() const { return title_; }
    // Null while the system shows this mode.
    PreviewButton* previewButton() const { return previewButton_; }

protected:
    MenuBarLabeledModeSection(ViewBinding<MenuBarAppearanceConfigurationV2> configuration, SystemAppearance appearance,
                              const std::string& title, const MenuBarAppearanceEditorContext& context,
                              QWidget* parent);
    // Puts `content` below the header; call once, from the subclass's constructor.
    void setContent(QWidget* content);

private:
    void followAppearance();

    MenuBarLabeledModeModel model_;
    MenuBarAppearanceManager& manager_;
    QWidget* header_;
    QLabel* title_;
    QPointer<PreviewButton> previewButton_;
    Subscription appearanceSwitches_;
};

}  // namespace vell
