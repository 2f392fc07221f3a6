#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <optional>
#include <string_view>

class QPushButton;

namespace vell {

class TriggerFeatureFlagsManager;

// The tag beside a trigger source's title: "Untested", "Experimental", or none.
std::optional<std::string_view> triggerFeatureBadge(TriggerFeature feature);

// The Developer pane's first section: "Trigger Sources" with "All Off" ("triggerSourcesAllOff"), enabled while a
// source is on, the explanation, and the switch "Show All Off in menu bar dropdown"
// ("showTriggerFeatureFlagsAllOffMenuItem") with its caption. The explanations show whatever the descriptions
// setting. The flags must outlive it. Main thread only.
class TriggerSourcesHeaderSection final : public ZelSection {
public:
    explicit TriggerSourcesHeaderSection(TriggerFeatureFlagsManager& flags, QWidget* parent = nullptr);

private:
    SubscriptionSet subscriptions_;
};

// The second section: one switch a trigger source, in their order, named by its raw value, with its title, its
// badge and its summary, each showing and writing whether the source is on. The flags must outlive it. Main
// thread only.
class TriggerSourcesListSection final : public ZelSection {
public:
    explicit TriggerSourcesListSection(TriggerFeatureFlagsManager& flags, QWidget* parent = nullptr);

private:
    SubscriptionSet subscriptions_;
};

}  // namespace vell
