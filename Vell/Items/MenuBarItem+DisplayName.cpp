#include "Vell/Items/MenuBarItem.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Items/TextDictionarySetting.h"

#include <fmt/format.h>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

constexpr std::string_view kOwnSpacerTitlePrefix = "Vell.Spacer.";
constexpr std::string_view kFallbackName = "Menu Bar Item";

bool isLowercase(char character) { return character >= 'a' && character <= 'z'; }
bool isUppercase(char character) { return character >= 'A' && character <= 'Z'; }

// A blank between two lower-case letters and the capital that follows them, for every such run from left to
// right without overlaps: "TimeMachine" becomes "Time Machine", "WiFi" stays as it is.
std::string camelSplit(std::string_view text) {
    std::string split;
    split.reserve(text.size() + text.size() / 3);
    std::size_t index = 0;
    while (index < text.size()) {
        if (index + 2 < text.size() && isLowercase(text[index]) && isLowercase(text[index + 1]) &&
            isUppercase(text[index + 2])) {
            split.append(text.substr(index, 2)).append(" ").push_back(text[index + 2]);
            index += 3;
        } else {
            split.push_back(text[index++]);
        }
    }
    return split;
}

// Everything from the first "Menu" on goes: "TextInputMenuAgent" leaves "TextInput".
std::string_view beforeMenu(std::string_view text) { return text.substr(0, text.find("Menu")); }

// Only blanks and tabs count: a name of line breaks is a name the user typed on purpose.
bool hasVisibleCharacter(std::string_view text) { return text.find_first_not_of(" \t") != std::string_view::npos; }

// The source application's name as the user knows it: its localized name, else its bundle identifier.
std::optional<std::string> applicationName(const RunningApplication& application) {
    if (!application.localizedName.empty()) return application.localizedName;
    return application.bundleIdentifier;
}

// The automatic name of an item whose source application is running and whose window has a title.
class DerivedName {
public:
    DerivedName(const MenuBarItemTag& tag, std::string title, std::optional<std::string> applicationName)
        : tag_(tag), title_(std::move(title)), applicationName_(std::move(applicationName)) {}

    std::string make() const {
        const Namespace& space = tag_.namespace_;
        if (space == Namespace::controlCenter() && tag_.title.starts_with("BentoBox")) return bentoBoxName();
        if (space == Namespace::passwordsMenuBarExtra() || space == Namespace::weatherMenu() ||
            space == Namespace::textInputMenuAgent()) {
            return withApplicationName(camelSplit(beforeMenu(applicationNameOrTitle())));
        }
        if (space == Namespace::controlCenter()) {
            return withApplicationName(title_.starts_with("Hearing") ? "Hearing" : camelSplit(title_));
        }
        if (space == Namespace::systemUIServer()) {
            const bool isTimeMachine = title_.find("TimeMachine") != std::string::npos;
            return withApplicationName(camelSplit(isTimeMachine ? "TimeMachine" : title_));
        }
        return withApplicationName(applicationNameOrTitle());
    }

private:
    std::string applicationNameOrTitle() const { return applicationName_.value_or(title_); }

    // Control Center's module group stands for Control Center itself; its other groups keep their titles.
    std::string bentoBoxName() const { return tag_ == MenuBarItemTag::bentoBox() ? applicationNameOrTitle() : title_; }

    // A bare UUID tells the user nothing: say whose it is.
    std::string withApplicationName(std::string candidate) const {
        if (UUID::parse(candidate) && applicationName_) return fmt::format("{} ({})", *applicationName_, candidate);
        return candidate;
    }

    const MenuBarItemTag& tag_;
    std::string title_;
    std::optional<std::string> applicationName_;
};

// The automatic name made from the item's title and the name of the application it is named after.
std::string nameAfter(const MenuBarItem& item, const std::optional<RunningApplication>& application) {
    const auto name = application ? applicationName(*application) : std::nullopt;
    if (!item.title) return name.value_or(std::string(kFallbackName));
    return DerivedName(item.tag, *item.title, name).make();
}

}  // namespace

std::optional<std::string> MenuBarItem::customName() const {
    const TextDictionary names = textDictionarySetting(Defaults::Key::menuBarItemCustomNames);
    const auto found = names.find(tag.tagIdentifier());
    if (found == names.end()) return std::nullopt;
    return found->second;
}

std::string MenuBarItem::displayName(Workspace& workspace) const {
    if (auto name = customName(); name && hasVisibleCharacter(*name)) return std::move(*name);
    if (tag.namespace_ == Namespace::ownApp() && tag.title.starts_with(kOwnSpacerTitlePrefix)) {
        return StringCatalog::main().localizedString("Spacer");
    }
    return derivedDisplayName(workspace);
}

std::string MenuBarItem::derivedDisplayName(Workspace& workspace) const {
    if (tag.isControlItem()) return vell::displayName();
    if (auto source = sourcePID ? workspace.runningApplication(*sourcePID) : std::nullopt) return nameAfter(*this, source);
    if (auto resolved = resolvedName()) return std::move(*resolved);
    // Until the item service tells whose an item is (it may not be trusted yet), its window's owner stands in: for
    // most items that is their application, and the titles tell Control Center's modules apart.
    std::string name = nameAfter(*this, workspace.runningApplication(ownerPID));
    return name.empty() ? std::string(kFallbackName) : name;
}

std::optional<std::string> MenuBarItem::sourceApplicationName(Workspace& workspace) const {
    if (!sourcePID) return std::nullopt;
    const auto source = workspace.runningApplication(*sourcePID);
    if (!source || source->localizedName.empty()) return std::nullopt;
    return source->localizedName;
}

}  // namespace vell
