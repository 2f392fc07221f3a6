#include "Shared/Lorvick/CheckIsProcessTrusted.h"

#include "Shared/Lorvick/LorvickPlatform.h"

namespace vell::lorvick {

bool checkIsProcessTrusted(bool prompt) {
    const AXObject::Dictionary options{{std::string(kAXTrustedCheckOptionPrompt), prompt}};
    return platformAccessibility().isProcessTrustedWithOptions(options);
}

}  // namespace vell::lorvick
