/*
 * Guards both reciprocals against division by zero, so off survives the way there and back.
 */
#include "Vell/UI/Settings/IconRefreshRate.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/UI/Kit/LocalizedText.h"

#include <cstdint>

namespace vell::IconRefreshRate {

double rate(double interval) { return interval > 0 ? 1 / interval : 0; }

double interval(double rate) { return rate > 0 ? 1 / rate : 0; }

QString label(double rate) {
    if (rate <= 0) return localizedText("Off");
    // Cuts the fraction off, so 29.97 shows as 29; the 64-bit type matches %lld.
    const auto frames = static_cast<std::int64_t>(rate);
    return QString::fromStdString(formatLocalized(localizedText("%lld fps").toStdString(), frames));
}

}  // namespace vell::IconRefreshRate
