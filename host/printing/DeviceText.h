#pragma once

#include <QString>
#include <string_view>

namespace impaginatore::host {

// The text a printer measures and draws for `text`: the same string for TextWidth and Print, so
// that what TextWidth reports is exactly what Print covers.
//
// The surfaces cut a text at its tabs first and move each tab to its stop (TwipMetrics::Pieces);
// here a tab is one more control character. Each control character (tab, a lone CR or LF, the other
// C0 and C1 codes) and each line or paragraph separator becomes one space: a surface prints one
// line per Print, and Qt would otherwise measure some of these as nothing and cut the measurement
// at others (U+009C ends a measured string in Qt). A value that is not a Unicode scalar (a
// surrogate, above U+10FFFF) becomes U+FFFD. Characters that the font lacks are left alone: Qt
// measures and draws them with the same fallback font.
QString DeviceText(std::u32string_view text);

}  // namespace impaginatore::host
