#pragma once

#include "Platform/AppKit/Responder.h"
#include "Platform/AppKit/SymbolImage.h"
#include "Vell/Foundation/ViewBinding.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace vell {

// One choice of a picker: its title, its icon, and the value it stands for.
template <class Value>
struct ZelPickerOption {
    std::string title;
    std::optional<SymbolImage> image;
    Value tag;
};

// A single choice among options in a titled settings row: a glass pop-up button showing the chosen option, whose
// menu lists the options with the chosen one marked; choosing one writes its tag through the selection and the
// button shows it. The button keeps its own size. The menu is the platform's (Menu::popUp). Main thread only.
//
// Typical use:
//     auto* picker = ZelPicker::make<RehideStrategy>("Strategy", binding, {{"Smart", {}, RehideStrategy::smart}});
class ZelPicker : public QWidget, private Responder {
public:
    template <class Value>
    static ZelPicker* make(const QString& label, ViewBinding<Value> selection,
                           std::vector<ZelPickerOption<Value>> options, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    QLabel* rowTitle() const { return rowTitle_; }
    // Opens the options below the button until the person chooses or dismisses.
    void openMenu();
    // Shows the selection's option now, after a change made elsewhere.
    void showChosen();

private:
    struct Choice {
        std::string title;
        std::optional<SymbolImage> image;
    };

    ZelPicker(const QString& label, std::vector<Choice> choices, std::function<std::optional<std::size_t>()> chosen,
              std::function<void(std::size_t)> choose, QWidget* parent);
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    const std::vector<Choice> choices_;
    const std::function<std::optional<std::size_t>()> chosen_;
    const std::function<void(std::size_t)> choose_;
    QLabel* rowTitle_;
    QPushButton* button_;
};

template <class Value>
ZelPicker* ZelPicker::make(const QString& label, ViewBinding<Value> selection,
                           std::vector<ZelPickerOption<Value>> options, QWidget* parent) {
    std::vector<Choice> choices;
    std::vector<Value> tags;
    for (ZelPickerOption<Value>& option : options) {
        choices.push_back({std::move(option.title), std::move(option.image)});
        tags.push_back(std::move(option.tag));
    }
    auto chosen = [get = selection.get, tags]() -> std::optional<std::size_t> {
        const Value current = get();
        for (std::size_t index = 0; index < tags.size(); ++index) {
            if (tags[index] == current) return index;
        }
        return std::nullopt;
    };
    auto choose = [set = selection.set, tags](std::size_t index) { set(tags.at(index)); };
    return new ZelPicker(label, std::move(choices), std::move(chosen), std::move(choose), parent);
}

}  // namespace vell
