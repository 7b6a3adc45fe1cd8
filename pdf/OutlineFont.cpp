#include "pdf/OutlineFont.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/FontTables.h"

namespace impaginatore::host::pdf {

namespace {
constexpr uint8_t kOnCurve = 0x01;
// Each cubic curve becomes as few quadratic ones as keep within this distance of it, in font
// units (2048 to the em): a quadratic curve that Qt gives as a cubic one becomes itself again.
constexpr double kCurveTolerance = 1.0;
constexpr int kMostQuadraticsPerCubic = 8;

struct Point {
    double x;
    double y;
    bool onCurve;
};

QPointF Cubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
              double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

// The contours of a glyph's outline, y growing upwards, in font units.
std::vector<std::vector<Point>> ContoursOf(const QPainterPath& path) {
    std::vector<std::vector<Point>> contours;
    QPointF last;
    for (int e = 0; e < path.elementCount(); ++e) {
        const QPainterPath::Element element = path.elementAt(e);
        const QPointF at(element.x, -element.y);
        if (element.isMoveTo()) {
            contours.emplace_back();
            contours.back().push_back({at.x(), at.y(), true});
        } else if (contours.empty()) {
            continue;
        } else if (element.isLineTo()) {
            contours.back().push_back({at.x(), at.y(), true});
        } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
            const QPointF c2(path.elementAt(e + 1).x, -path.elementAt(e + 1).y);
            const QPointF end(path.elementAt(e + 2).x, -path.elementAt(e + 2).y);
            // Each piece of the cubic as the quadratic through its ends whose control point
            // best matches the piece's two control points. One quadratic lies within
            // sqrt(3)/36 |p3 - 3 c2 + 3 c1 - p0| of the cubic; n pieces within 1/n^3 of that.
            const QPointF third = end - 3 * c2 + 3 * at - last;
            const double error = std::sqrt(3.0) / 36 * std::hypot(third.x(), third.y());
            const int pieces = std::clamp(
                static_cast<int>(std::ceil(std::cbrt(error / kCurveTolerance))), 1,
                kMostQuadraticsPerCubic);
            for (int piece = 0; piece < pieces; ++piece) {
                const double t0 = double(piece) / pieces;
                const double t1 = double(piece + 1) / pieces;
                const QPointF p0 = Cubic(last, at, c2, end, t0);
                const QPointF p3 = Cubic(last, at, c2, end, t1);
                // The piece's own control points, from the curve's derivative at its ends.
                const double h = (t1 - t0) / 3;
                const auto derivative = [&](double t) {
                    const double u = 1 - t;
                    return 3 * u * u * (at - last) + 6 * u * t * (c2 - at) + 3 * t * t * (end - c2);
                };
                const QPointF q1 = p0 + h * derivative(t0);
                const QPointF q2 = p3 - h * derivative(t1);
                const QPointF control = (3 * (q1 + q2) - p0 - p3) / 4;
                contours.back().push_back({control.x(), control.y(), false});
                contours.back().push_back({p3.x(), p3.y(), true});
            }
            e += 2;
            last = end;
            continue;
        }
        last = at;
    }
    for (std::vector<Point>& contour : contours) {
        // A closed contour repeats its first point at its end; TrueType closes it itself.
        if (contour.size() > 1 && contour.back().onCurve &&
            std::lround(contour.back().x) == std::lround(contour.front().x) &&
            std::lround(contour.back().y) == std::lround(contour.front().y))
            contour.pop_back();
    }
    std::erase_if(contours, [](const std::vector<Point>& c) { return c.size() < 2; });
    return contours;
}

struct Box {
    int xMin = std::numeric_limits<int>::max();
    int yMin = std::numeric_limits<int>::max();
    int xMax = std::numeric_limits<int>::min();
    int yMax = std::numeric_limits<int>::min();
    bool Empty() const { return xMin > xMax; }
    void Add(int x, int y) {
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
    }
    void Add(const Box& other) {
        if (!other.Empty()) {
            Add(other.xMin, other.yMin);
            Add(other.xMax, other.yMax);
        }
    }
};

// A simple glyph: contour ends, flags (one per point, none repeated) and 16-bit coordinate
// deltas.
std::string SimpleGlyph(const std::vector<std::vector<Point>>& contours, Box& box, int& points) {
    std::string endPoints;
    std::string flags;
    std::string xs;
    std::string ys;
    int count = 0;
    int x = 0;
    int y = 0;
    Box own;
    for (const std::vector<Point>& contour : contours) {
        for (const Point& point : contour) {
            const int px = static_cast<int>(std::lround(point.x));
            const int py = static_cast<int>(std::lround(point.y));
            flags += static_cast<char>(point.onCurve ? kOnCurve : 0);
            PutU16(xs, static_cast<uint16_t>(static_cast<int16_t>(px - x)));
            PutU16(ys, static_cast<uint16_t>(static_cast<int16_t>(py - y)));
            x = px;
            y = py;
            own.Add(px, py);
            ++count;
        }
        PutU16(endPoints, static_cast<uint32_t>(count - 1));
    }
    points = count;
    box.Add(own);
    std::string glyph;
    PutU16(glyph, static_cast<uint32_t>(contours.size()));
    PutU16(glyph, static_cast<uint16_t>(static_cast<int16_t>(own.xMin)));
    PutU16(glyph, static_cast<uint16_t>(static_cast<int16_t>(own.yMin)));
    PutU16(glyph, static_cast<uint16_t>(static_cast<int16_t>(own.xMax)));
    PutU16(glyph, static_cast<uint16_t>(static_cast<int16_t>(own.yMax)));
    glyph += endPoints;
    PutU16(glyph, 0);  // no instructions
    glyph += flags + xs + ys;
    while (glyph.size() % 4 != 0)
        glyph += '\0';
    return glyph;
}

void PutI16(std::string& out, int value) {
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(value, -32768, 32767))));
}

