#include "demo/FontObject.h"

#include <algorithm>

namespace impaginatore::demo {

QFont QFontFromStdFont(const StdFont& font) {
    QFont qfont(QString::fromStdString(font.Name()));
    if (font.Size() > 0)
        qfont.setPointSizeF(font.Size());
    // Qt's weights run 1 to 1000 like the font object's 100 to 900.
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.Weight(), 1, 1000)));
    qfont.setItalic(font.Italic());
    qfont.setUnderline(font.Underline());
    qfont.setStrikeOut(font.Strikethrough());
    return qfont;
}

}  // namespace impaginatore::demo
