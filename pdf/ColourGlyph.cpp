#include "pdf/ColourGlyph.h"

#include <QGlyphRun>
#include <QPainter>

namespace impaginatore::host::pdf {

GlyphPicture PictureOfGlyph(const QRawFont& face, quint32 glyph) {
    constexpr int em = kGlyphPicturePixelsPerEm;
    QRawFont scaled = face;
    scaled.setPixelSize(em);
    // A canvas of three ems each way with the origin an em from the left and two from the top
    // holds any glyph of sane metrics; the picture is what it inks.
    const QPointF origin(em, 2 * em);
    QImage canvas(3 * em, 3 * em, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QGlyphRun run;
    run.setRawFont(scaled);
    run.setGlyphIndexes({glyph});
    run.setPositions({origin});
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    int left = canvas.width();
    int top = canvas.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    GlyphPicture picture;
    if (right < 0)
        return picture;
    const QRect inked(left, top, right - left + 1, bottom - top + 1);
    picture.image = canvas.copy(inked).convertToFormat(QImage::Format_ARGB32);
    picture.box = QRectF((inked.left() - origin.x()) / em, (inked.top() - origin.y()) / em,
                         double(inked.width()) / em, double(inked.height()) / em);
    return picture;
}

}  // namespace impaginatore::host::pdf
