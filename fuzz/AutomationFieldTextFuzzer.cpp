// The Automation pane's two fields as the person types into them: any bytes as a hook's time-out read as seconds,
// stored only within 1 to 300, and as a bundle identifier either accepted as a well-formed one or refused with
// one of the three messages.
#include "Vell/UI/Settings/AutomationSettingsPane.h"
#include "Vell/UI/Settings/HookRow.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::textOf(data, size));
    if (const auto seconds = HookRow::parseTimeout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))) {
        fuzz::require(std::isfinite(*seconds), "a time-out read is a number");
        const auto stored = HookRow::withTimeout(HookScript{"/x", 5, true}, *seconds);
        fuzz::require(stored->timeoutSeconds >= 1 && stored->timeoutSeconds <= 300, "the stored time-out is bounded");
    }
    const std::vector<AutomationSettings::WhitelistedApp> listed = {{"com.example.app", std::nullopt, nullptr}};
    const auto error = AutomationSettingsPane::addError(text, listed);
    fuzz::require(error.has_value() != AutomationSettings::isValidBundleIdentifier(text) ||
                      (error && error->ends_with("' is already in the whitelist.")),
                  "only a well-formed identifier that is not listed is accepted");
    return 0;
}