QRawFont AtUnitsPerEm(const QRawFont& face) {
    QRawFont scaled = face;
    scaled.setPixelSize(kOutlineUnitsPerEm);
    return scaled;
}
}  // namespace

std::vector<int> OutlineAdvances(const QRawFont& face, uint32_t first, uint32_t count) {
    const QRawFont scaled = AtUnitsPerEm(face);
    QList<quint32> glyphs(static_cast<qsizetype>(count));
    for (uint32_t i = 0; i < count; ++i)
        glyphs[static_cast<qsizetype>(i)] = first + i;
    const QList<QPointF> advances = scaled.advancesForGlyphIndexes(glyphs);
    std::vector<int> out(count, 0);
    for (qsizetype i = 0; i < advances.size() && i < qsizetype(count); ++i)
        out[static_cast<size_t>(i)] = static_cast<int>(std::lround(advances[i].x()));
    return out;
}

namespace {
// What the font's header tables say of the face, in kOutlineUnitsPerEm units.
struct Metrics {
    int ascent;
    int descent;  // below the baseline, positive
    int leading;
    int underlinePosition;  // below the baseline, positive
    int underlineThickness;
};

// The font program of `glyphCount` glyphs, glyph g with the outline `contoursOf(g)` and the
// advance `advances[g]`.
template <typename ContoursOf>
OutlineFont Assemble(uint32_t glyphCount, const std::vector<int>& advances, ContoursOf&& contoursOf,
                     const Metrics& metrics) {
    std::string glyf;
    std::string loca;
    std::string hmtx;
    Box box;
    int maxPoints = 0;
    int maxContours = 0;
    int maxAdvance = 0;
    for (uint32_t g = 0; g < glyphCount; ++g) {
        PutU32(loca, static_cast<uint32_t>(glyf.size()));
        Box own;
        const std::vector<std::vector<Point>> contours = contoursOf(g);
        if (!contours.empty()) {
            int points = 0;
            glyf += SimpleGlyph(contours, own, points);
            maxPoints = std::max(maxPoints, points);
            maxContours = std::max(maxContours, static_cast<int>(contours.size()));
        }
        box.Add(own);
        const int advance = g < advances.size() ? std::max(0, advances[g]) : 0;
        PutU16(hmtx, static_cast<uint32_t>(advance));
        PutI16(hmtx, own.Empty() ? 0 : own.xMin);
        maxAdvance = std::max(maxAdvance, advance);
    }
    PutU32(loca, static_cast<uint32_t>(glyf.size()));
    if (glyf.empty())
        glyf.assign(4, '\0');
    if (box.Empty())
        box.Add(0, 0);

    OutlineFont font;
    std::string head;
    PutU32(head, 0x00010000);  // version
    PutU32(head, 0x00010000);  // font revision
    PutU32(head, 0);           // checkSumAdjustment, set when the file is whole
    PutU32(head, 0x5F0F3CF5);  // magic number
    PutU16(head, 0x000B);      // flags: baseline at 0, left sidebearing at 0, integer scaling
    PutU16(head, kOutlineUnitsPerEm);
    head.append(16, '\0');  // created and modified: unknown
    PutI16(head, box.xMin);
    PutI16(head, box.yMin);
    PutI16(head, box.xMax);
    PutI16(head, box.yMax);
    PutU16(head, 0);  // macStyle
    PutU16(head, 8);  // smallest readable size
    PutI16(head, 2);  // font direction hint
    PutI16(head, 1);  // long offsets in loca
    PutI16(head, 0);  // glyph data format
    std::string hhea;
    PutU32(hhea, 0x00010000);
    PutI16(hhea, metrics.ascent);
    PutI16(hhea, -metrics.descent);
    PutI16(hhea, metrics.leading);
    PutU16(hhea, static_cast<uint32_t>(maxAdvance));
    PutI16(hhea, box.xMin);  // minimum sidebearings and extent: the box is near enough
    PutI16(hhea, 0);
    PutI16(hhea, box.xMax);
    PutI16(hhea, 1);  // caret upright
    PutI16(hhea, 0);
    hhea.append(10, '\0');  // caret offset and reserved
    PutI16(hhea, 0);        // metric data format
    PutU16(hhea, glyphCount);
    std::string maxp;
    PutU32(maxp, 0x00010000);
    PutU16(maxp, glyphCount);
    PutU16(maxp, static_cast<uint32_t>(maxPoints));
    PutU16(maxp, static_cast<uint32_t>(maxContours));
    PutU16(maxp, 0);  // composite points and contours: none
    PutU16(maxp, 0);
    PutU16(maxp, 1);  // zones
    for (int i = 0; i < 8; ++i)
        PutU16(maxp, 0);  // no instructions, no functions, no storage
    std::string post;
    PutU32(post, 0x00030000);  // no glyph names
    PutU32(post, 0);           // italic angle
    PutI16(post, -metrics.underlinePosition);
    PutI16(post, metrics.underlineThickness);
    post.append(20, '\0');

    font.head = QByteArray(head.data(), static_cast<qsizetype>(head.size()));
    font.hhea = QByteArray(hhea.data(), static_cast<qsizetype>(hhea.size()));
    font.post = QByteArray(post.data(), static_cast<qsizetype>(post.size()));
    font.program = AssembleTrueType({{{'g', 'l', 'y', 'f'}, std::move(glyf)},
                                     {{'h', 'e', 'a', 'd'}, std::move(head)},
                                     {{'h', 'h', 'e', 'a'}, std::move(hhea)},
                                     {{'h', 'm', 't', 'x'}, std::move(hmtx)},
                                     {{'l', 'o', 'c', 'a'}, std::move(loca)},
                                     {{'m', 'a', 'x', 'p'}, std::move(maxp)},
                                     {{'p', 'o', 's', 't'}, std::move(post)}});
    return font;
}
}  // namespace

