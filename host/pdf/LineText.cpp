#include "host/pdf/LineText.h"

#include <QList>
#include <algorithm>
#include <string_view>
#include <vector>

namespace impaginatore::host::pdf {

namespace {
class LineDrawing {
  public:
    LineDrawing(PdfJob& job, const ShapedLine& line, QPointF origin, RequestedStyle style)
        : job_(job), line_(line), origin_(origin), style_(style) {
        for (const QRawFont& face : line.Faces())
            fonts_.push_back(&job.FontOf(face));
    }

    void Draw() {
        for (const LineCluster& cluster : line_.Clusters()) {
            if (CopiesAsWritten(cluster)) {
                Add(cluster);
                continue;
            }
            Flush();
            job_.BeginSilentGlyphs();
            Add(cluster);
            Flush();
            job_.EndSilentGlyphs();
            DrawTextOf(cluster);
        }
        Flush();
    }

  private:
    std::u16string_view TextOf(const LineCluster& cluster) const {
        return std::u16string_view(
            reinterpret_cast<const char16_t*>(line_.Text().utf16()) + cluster.textStart,
            static_cast<size_t>(cluster.textLength));
    }

    PdfFont& Font(const LineGlyph& glyph) { return *fonts_[static_cast<size_t>(glyph.face)]; }

    // Whether the cluster's glyphs copy as its text, giving glyphs that copy as nothing yet the
    // text they stand for: one glyph for the whole cluster, or one for each character in order
    // when each is its face's own glyph for that character.
    bool CopiesAsWritten(const LineCluster& cluster) {
        const std::u16string_view text = TextOf(cluster);
        if (cluster.glyphCount == 0)
            return true;  // nothing drawn: format characters
        const LineGlyph* glyphs = line_.Glyphs().data() + cluster.firstGlyph;
        // Readers order right-to-left text by where its characters stand, and keep a mark drawn
        // over its letter after the letter, then turn the whole round: a cluster of several
        // characters (a pointed letter, lam and alef drawn as one glyph) needs its characters
        // side by side in the text layer.
        const bool oneCharacter =
            text.size() == 1 || (text.size() == 2 && QChar::isHighSurrogate(text[0]));
        if (cluster.rightToLeft && !oneCharacter)
            return false;
        if (cluster.glyphCount == 1)
            return Font(glyphs[0]).TakeText(glyphs[0].glyph, text);
        const QString characters =
            QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        const QList<uint> codes = characters.toUcs4();
        bool inOrder = static_cast<size_t>(codes.size()) == cluster.glyphCount;
        bool copies = true;
        for (size_t g = 0; g < cluster.glyphCount; ++g) {
            const QRawFont& face = line_.Faces()[static_cast<size_t>(glyphs[g].face)];
            const qsizetype match = face.glyphIndexesForString(characters).indexOf(glyphs[g].glyph);
            if (match < 0 || match >= codes.size() || glyphs[g].glyph == 0) {
                copies = false;
                continue;
            }
            inOrder = inOrder && match == static_cast<qsizetype>(g);
            const QString character =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(&codes[match]), 1);
            copies = Font(glyphs[g]).TakeText(
                         glyphs[g].glyph,
                         std::u16string_view(reinterpret_cast<const char16_t*>(character.utf16()),
                                             static_cast<size_t>(character.size()))) &&
                     copies;
        }
        return inOrder && copies;
    }

    // The cluster's text, invisible, across the room its glyphs take.
    void DrawTextOf(const LineCluster& cluster) {
        const LineGlyph* glyphs = line_.Glyphs().data() + cluster.firstGlyph;
        double left = 0;
        double right = 0;
        for (size_t g = 0; g < cluster.glyphCount; ++g) {
            const QRawFont& face = line_.Faces()[static_cast<size_t>(glyphs[g].face)];
            const double x = origin_.x() + glyphs[g].position.x();
            double advance = glyphs[g].boxAdvance;
            if (advance < 0) {
                const QList<QPointF> own = face.advancesForGlyphIndexes({glyphs[g].glyph});
                advance = own.isEmpty() ? 0 : own.front().x();
            }
            const double end = x + advance;
            left = g == 0 ? x : std::min(left, x);
            right = g == 0 ? end : std::max(right, end);
        }
        const QRawFont& face = line_.Faces()[static_cast<size_t>(glyphs[0].face)];
        job_.DrawTextLayer(TextOf(cluster), left, right, origin_.y() + glyphs[0].position.y(),
                           face.pixelSize(), cluster.rightToLeft);
    }

    // Adds a cluster's glyphs, left to right, to what is drawn next; a change of face draws
    // what came before.
    void Add(const LineCluster& cluster) {
        const LineGlyph* glyphs = line_.Glyphs().data() + cluster.firstGlyph;
        for (size_t g = 0; g < cluster.glyphCount; ++g) {
            if (glyphs[g].face != face_)
                Flush();
            face_ = glyphs[g].face;
            glyphs_.push_back(glyphs[g].glyph);
            positions_.push_back(glyphs[g].position);
        }
    }

    // Draws the glyphs added since the last time, all of one face.
    void Flush() {
        if (glyphs_.isEmpty())
            return;
        const auto index = static_cast<size_t>(face_);
        PdfFont& font = *fonts_[index];
        const Synthesis synthesis{style_.bold && !font.FaceIsBold(),
                                  style_.italic && !font.FaceIsItalic()};
        // Every glyph where Qt places it: words here end at glyphs that copy as nothing or at
        // changes of face as well as at spaces.
        job_.DrawGlyphs(font, line_.Faces()[index], glyphs_.constData(), positions_.constData(),
                        glyphs_.size(), origin_, synthesis, /*exact=*/true);
        glyphs_.clear();
        positions_.clear();
    }

    PdfJob& job_;
    const ShapedLine& line_;
    QPointF origin_;
    RequestedStyle style_;
    std::vector<PdfFont*> fonts_;
    int face_ = -1;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};
}  // namespace

void DrawShapedLine(PdfJob& job, const ShapedLine& line, QPointF origin, RequestedStyle style) {
    LineDrawing(job, line, origin, style).Draw();
}

}  // namespace impaginatore::host::pdf
