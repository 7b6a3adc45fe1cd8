#include "pdf/ShapedLine.h"

#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <algorithm>
#include <limits>
#include <utility>

#include "pdf/FaceNames.h"

namespace impaginatore::host::pdf {

namespace {
// Characters whose glyphs, in a left-to-right run, stand one for one in the text's order when
// the shaper gives one glyph a character and each is its face's own glyph for it: letters of the
// alphabetic and ideographic scripts, digits, punctuation and symbols. Not marks, format
// characters, right-to-left ones, nor those of the scripts whose shaping reorders or joins.
bool IsSimple(char32_t c) {
    if (c < 0x80)
        return c >= 0x20 && c != 0x7F;
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
            return false;
        default:
            break;
    }
    switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirNSM:
        case QChar::DirBN:
            return false;
        default:
            break;
    }
    switch (QChar::script(c)) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Armenian:
        case QChar::Script_Georgian:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
        case QChar::Script_Hangul:
            return true;
        default:
            return false;
    }
}

bool SameGlyph(const LineGlyph& a, int face, quint32 glyph, QPointF position) {
    return a.face == face && a.glyph == glyph && a.position == position;
}
}  // namespace

ShapedLine::ShapedLine(const QString& text, const QFont& font, QPaintDevice* device)
    : text_(text), font_(font, device), layout_(text, font, device) {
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
    // The layout places glyphs from the line's top; the printers place the baseline.
    baseline_ = line.ascent();

    // Most lines need no more than the whole line's glyphs; the others are taken word by word,
    // and a word that is not simple cluster by cluster, each piece asked of the layout apart.
    const qsizetype length = text_.size();
    if (OneGlyphEach(0, length, GlyphsOf(0, length)))
        return;
    glyphs_.clear();
    clusters_.clear();
    for (qsizetype start = 0; start < length;) {
        qsizetype end = start;
        while (end < length && text_[end] != u' ')
            ++end;
        while (end < length && text_[end] == u' ')
            ++end;
        if (!OneGlyphEach(start, end - start, GlyphsOf(start, end - start)))
            AddClusters(start, end - start);
        start = end;
    }
}

namespace {
// Where a run's glyphs begin on the line; a run without glyphs goes last.
qreal LeftmostOf(const QGlyphRun& run) {
    const QList<QPointF> positions = run.positions();
    qreal leftmost = std::numeric_limits<qreal>::infinity();
    for (const QPointF& position : positions)
        leftmost = std::min(leftmost, position.x());
    return leftmost;
}
}  // namespace

int ShapedLine::FaceIndex(const QRawFont& face) {
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i] == face)
            return static_cast<int>(i);
    }
    faces_.push_back(face);
    return static_cast<int>(faces_.size() - 1);
}

std::vector<ShapedLine::Placed> ShapedLine::GlyphsOf(qsizetype start, qsizetype length) {
    std::vector<Placed> placed;
    QList<QGlyphRun> runs =
        start == 0 && length == text_.size()
            ? layout_.glyphRuns()
            : layout_.glyphRuns(static_cast<int>(start), static_cast<int>(length));
    // Qt gathers a line's glyphs by face in a hash, whose order changes from one process to the
    // next: taken from the left instead, the faces (and so the PDF's font names and objects)
    // come in the same order in every run of the same job.
    std::stable_sort(runs.begin(), runs.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
        const qreal left = LeftmostOf(a);
        const qreal otherLeft = LeftmostOf(b);
        if (left != otherLeft)
            return left < otherLeft;
        // Two faces whose glyphs begin at one place (a mark over a letter of another face).
        const QRawFont face = a.rawFont();
        const QRawFont other = b.rawFont();
        return std::pair(face.familyName(), face.styleName()) <
               std::pair(other.familyName(), other.styleName());
    });
    for (const QGlyphRun& run : runs) {
        const QRawFont face = run.rawFont();
        int index = -1;
        const bool box = IsMissingGlyphBox(face);
        if (box) {
            // The font's own face at the layout's size draws its box instead.
            if (primaryFace_ < 0) {
                const QRawFont primary = QRawFont::fromFont(font_);
                primaryFace_ = FaceIndex(primary.isValid() ? primary : face);
            }
            index = primaryFace_;
        } else {
            index = FaceIndex(face);
        }
        const bool rightToLeft = run.flags().testFlag(QGlyphRun::RightToLeft);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // A box's room is what the layout gave it, up to the next glyph of its run (the box's
        // own advance is an em even where the layout set it down with none, a mark on nothing).
        const QList<QPointF> advances =
            box ? face.advancesForGlyphIndexes(glyphs) : QList<QPointF>();
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
            qreal room = g < advances.size() ? advances[g].x() : -1;
            if (box && g + 1 < positions.size())
                room = std::clamp(positions[g + 1].x() - positions[g].x(), qreal(0), room);
            placed.push_back({index, box ? 0u : glyphs[g], positions[g] - QPointF(0, baseline_),
                              rightToLeft, room});
        }
    }
    return placed;
}

