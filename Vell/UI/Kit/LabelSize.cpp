/*
 * Measures one line of UTF-8 text in the tooltip font, rounding up so that no fraction is cut:
 * 41.2 becomes 42.
 */
#include "Vell/UI/Kit/LabelSize.h"

#include <QFontMetricsF>
#include <QString>
#include <QToolTip>

#include <cmath>

namespace vell {

Size intrinsicLabelSize(std::string_view text) {
    const QFontMetricsF metrics(QToolTip::font());
    const QString label = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {std::ceil(metrics.horizontalAdvance(label)), std::ceil(metrics.height())};
}

}  // namespace vell
