/*
 * Builds four slide mockups, each a demo menu bar above a capsule with a hint or buttons. A click
 * goes through interact(), which first reports it to the slide's owner and then changes the model.
 * The bar and the controls are updated only from the model's publisher, so a scripted change and a
 * click take the same path. The click handlers hold the model by reference, so it must outlive the
 * widgets.
 */
#include "Vell/UI/Tour/TourMockupViews.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/AppearTransition.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Tour/DemoMenuBar.h"
#include "Vell/UI/Tour/SlideHUD.h"
#include "Vell/UI/Tour/TourMockupModels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vell {

namespace {

// A new Focus mode's bar fades in over the old one.
const AppearTransition kModeCrossFade{.milliseconds = 350, .curve = QEasingCurve::OutCubic};

const std::vector<std::string> kStatusSymbols{"wifi", "battery.100", "speaker.wave.2"};

// Between the demo bar and the HUD, and between a hint's symbol and its text.
constexpr int kMockupSpacing = 18;
constexpr int kHintSpacing = 5;

// The HUD's texts: the system font at 12 points, semibold for the chosen one.
QFont hudFont(bool selected = false) { return sharedFonts::system(12, selected ? QFont::DemiBold : QFont::Normal); }

QColor secondaryColor(const QWidget& widget) { return widget.palette().color(QPalette::PlaceholderText); }

// A symbol beside a text, in the HUD's font and the secondary colour.
QWidget* hintLabel(std::string_view symbol, const QString& text, QWidget* parent, QLabel** textLabel = nullptr) {
    // The parent must not be null, as its palette gives the symbol's colour. The optional out
    // parameter hands back the text label for callers that change the words later.
    auto* hint = new QWidget(parent);
    auto* layout = new QHBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHintSpacing);
    const QColor secondary = secondaryColor(*parent);
    auto* image = new QLabel(hint);
    image->setPixmap(QPixmap::fromImage(systemSymbolImage(symbol, 13, secondary)));
    auto* words = new QLabel(text, hint);
    words->setFont(hudFont());
    setLabelColour(*words, labelColors::secondary);
    layout->addWidget(image);
    layout->addWidget(words);
    if (textLabel) *textLabel = words;
    return hint;
}

// A row of plain buttons, one per title, the selected one semibold in the primary colour on a faint capsule.
class ChoiceRow : public QWidget {
public:
    ChoiceRow(const QString& namePrefix, const std::vector<QString>& titles, QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (std::size_t index = 0; index < titles.size(); ++index) {
            auto* button = new QPushButton(titles[index], this);
            // The prefix and the position form the name, for example styleButton0 for the first
            // style.
            button->setObjectName(namePrefix + QString::number(index));
            button->setFlat(true);
            layout->addWidget(button);
            buttons.push_back(button);
        }
    }

    // Restyles every button and not just the two that change, so it can also be called again with
    // the same choice to pick up new colours.
    void select(int chosen) {
        chosen_ = chosen;
        // Style sheets need a concrete colour, so the fill is resolved here for the current light
        // or dark palette.
        const QString selectedFill =
            styleSheetColour(labelColors::inAppearance(labelColors::quaternary, isDarkPalette(palette())));
        for (std::size_t index = 0; index < buttons.size(); ++index) {
            const bool selected = static_cast<int>(index) == chosen;
            buttons[index]->setFont(hudFont(selected));
            buttons[index]->setStyleSheet(
                QStringLiteral("QPushButton { padding: %1px %2px; border: none; border-radius: 10px; background: %3; "
                               "color: palette(%4); }")
                    .arg(zelMetrics::kCapsuleButtonVerticalPadding)
                    .arg(zelMetrics::kCapsuleButtonHorizontalPadding)
                    .arg(selected ? selectedFill : QStringLiteral("transparent"),
                         selected ? QStringLiteral("window-text") : QStringLiteral("placeholder-text")));
        }
    }