bool ShapedLine::OneGlyphEach(qsizetype start, qsizetype length, std::vector<Placed> glyphs) {
    const QList<uint> codes = QStringView(text_).mid(start, length).toUcs4();
    if (static_cast<size_t>(codes.size()) != glyphs.size())
        return false;
    for (const Placed& glyph : glyphs) {
        if (glyph.rightToLeft)
            return false;
    }
    for (uint c : codes) {
        if (!IsSimple(c))
            return false;
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Placed& a, const Placed& b) {
        return a.position.x() < b.position.x();
    });
    // Each glyph must be its face's own for its character: a shaper's alternate or a
    // decomposed accent beside a ligature would otherwise pass for it.
    std::vector<std::vector<quint32>> own(faces_.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        std::vector<quint32>& mapped = own[static_cast<size_t>(glyphs[i].face)];
        if (mapped.empty()) {
            mapped.resize(codes.size());
            int count = static_cast<int>(codes.size());
            const QRawFont& face = faces_[static_cast<size_t>(glyphs[i].face)];
            if (!face.glyphIndexesForChars(text_.constData() + start, static_cast<int>(length),
                                           mapped.data(), &count) ||
                count != codes.size())
                return false;
        }
        if (mapped[i] != glyphs[i].glyph)
            return false;
    }
    qsizetype at = start;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const qsizetype units = codes[static_cast<qsizetype>(i)] > 0xFFFF ? 2 : 1;
        AddCluster(at, units, {glyphs[i]});
        at += units;
    }
    return true;
}

void ShapedLine::AddClusters(qsizetype start, qsizetype length) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text_);
    graphemes.setPosition(static_cast<int>(start));
    const qsizetype end = start + length;
    for (qsizetype first = start; first < end;) {
        qsizetype next = graphemes.toNextBoundary();
        if (next <= first || next > end)
            next = end;
        std::vector<Placed> glyphs = GlyphsOf(first, next - first);
        // Glyphs that only format characters of the cluster give are not drawn.
        bool formats = false;
        for (qsizetype i = first; i < next && !formats; ++i)
            formats = text_[i].category() == QChar::Other_Format;
        if (formats) {
            std::vector<Placed> visible;
            for (qsizetype i = first; i < next; ++i) {
                if (text_[i].category() == QChar::Other_Format || text_[i].isLowSurrogate())
                    continue;
                const qsizetype units = text_[i].isHighSurrogate() ? 2 : 1;
                for (const Placed& glyph : GlyphsOf(i, units)) {
                    const bool known =
                        std::any_of(visible.begin(), visible.end(), [&](const Placed& v) {
                            return v.face == glyph.face && v.glyph == glyph.glyph &&
                                   v.position == glyph.position;
                        });
                    if (!known)
                        visible.push_back(glyph);
                }
            }
            glyphs = std::move(visible);
        }
        AddCluster(first, next - first, std::move(glyphs));
        first = next;
    }
}

void ShapedLine::AddCluster(qsizetype start, qsizetype length, std::vector<Placed> glyphs) {
    // A glyph that the cluster before has too (a ligature) makes the two one cluster.
    if (!clusters_.empty()) {
        LineCluster& last = clusters_.back();
        const auto inLast = [&](const Placed& glyph) {
            for (size_t g = last.firstGlyph; g < last.firstGlyph + last.glyphCount; ++g) {
                if (SameGlyph(glyphs_[g], glyph.face, glyph.glyph, glyph.position))
                    return true;
            }
            return false;
        };
        if (std::any_of(glyphs.begin(), glyphs.end(), inLast)) {
            last.textLength = start + length - last.textStart;
            for (const Placed& glyph : glyphs) {
                if (!inLast(glyph)) {
                    glyphs_.push_back({glyph.face, glyph.glyph, glyph.position, glyph.boxAdvance});
                    ++last.glyphCount;
                }
            }
            std::stable_sort(glyphs_.begin() + static_cast<ptrdiff_t>(last.firstGlyph),
                             glyphs_.end(), [](const LineGlyph& a, const LineGlyph& b) {
                                 return a.position.x() < b.position.x();
                             });
            return;
        }
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Placed& a, const Placed& b) {
        return a.position.x() < b.position.x();
    });
    const bool rightToLeft =
        std::any_of(glyphs.begin(), glyphs.end(), [](const Placed& g) { return g.rightToLeft; });
    clusters_.push_back({start, length, glyphs_.size(), glyphs.size(), rightToLeft});
    for (const Placed& glyph : glyphs)
        glyphs_.push_back({glyph.face, glyph.glyph, glyph.position, glyph.boxAdvance});
}

}  // namespace impaginatore::host::pdf
