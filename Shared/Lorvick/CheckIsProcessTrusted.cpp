/*
 * Asks the bound platform whether the process is trusted, passing `prompt` as the single entry of
 * the options dictionary.
 */
#include "Shared/Lorvick/CheckIsProcessTrusted.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

namespace vell::lorvick {

bool checkIsProcessTrusted(bool prompt) {
    const AXObject::Dictionary options{{std::string(kAXTrustedCheckOptionPrompt), prompt}};
    return PlatformBinding::platform().accessibility().isProcessTrustedWithOptions(options);
}

}  // namespace vell::lorvick
