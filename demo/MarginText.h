#pragma once

// The number in a margin text box.

#include <QLocale>
#include <QString>
#include <optional>

namespace impaginatore::demo {

// The text of a margin box as the 32-bit margin the engine takes: read as a double in the user's
// regional settings (so "2,5" in Italy), or, failing that, with a dot as the decimal separator,
// then rounded to the nearest float. Surrounding blanks are ignored. Nothing (no value) when the
// text is empty, is not a number, or does not fit a float (inf and nan included).
std::optional<float> MarginFromText(const QString& text, const QLocale& locale = QLocale());

}  // namespace impaginatore::demo
