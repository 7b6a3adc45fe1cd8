#include "pdf/LineText.h"

#include <QList>
#include <algorithm>
#include <limits>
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
                DrawLayered();
                Add(cluster);
            } else {
                Flush();
                layered_.push_back(&cluster);
            }
        }
        DrawLayered();
        Flush();
    }

  private:
    std::u16string_view TextOf(const LineCluster& cluster) const {
        return std::u16string_view(
            reinterpret_cast<const char16_t*>(line_.Text().utf16()) + cluster.textStart,
            static_cast<size_t>(cluster.textLength));
    }

    PdfFont& Font(const LineGlyph& glyph) { return *fonts_[static_cast<size_t>(glyph.face)]; }

    // Whether the cluster's glyphs copy as its text: one glyph for the whole cluster, which copies
    // as it (or is made to). Readers of the PDF take a glyph drawn over another (a mark over its
    // letter) for text drawn twice and move it; and they order right-to-left text by where its
    // characters stand and then turn it round, so the characters of a glyph drawn for several
    // (lam and alef as one) come out reversed. Those clusters have their text in the text layer.
    bool CopiesAsWritten(const LineCluster& cluster) {
        const std::u16string_view text = TextOf(cluster);
        if (cluster.glyphCount == 0)
            return true;  // nothing drawn: format characters
        if (cluster.glyphCount > 1)
            return false;
        const bool oneCharacter =
            text.size() == 1 || (text.size() == 2 && QChar::isHighSurrogate(text[0]));
        if (cluster.rightToLeft && !oneCharacter)
            return false;
        // A mark on nothing (after a space, or at the line's start) sits over whatever is next.
        const QChar::Category category = QChar::category(static_cast<char32_t>(text[0]));
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            return false;
        const LineGlyph& glyph = line_.Glyphs()[cluster.firstGlyph];
        return Font(glyph).TakeText(glyph.glyph, text);
    }

    // The clusters put aside for the text layer: their glyphs copying as nothing, then their
    // text, invisible, each across the room its glyphs take.
    void DrawLayered() {
        if (layered_.empty())
            return;
        job_.BeginSilentGlyphs();
        for (const LineCluster* cluster : layered_)
            Add(*cluster);
        Flush();
        job_.EndSilentGlyphs();
        // A box for a character no face has, where the font's own box is blank: a frame as Qt
        // draws it, an em high, as wide as the layout made it.
        for (const LineCluster* cluster : layered_) {
            const LineGlyph* glyphs = line_.Glyphs().data() + cluster->firstGlyph;
            for (size_t g = 0; g < cluster->glyphCount; ++g) {
                if (glyphs[g].boxAdvance < 0 || !Font(glyphs[g]).BlankMissingGlyph())
                    continue;
                const double em = line_.Faces()[static_cast<size_t>(glyphs[g].face)].pixelSize();
                const QPointF at = origin_ + glyphs[g].position;
                const double inset = em / 60;
                job_.DrawFrame(QRectF(at.x() + inset, at.y() - em + inset,
                                      glyphs[g].boxAdvance - 2 * inset, em - 2 * inset),
                               em / 24);
            }
        }
        std::vector<PdfJob::LayerText> pieces;
        for (const LineCluster* cluster : layered_) {
            const LineGlyph* glyphs = line_.Glyphs().data() + cluster->firstGlyph;
            double left = 0;
            double right = 0;
            for (size_t g = 0; g < cluster->glyphCount; ++g) {
                const QRawFont& face = line_.Faces()[static_cast<size_t>(glyphs[g].face)];
                const double x = origin_.x() + glyphs[g].position.x();
                double advance = glyphs[g].boxAdvance;
                if (advance < 0) {
                    const QList<QPointF> own = face.advancesForGlyphIndexes({glyphs[g].glyph});
                    advance = own.isEmpty() ? 0 : own.front().x();
                }
                left = g == 0 ? x : std::min(left, x);
                right = g == 0 ? x + advance : std::max(right, x + advance);
            }
            // The layout may give a glyph less room than its advance (a mark from another face
            // set down with none): the room ends where another cluster's glyph starts.
            for (const LineGlyph& other : line_.Glyphs()) {
                const double x = origin_.x() + other.position.x();
                const bool own = &other >= glyphs && &other < glyphs + cluster->glyphCount;
                if (!own && x > left && x < right)
                    right = x;
            }
            // Each piece has room of its own, after the one before in reading order: readers
            // take two characters at one place for text drawn twice and drop one (two marks of
            // no width side by side, say).
            const double size = line_.Faces()[static_cast<size_t>(glyphs[0].face)].pixelSize();
            const double room = std::max(right - left, size / 4);
            if (cluster->rightToLeft != layerRightToLeft_) {
                // A run of the other direction: its pieces follow each other, not these.
                layerRightToLeft_ = cluster->rightToLeft;
                layerEnd_ = -std::numeric_limits<double>::infinity();
                layerStart_ = std::numeric_limits<double>::infinity();
            }
            if (!cluster->rightToLeft) {
                left = std::max(left, layerEnd_);
                layerEnd_ = left + room;
                layerStart_ = std::min(layerStart_, left);
            } else {
                left = std::min(left + room, layerStart_) - room;
                layerStart_ = left;
                layerEnd_ = std::max(layerEnd_, left + room);
            }
            pieces.push_back({TextOf(*cluster), left, left + room,
                              origin_.y() + glyphs[0].position.y(), size, cluster->rightToLeft});
        }
        job_.DrawTextLayer(pieces);
        layered_.clear();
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
    std::vector<const LineCluster*> layered_;  // waiting for the text layer, in reading order
    // Where the text layer's last pieces of the run end and begin, in twips: later ones start
    // after (left to right) or before (right to left) them.
    double layerEnd_ = -std::numeric_limits<double>::infinity();
    double layerStart_ = std::numeric_limits<double>::infinity();
    bool layerRightToLeft_ = false;
    int face_ = -1;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};
}  // namespace

void DrawShapedLine(PdfJob& job, const ShapedLine& line, QPointF origin, RequestedStyle style) {
    LineDrawing(job, line, origin, style).Draw();
}

}  // namespace impaginatore::host::pdf
