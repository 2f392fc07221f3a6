/*
 * Builds the two settings sections through which a person turns trigger sources on and off, both
 * working on one TriggerFeatureFlagsManager. A click writes to the flags from a clicked or toggled
 * handler; a change in the flags comes back through a sink that sets the controls again. The
 * sections do not know each other and share state through the flags alone. The sinks that set
 * switches block their signals first, so showing a value never writes it back. Handlers keep the
 * flags by reference, and the sinks are held in each section's subscriptions_.
 */
#include "Vell/UI/Settings/TriggerSourcesSections.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsDivider.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vell {

namespace {

// Used around the content of both sections and again above and below each list row, so
// neighbouring rows stand 8 + divider + 8 apart.
constexpr int kInset = 8;

// The dimmed colour comes from a palette role and not a fixed colour, so captions follow the
// palette when it changes.
QLabel* makeCaption(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The orange of a feature a trigger can watch, a quarter strong behind the feature's name.
QLabel* makeBadge(std::string_view word) {
    // The word arrives as an untranslated key and is localized here, so callers pass the result of
    // triggerFeatureBadge as it is.
    QLabel* badge = makeSettingsBadge(localizedText(word), sharedFonts::smallText(), labelColors::primary,
                                      labelColors::withOpacity(labelColors::orange, 0.25));
    badge->setObjectName("triggerSourceBadge");
    return badge;
}

// A switch whose label is `title` above `caption`, laid out as a form's row: the texts at the leading end, the box at
// the trailing end where every pane keeps its switches.
QWidget* makeLabelledSwitch(QCheckBox* toggle, QWidget* title, QLabel* caption) {
    // The title is a plain QWidget so that a caller can pass a single label or a whole line with a
    // badge in it. The text belongs to this block and not to the checkbox, which both callers
    // leave without a label of its own.
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(zelMetrics::kDescriptionSpacing);
    column->addWidget(title);
    column->addWidget(caption);
    auto* row = new QWidget;
    layOutControlRow(*row, texts, toggle);
    return row;
}

}  // namespace

// The words are string literals, so the returned view stays valid after the call. A feature not
// named here, including one added to the enum later, falls to the default and gets no badge.
std::optional<std::string_view> triggerFeatureBadge(TriggerFeature feature) {
    switch (feature) {
    case TriggerFeature::vpn:
    case TriggerFeature::audioOutput:
        return "Untested";
    case TriggerFeature::wifiSSID:
    case TriggerFeature::focusMode:
    case TriggerFeature::location:
    case TriggerFeature::scriptResult:
    case TriggerFeature::imageComparison:
    case TriggerFeature::attentionSeeking:
        return "Experimental";
    default:
        return std::nullopt;
    }
}

TriggerSourcesHeaderSection::TriggerSourcesHeaderSection(TriggerFeatureFlagsManager& flags, QWidget* parent)
    : ZelSection(true, nullptr, nullptr, parent) {
    setObjectName("triggerSourcesHeader");
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(kInset, kInset, kInset, kInset);
    stack->setSpacing(zelMetrics::kRelatedSpacing);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(localizedText("Trigger Sources"));
    title->setFont(sharedFonts::semiboldHeadline());
    titleRow->addWidget(title);
    titleRow->addStretch();
    auto* allOff = new QPushButton(localizedText("All Off"));
    allOff->setObjectName("triggerSourcesAllOff");
    showButtonSymbol(*allOff, "power");
    // The button is also the connection's context object, so the handler goes when the button
    // does.
    connect(allOff, &QPushButton::clicked, allOff, [&flags] { flags.disableAll(); });
    // Reads the starting state directly, so the button is right before any change is reported; the
    // sink below keeps it in step afterwards.
    allOff->setEnabled(!flags.enabledRawValues().empty());
    // The sink holds a bare pointer to the button. subscriptions_ is a member and is destroyed
    // before the base class deletes the child widgets.
    subscriptions_.add(flags.enabledRawValuesChanges().sink(
        [allOff](const std::set<std::string>& enabled) { allOff->setEnabled(!enabled.empty()); }));
    titleRow->addWidget(allOff);
    stack->addLayout(titleRow);

    stack->addWidget(makeCaption(
        localizedText("Turn on the trigger sources you want to use. Each one adds its conditions to the Triggers pane "
                      "and starts a background monitor. Battery and power conditions are always available."),
        sharedFonts::callout()));
    // This comes on top of the stack's own spacing, so the divider stands further from its
    // neighbours than related lines do from each other.
    stack->addSpacing(zelMetrics::kTightSpacing);
    stack->addWidget(makeSettingsDivider());
    stack->addSpacing(zelMetrics::kTightSpacing);

    auto* toggle = new QCheckBox;
    toggle->setObjectName("showTriggerFeatureFlagsAllOffMenuItem");
    // The checkbox has no text, because its visible label is a separate widget, so assistive
    // technology needs the name given here.
    toggle->setAccessibleName(localizedText("Show All Off in menu bar dropdown"));
    connect(toggle, &QCheckBox::toggled, toggle, [&flags](bool on) { flags.setShowsAllOffInMenuBarMenu(on); });
    subscriptions_.add(flags.showsAllOffInMenuBarMenu().publisher().sink([toggle](bool on) {
        // Without the blocker, setChecked would emit toggled and the handler above would write the
        // value it was just told about.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }));
    stack->addWidget(makeLabelledSwitch(
        toggle, new QLabel(localizedText("Show All Off in menu bar dropdown")),
        makeCaption(localizedText("Adds the emergency trigger-feature shutoff to the three-dot menu. Keep this off "
                                  "unless a trigger source is disrupting normal computer use."),
                    sharedFonts::caption())));
    addRow(content);
}

TriggerSourcesListSection::TriggerSourcesListSection(TriggerFeatureFlagsManager& flags, QWidget* parent)
    : ZelSection(true, nullptr, nullptr, parent) {
    setObjectName("triggerSourcesList");
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(kInset, kInset, kInset, kInset);
    stack->setSpacing(0);
    // Pairs each feature with its switch for the sink after the loop, which keeps its own copy of
    // the list.
    std::vector<std::pair<TriggerFeature, QCheckBox*>> toggles;
    for (const TriggerFeature feature : kAllTriggerFeatures) {
        // Placed before each row but the first, so three sources get two dividers and none stands
        // at the top or bottom edge.
        if (feature != kAllTriggerFeatures.front()) stack->addWidget(makeSettingsDivider());
        auto* toggle = new QCheckBox;
        const std::string_view raw = rawValue(feature);
        // A string_view need not end in a null character, so the length is passed along; the title
        // and the summary below are converted the same way.
        toggle->setObjectName(QString::fromUtf8(raw.data(), static_cast<int>(raw.size())));
        const ViewBinding<bool> binding = flags.binding(feature);
        // Set before the handler is connected, so showing the stored state is not taken for a
        // change and written back.
        toggle->setChecked(binding.get());
        // Copies only the setter, because the binding itself is a local that ends with this pass
        // of the loop.
        connect(toggle, &QCheckBox::toggled, toggle, [set = binding.set](bool on) { set(on); });
        toggles.emplace_back(feature, toggle);

        auto* title = new QWidget;
        auto* titleLine = new QHBoxLayout(title);
        titleLine->setContentsMargins(0, 0, 0, 0);
        titleLine->setSpacing(zelMetrics::kRelatedSpacing);
        // The qualification is needed: the local widget named title hides the function of that
        // name.
        const std::string_view titleText = vell::title(feature);
        titleLine->addWidget(new QLabel(QString::fromUtf8(titleText.data(), static_cast<int>(titleText.size()))));
        if (const auto badge = triggerFeatureBadge(feature)) titleLine->addWidget(makeBadge(*badge));
        titleLine->addStretch();
        const std::string_view summaryText = summary(feature);
        QWidget* row = makeLabelledSwitch(
            toggle, title,
            makeCaption(QString::fromUtf8(summaryText.data(), static_cast<int>(summaryText.size())),
                        sharedFonts::caption()));
        // The space belongs to the row because the stack's spacing is 0, which lets the dividers
        // sit exactly halfway between rows.
        row->setContentsMargins(0, kInset, 0, kInset);
        stack->addWidget(row);
    }
    // The reported set is ignored and each switch asks the flags again, so one pass corrects the
    // whole list however many sources changed at once.
    subscriptions_.add(flags.enabledRawValuesChanges().sink([toggles, &flags](const std::set<std::string>&) {
        for (const auto& [feature, toggle] : toggles) {
            // Blocks one switch at a time, for just as long as its state is being set.
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(flags.isEnabled(feature));
        }
    }));
    addRow(content);
}

}  // namespace vell
