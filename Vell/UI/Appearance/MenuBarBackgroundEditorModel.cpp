/*
 * Decides which rows of the background editor apply, reading the bound configuration afresh on
 * each question. Nothing is cached, so an answer given after a write already reflects it. The
 * colour, gradient, opacity and glass rules depend on the kind alone, and the border rule on the
 * border flag alone.
 */
#include "Vell/UI/Appearance/MenuBarBackgroundEditorModel.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

MenuBarBackgroundEditorModel::MenuBarBackgroundEditorModel(ViewBinding<Partial> configuration, bool showTitle)
    : configuration_(std::move(configuration)), showTitle_(showTitle) {
    requireMainActor();
}

const std::vector<std::pair<std::string, MenuBarBackgroundKind>>& MenuBarBackgroundEditorModel::kindChoices() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::pair<std::string, MenuBarBackgroundKind>> choices{
        {"None", MenuBarBackgroundKind::none},         {"Solid", MenuBarBackgroundKind::solid},
        {"Gradient", MenuBarBackgroundKind::gradient}, {"Glass", MenuBarBackgroundKind::glass},
        {"Adaptive", MenuBarBackgroundKind::adaptive},
    };
    return choices;
}

std::string MenuBarBackgroundEditorModel::modeTitle(SystemAppearance appearance) {
    return appearance == SystemAppearance::light ? "Background - Light Appearance" : "Background - Dark Appearance";
}

// Without a title the result is empty, not an empty string, which lets the editor leave out the
// header label altogether.
std::optional<std::string> MenuBarBackgroundEditorModel::header() const {
    requireMainActor();
    if (!showTitle_) return std::nullopt;
    return kHeader;
}

bool MenuBarBackgroundEditorModel::showsColorWell() const {
    return current().backgroundKind == MenuBarBackgroundKind::solid;
}

bool MenuBarBackgroundEditorModel::showsGradientPicker() const {
    return current().backgroundKind == MenuBarBackgroundKind::gradient;
}

// None and Glass have no opacity row. Solid, for example, shows it together with the colour well,
// while Adaptive shows it with neither the colour well nor the gradient picker.
bool MenuBarBackgroundEditorModel::showsOpacity() const {
    requireMainActor();
    const MenuBarBackgroundKind kind = current().backgroundKind;
    return kind == MenuBarBackgroundKind::solid || kind == MenuBarBackgroundKind::gradient ||
           kind == MenuBarBackgroundKind::adaptive;
}

bool MenuBarBackgroundEditorModel::showsGlassStyle() const {
    return current().backgroundKind == MenuBarBackgroundKind::glass;
}

bool MenuBarBackgroundEditorModel::showsBorderDetails() const { return current().backgroundHasBorder; }

}  // namespace vell