    // In the order of the titles, so a button's position is also the index its owner passes to the
    // model.
    std::vector<QPushButton*> buttons;

protected:
    // The buttons' style sheets hold the fill of the appearance they were chosen in.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) select(chosen_);
    }

private:
    // -1 matches no button, so a palette change before the first choice leaves them all
    // unselected.
    int chosen_ = -1;
};

// Any index other than 1 and 2 falls back to the regular look, so an unexpected value is harmless
// here.
DemoBarStyle styleOfIndex(int index) {
    switch (index) {
        case 1: return DemoBarStyle::gradient;
        case 2: return DemoBarStyle::pills;
        default: return DemoBarStyle::regular;
    }
}

// The order has to match styleOfIndex, since a button's position is used as the style index.
const std::vector<QString>& styleNames() {
    static const std::vector<QString> names{QString::fromStdString(localized("onboarding.mockup.style.default")),
                                            QString::fromStdString(localized("onboarding.mockup.style.gradient")),
                                            QString::fromStdString(localized("onboarding.mockup.style.rounded"))};
    return names;
}

}  // namespace

// The equal stretches above and below keep the bar, and later the HUD with it, centred in the
// slide's height.
TourSlideMockup::TourSlideMockup(std::function<void()> onInteraction, QWidget* parent)
    : QWidget(parent), onInteraction_(std::move(onInteraction)), bar_(new DemoMenuBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kMockupSpacing);
    layout->addStretch();
    layout->addWidget(bar_);
    layout->addStretch();
}

void TourSlideMockup::setHUDContent(QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Position 2 lies after the upper stretch and the bar and before the lower stretch, so the HUD
    // lands right under the bar. It relies on the order in which the constructor filled the
    // layout.
    layout->insertWidget(2, new SlideHUD(content, this), 0, Qt::AlignHCenter);
}

// The owner hears of the interaction before the model changes. An empty callback is skipped, but
// the change itself must be callable.
void TourSlideMockup::interact(const std::function<void()>& change) const {
    if (onInteraction_) onInteraction_();
    change();
}

ManagementSlideMockup::ManagementSlideMockup(VellManagementMockupModel& model, std::function<void()> onInteraction,
                                             QWidget* parent)
    : TourSlideMockup(std::move(onInteraction), parent) {
    bar().setHiddenSymbols(kStatusSymbols);
    bar().setTrailingSymbols({"magnifyingglass"});
    // The inner function can hold the model by reference because interact() calls it before
    // returning.
    bar().setOnDividerTap([this, &model] { interact([&model] { model.toggleItems(); }); });
    QLabel* hint = nullptr;
    QWidget* content = hintLabel("hand.tap", {}, this, &hint);
    hint->setObjectName("managementHint");
    setHUDContent(content);
    observations_.push_back(model.itemsHidden().publisher().sink([this, hint](const bool& hidden) {
        // The model says whether the items are hidden and the bar asks whether they are shown,
        // hence the negation. The hint's text is switched with it, so it offers to show hidden
        // items and to hide visible ones.
        bar().setHiddenShown(!hidden);
        hint->setText(QString::fromStdString(localized(hidden ? "onboarding.mockup.management.show"
                                                              : "onboarding.mockup.management.hide")));
    }));
}

AppearanceSlideMockup::AppearanceSlideMockup(VellAppearanceMockupModel& model, std::function<void()> onInteraction,
                                             QWidget* parent)
    : TourSlideMockup(std::move(onInteraction), parent) {
    // This bar gets no hidden symbols, so that group has no width and the divider dot has no
    // action.
    bar().setTrailingSymbols({"wifi", "battery.100"});
    auto* choices = new ChoiceRow(QStringLiteral("styleButton"), styleNames(), this);
    for (std::size_t index = 0; index < choices->buttons.size(); ++index) {
        connect(choices->buttons[index], &QPushButton::clicked, this,
                [this, &model, index] { interact([&model, index] { model.select(static_cast<int>(index)); }); });
    }
    setHUDContent(choices);
    // Bar and buttons are set from the same index, so the highlighted choice also follows the
    // scripted steps.
    observations_.push_back(model.styleIndex().publisher().sink([this, choices](const int& index) {
        bar().setStyle(styleOfIndex(index));
        choices->select(index);
    }));
}

