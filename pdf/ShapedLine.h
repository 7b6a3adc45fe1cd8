#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <vector>

namespace impaginatore::host::pdf {

// One glyph of a shaped line.
struct LineGlyph {
    int face;          // in ShapedLine::Faces()
    quint32 glyph;     // 0: the face's box for a character no face has
    QPointF position;  // of its origin, in device pixels from the start of the baseline
    // For a box that stands for a character no face has, the box's advance in the layout (the
    // font's glyph 0 may be narrower); -1 for others, whose face gives theirs.
    qreal boxAdvance = -1;
};

// A piece of the line's text with the glyphs that draw it: a grapheme cluster, or several when
// glyphs draw them together (a ligature draws two or more).
struct LineCluster {
    qsizetype textStart;  // in UTF-16 units of ShapedLine::Text()
    qsizetype textLength;
    size_t
        firstGlyph;  // its glyphs are Glyphs()[firstGlyph, firstGlyph + glyphCount), left to right
    size_t glyphCount;
    bool rightToLeft;  // in a run of right-to-left text
};

// One line of text shaped by Qt as QPainter::drawText shapes it on the device, with its fallback
// faces, as clusters of text and glyphs in the text's order.
//
// Qt stands in for characters that no installed face has with a face of boxes that has no font
// behind it; their glyphs are given here as glyph 0, the box, of the font's own face. Format
// characters (a soft hyphen within a line, zero-width spaces and joiners, direction marks) have
// no glyphs, as drawText draws none for them.
class ShapedLine {
  public:
    ShapedLine(const QString& text, const QFont& font, QPaintDevice* device);

    const QString& Text() const { return text_; }
    const std::vector<QRawFont>& Faces() const { return faces_; }
    const std::vector<LineGlyph>& Glyphs() const { return glyphs_; }
    const std::vector<LineCluster>& Clusters() const { return clusters_; }
    // The line's advance, which underline and strike-out span.
    qreal Width() const { return width_; }

  private:
    struct Placed {
        int face;
        quint32 glyph;
        QPointF position;
        bool rightToLeft;
        qreal boxAdvance;
    };
    std::vector<Placed> GlyphsOf(qsizetype start, qsizetype length);
    int FaceIndex(const QRawFont& face);
    bool OneGlyphEach(qsizetype start, qsizetype length, std::vector<Placed> glyphs);
    void AddClusters(qsizetype start, qsizetype length);
    void AddCluster(qsizetype start, qsizetype length, std::vector<Placed> glyphs);

    QString text_;
    QFont font_;  // at the device's resolution
    QTextLayout layout_;
    qreal width_ = 0;
    qreal baseline_ = 0;  // below the line's top, in the layout's own positions
    std::vector<QRawFont> faces_;
    int primaryFace_ = -1;  // the font's own face, once a box needed it
    std::vector<LineGlyph> glyphs_;
    std::vector<LineCluster> clusters_;
};

}  // namespace impaginatore::host::pdf
