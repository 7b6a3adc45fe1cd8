/*
 * Parses a margin in two attempts, the second only when the first fails.
 */
#include "demo/MarginText.h"

#include <cmath>

namespace impaginatore::demo {

std::optional<float> MarginFromText(const QString& text, const QLocale& locale) {
    bool ok = false;
    // In Italian settings "1.500" succeeds here as 1500, its dot grouping thousands.
    double value = locale.toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    const auto margin = static_cast<float>(value);
    if (!std::isfinite(margin))
        return std::nullopt;
    return margin;
}

}  // namespace impaginatore::demo
