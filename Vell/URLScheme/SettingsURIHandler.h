#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Vocabulary/ExternalSettingsChange.h"

#include <functional>

namespace vell::SettingsURIHandler {

// Calls `handle`, on the main run loop, with each settings change the URL scheme announces on `center`
// ("com.dravik.Vell.settingsDidChangeViaURI"); an announcement without a key is dropped. Ends when the
// subscription goes.
Subscription observeExternalChanges(NotificationCenter& center, std::function<void(const ExternalSettingsChange&)> handle);

}  // namespace vell::SettingsURIHandler