OutlineFont TrueTypeFromOutlines(const QRawFont& face, const std::vector<bool>& used,
                                 bool outlines) {
    const QRawFont scaled = AtUnitsPerEm(face);
    const auto glyphCount = static_cast<uint32_t>(std::max<size_t>(used.size(), 1));
    const auto units = [](qreal value) { return static_cast<int>(std::lround(value)); };
    const Metrics metrics{units(scaled.ascent()), units(scaled.descent()), units(scaled.leading()),
                          units(scaled.underlinePosition()), units(scaled.lineThickness())};
    return Assemble(
        glyphCount, OutlineAdvances(face, 0, glyphCount),
        [&](uint32_t g) {
            return outlines && g < used.size() && used[g] ? ContoursOf(scaled.pathForGlyph(g))
                                                          : std::vector<std::vector<Point>>();
        },
        metrics);
}

OutlineFont EmptyTrueType(uint32_t glyphCount, int advance) {
    constexpr int em = kOutlineUnitsPerEm;
    const Metrics metrics{em * 4 / 5, em / 5, 0, em / 10, em / 20};
    return Assemble(
        std::max<uint32_t>(glyphCount, 1), std::vector<int>(glyphCount, advance),
        [](uint32_t) { return std::vector<std::vector<Point>>(); }, metrics);
}

}  // namespace impaginatore::host::pdf