HotkeysSlideMockup::HotkeysSlideMockup(VellHotkeysMockupModel& model, std::function<void()> onInteraction,
                                       QWidget* parent)
    : TourSlideMockup(std::move(onInteraction), parent) {
    // One action for the divider dot, the button and the keyboard shortcut, so all three report
    // the interaction and toggle the same value.
    const auto toggle = [this, &model] { interact([&model] { model.toggleItems(); }); };
    bar().setHiddenSymbols(kStatusSymbols);
    bar().setTrailingSymbols({"magnifyingglass"});
    bar().setOnDividerTap(toggle);
    auto* button = new QPushButton(this);
    button->setObjectName("hotkeyButton");
    // Flat, with no style sheet of its own, so that its texts follow the window's appearance.
    button->setFlat(true);
    auto* buttonLayout = new QHBoxLayout(button);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(hintLabel("keyboard", QString::fromStdString(localized("Press ⌃ Space")), button));
    // A push button's own size hint covers its text and icon but not a layout placed inside it, so
    // without this minimum the hint could be cut off.
    button->setMinimumSize(buttonLayout->sizeHint());
    connect(button, &QPushButton::clicked, this, toggle);
    // The Mac's Control key arrives as Qt's Meta modifier.
    auto* shortcut = new QShortcut(QKeySequence(Qt::META | Qt::Key_Space), this);
    // Works wherever the focus is inside the active window, so the person needn't click the mockup
    // first.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, toggle);
    setHUDContent(button);
    // Passed on as it is, since this model holds visibility and not hiddenness.
    observations_.push_back(model.itemsVisible().publisher().sink([this](const bool& visible) { bar().setHiddenShown(visible); }));
}

ProfilesSlideMockup::ProfilesSlideMockup(VellProfilesMockupModel& model, std::function<void()> onInteraction,
                                         QWidget* parent)
    : TourSlideMockup(std::move(onInteraction), parent) {
    std::vector<QString> names;
    // The names, the icons below and the model's index all follow the order of focusModes(), so
    // that list alone decides which button stands for which mode.
    for (const auto& mode : VellProfilesMockupModel::focusModes()) names.push_back(QString::fromStdString(mode.name));
    auto* choices = new ChoiceRow(QStringLiteral("focusButton"), names, this);
    for (std::size_t index = 0; index < choices->buttons.size(); ++index) {
        const auto& mode = VellProfilesMockupModel::focusModes()[index];
        choices->buttons[index]->setIcon(QIcon(QPixmap::fromImage(systemSymbolImage(mode.symbol, 12, secondaryColor(*this)))));
        connect(choices->buttons[index], &QPushButton::clicked, this,
                [this, &model, index] { interact([&model, index] { model.select(static_cast<int>(index)); }); });
    }
    setHUDContent(choices);
    // This slide never hides the group: a mode changes which icons it holds, not whether it shows.
    bar().setHiddenShown(true);
    observations_.push_back(model.focusIndex().publisher().sink([this, choices](const int& index) {
        const auto& modes = VellProfilesMockupModel::focusModes();
        // Keeps at() from throwing: an index of -1 gives the first mode and 5 the last. The list
        // must not be empty.
        const auto& mode = modes.at(static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(modes.size()) - 1)));
        bar().setHiddenSymbols(mode.items);
        // The chosen mode's own symbol takes the place of an always-visible icon, right of the
        // divider.
        bar().setTrailingSymbols({mode.symbol});
        choices->select(index);
        animateAppearance(bar(), kModeCrossFade);
    }));
}

}  // namespace vell
