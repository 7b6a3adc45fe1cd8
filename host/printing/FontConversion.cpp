#include "host/printing/FontConversion.h"

#include <algorithm>
#include <cmath>

namespace impaginatore::host {

std::shared_ptr<StdFont> NewDefaultStdFont() {
    return std::make_shared<StdFont>(kDefaultFontName, kDefaultFontPoints);
}

QFont ToQFont(const StdFont& font) {
    QFont qfont(font.Name().empty() ? QString::fromUtf8(kDefaultFontName)
                                    : QString::fromStdString(font.Name()));
    const double size = font.Size();
    qfont.setPointSizeF(std::isfinite(size) && size > 0 ? size : kDefaultFontPoints);
    // StdFont weights run from 1 to 1000 like Qt's; 0 means "no preference".
    const int weight =
        font.Weight() <= 0 ? StdFont::kNormalWeight : std::min<int>(font.Weight(), 1000);
    qfont.setWeight(static_cast<QFont::Weight>(weight));
    qfont.setItalic(font.Italic());
    qfont.setUnderline(font.Underline());
    qfont.setStrikeOut(font.Strikethrough());
    // Vertical hinting only, whatever fontconfig's hint style: Qt then measures with the face's
    // own advances, in 1/64 pixel. Under full or medium hinting it rounds each advance and
    // kerning to whole device pixels: widths, line breaks and glyph positions would follow the
    // machine's settings, and where the rounding is not pairwise (Liberation Sans) the cached
    // advances would give way to Qt for every text, which makes a long paragraph take minutes.
    qfont.setHintingPreference(QFont::PreferVerticalHinting);
    return qfont;
}

}  // namespace impaginatore::host
