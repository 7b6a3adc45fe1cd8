#include "host/pdf/ShapedLine.h"

#include <QTextBoundaryFinder>
#include <QTextLine>
#include <iterator>
#include <vector>

namespace impaginatore::host::pdf {

ShapedLine::ShapedLine(const QString& text, const QFont& font, QPaintDevice* device)
    : text_(text), layout_(text, font, device) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout_.endLayout();
    if (!line.isValid())
        return;
    width_ = line.horizontalAdvance();
    runs_ = layout_.glyphRuns();
    // The layout places glyphs from the line's top; the printers place the baseline.
    baseline_ = line.ascent();
    for (QGlyphRun& run : runs_) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position.ry() -= baseline_;
        run.setPositions(positions);
    }
    DropInvisibleGlyphs();
}

void ShapedLine::DropInvisibleGlyphs() {
    // Format characters (a soft hyphen within a line, zero-width spaces and joiners, direction
    // marks) get glyphs from the shaper that drawText does not draw: drawn, they would copy as
    // stray characters.
    for (qsizetype i = 0; i < text_.size(); ++i) {
        if (text_[i].category() != QChar::Other_Format)
            continue;
        for (const QGlyphRun& hidden : layout_.glyphRuns(static_cast<int>(i), 1)) {
            const QList<quint32> hiddenGlyphs = hidden.glyphIndexes();
            const QList<QPointF> hiddenPositions = hidden.positions();
            for (QGlyphRun& run : runs_) {
                // Each call makes its own QRawFont objects: the faces are compared by name.
                const QRawFont face = run.rawFont();
                const QRawFont hiddenFace = hidden.rawFont();
                if (face.familyName() != hiddenFace.familyName() ||
                    face.styleName() != hiddenFace.styleName() ||
                    face.pixelSize() != hiddenFace.pixelSize())
                    continue;
                QList<quint32> glyphs = run.glyphIndexes();
                QList<QPointF> positions = run.positions();
                for (qsizetype h = 0; h < hiddenGlyphs.size(); ++h) {
                    const QPointF at = hiddenPositions[h] - QPointF(0, baseline_);
                    for (qsizetype g = 0; g < glyphs.size(); ++g) {
                        if (glyphs[g] == hiddenGlyphs[h] && positions[g] == at) {
                            glyphs.removeAt(g);
                            positions.removeAt(g);
                            break;
                        }
                    }
                }
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
            }
        }
    }
}

namespace {
using ClusterVisit = std::function<void(const QRawFont&, quint32, QPointF, std::u16string_view)>;

// The glyphs of one cluster with the text each copies as: one glyph per UTF-16 unit when the
// counts match; else (a letter and its accent drawn as one accented letter, say) each glyph that
// is the face's own glyph for a character of the cluster, composed or not, copies as that
// character, and when none is, the first glyph copies as the whole cluster.
void VisitCluster(const QList<QGlyphRun>& runs, std::u16string_view cluster,
                  const ClusterVisit& visit) {
    qsizetype count = 0;
    for (const QGlyphRun& run : runs)
        count += run.glyphIndexes().size();
    if (count == static_cast<qsizetype>(cluster.size())) {
        size_t at = 0;
        for (const QGlyphRun& run : runs) {
            const QRawFont face = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                visit(face, glyphs[g], positions[g], cluster.substr(at++, 1));
        }
        return;
    }
    const QString original = QString::fromUtf16(cluster.data(), qsizetype(cluster.size()));
    const QString composed = original.normalized(QString::NormalizationForm_C);
    bool matched = false;
    for (const QGlyphRun& run : runs) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            for (const QString& form : {composed, original}) {
                const QList<uint> codes = form.toUcs4();
                const QList<quint32> own = face.glyphIndexesForString(form);
                qsizetype found = -1;
                for (qsizetype i = 0; i < own.size() && i < codes.size() && found < 0; ++i)
                    found = own[i] == glyphs[g] ? i : -1;
                if (found >= 0) {
                    const QString character =
                        QString::fromUcs4(reinterpret_cast<const char32_t*>(&codes[found]), 1);
                    visit(face, glyphs[g], positions[g],
                          std::u16string_view(reinterpret_cast<const char16_t*>(character.utf16()),
                                              size_t(character.size())));
                    matched = true;
                    break;
                }
            }
        }
    }
    if (!matched && !runs.isEmpty() && !runs.front().glyphIndexes().isEmpty()) {
        const std::u16string_view whole(reinterpret_cast<const char16_t*>(composed.utf16()),
                                        size_t(composed.size()));
        visit(runs.front().rawFont(), runs.front().glyphIndexes().front(),
              runs.front().positions().front(), whole);
    }
}
}  // namespace

void ShapedLine::ForEachGlyphText(
    const std::function<void(const QRawFont&, quint32, std::u16string_view)>& visit) {
    // A glyph that several clusters share (a ligature) is found again, at the same place, in
    // the next cluster's glyphs: its text grows by that cluster instead.
    struct Pending {
        QRawFont face;
        quint32 glyph;
        QPointF position;
        std::u16string text;
    };
    std::vector<Pending> previous;
    std::vector<Pending> done;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text_);
    qsizetype start = 0;
    while (start < text_.size()) {
        qsizetype end = clusters.toNextBoundary();
        if (end <= start)
            end = text_.size();
        const std::u16string_view cluster(reinterpret_cast<const char16_t*>(text_.utf16()) + start,
                                          static_cast<size_t>(end - start));
        const QList<QGlyphRun> runs =
            layout_.glyphRuns(static_cast<int>(start), static_cast<int>(end - start));
        std::vector<Pending> current;
        bool shared = false;
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                for (Pending& before : previous) {
                    if (before.glyph == glyphs[g] && before.position == positions[g]) {
                        before.text += cluster;
                        shared = true;
                    }
                }
            }
        }
        if (!shared) {
            std::move(previous.begin(), previous.end(), std::back_inserter(done));
            previous.clear();
            VisitCluster(
                runs, cluster,
                [&](const QRawFont& face, quint32 glyph, QPointF at, std::u16string_view text) {
                    previous.push_back({face, glyph, at, std::u16string(text)});
                });
        }
        start = end;
    }
    std::move(previous.begin(), previous.end(), std::back_inserter(done));
    for (const Pending& glyph : done)
        visit(glyph.face, glyph.glyph, glyph.text);
}

}  // namespace impaginatore::host::pdf
