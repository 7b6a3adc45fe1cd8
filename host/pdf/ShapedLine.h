#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <string_view>

namespace impaginatore::host::pdf {

// One line of text shaped by Qt as QPainter::drawText shapes it on the device: its glyph runs,
// each in its own face (fallback faces included), with positions in device pixels relative to
// the start of the baseline.
class ShapedLine {
  public:
    ShapedLine(const QString& text, const QFont& font, QPaintDevice* device);

    const QList<QGlyphRun>& Runs() const { return runs_; }
    // The line's advance, which underline and strike-out span.
    qreal Width() const { return width_; }

    // Calls `visit(face, glyph, text)` for the glyphs of each character cluster with the text
    // they draw: one glyph per UTF-16 unit when the counts match, a glyph shared by clusters (a
    // ligature) with all of them, and composed glyphs as their composed character. For the
    // copied text of the PDF, so only asked for when a glyph lacks one.
    void ForEachGlyphText(
        const std::function<void(const QRawFont&, quint32, std::u16string_view)>& visit);

  private:
    void DropInvisibleGlyphs();

    QString text_;
    QTextLayout layout_;
    QList<QGlyphRun> runs_;
    qreal width_ = 0;
    qreal baseline_ = 0;  // below the line's top, in the layout's own positions
};

}  // namespace impaginatore::host::pdf
