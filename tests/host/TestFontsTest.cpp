// The tests' own fonts, that every measurement depends on: the families the tests name resolve
// to the faces they assume, some scripts have no face at all, and the faces the build makes are
// what their names say.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>

#include "host/printing/FontConversion.h"
#include "surface/StdFont.h"

namespace impaginatore::testing {
namespace {

using host::ToQFont;

QString FcMatchFamily(const QString& pattern) {
    QProcess fcMatch;
    fcMatch.start(QStringLiteral("fc-match"),
                  {QStringLiteral("-f"), QStringLiteral("%{family}"), pattern});
    if (!fcMatch.waitForFinished(10000))
        return QStringLiteral("(fc-match did not run)");
    return QString::fromUtf8(fcMatch.readAllStandardOutput()).section(u',', 0, 0);
}

uint16_t ReadU16(const QByteArray& table, qsizetype at) {
    return uint16_t((uint8_t(table[at]) << 8) | uint8_t(table[at + 1]));
}

// The advances of `text` in `face`, in font units.
QList<QPointF> Advances(QRawFont face, const QString& text) {
    face.setPixelSize(face.unitsPerEm());
    return face.advancesForGlyphIndexes(face.glyphIndexesForString(text));
}

// The tests run under their own fontconfig configuration (tests/fonts): every family the tests
// name resolves, in fontconfig and in Qt, to the face they assume. Arial must be Liberation Sans,
// its metric twin, or every width shifts.
TEST(TestFonts, FamiliesResolveToTheFacesTheTestsAssume) {
    const struct {
        const char* family;
        const char* face;
    } rows[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Liberation Sans", "Liberation Sans"},
        {"sans-serif", "DejaVu Sans"},
        {"serif", "DejaVu Serif"},
        {"monospace", "DejaVu Sans Mono"},
        {"A Family Nobody Has", "DejaVu Sans"},
        {"Impaginatore Restricted", "Impaginatore Restricted"},
        {"Impaginatore CFF2", "Impaginatore CFF2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family);
        const QString family = QString::fromUtf8(row.family);
        EXPECT_EQ(row.face, FcMatchFamily(QStringLiteral(":family=") + family).toStdString());
        EXPECT_EQ(row.face, QRawFont::fromFont(QFont(family)).familyName().toStdString());
    }
    EXPECT_EQ(QStringLiteral("Liberation Sans"), QFontInfo(ToQFont(StdFont("Arial", 10))).family());
}

// Some tests need characters that no face has: these scripts have none, whatever the machine
// has installed, while Chinese and emoji have faces.
TEST(TestFonts, SomeScriptsHaveNoFace) {
    const struct {
        const char* why;
        const char* character;  // hexadecimal
        bool covered;
    } rows[] = {
        {"Devanagari", "915", false}, {"Tamil", "b95", false},     {"Thai", "e01", false},
        {"Khmer", "1780", false},     {"Ol Chiki", "1c5a", false}, {"Chinese", "4e2d", true},
        {"an emoji", "1f600", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        QProcess fcList;
        fcList.start(QStringLiteral("fc-list"),
                     {QStringLiteral(":charset=") + row.character, QStringLiteral("family")});
        ASSERT_TRUE(fcList.waitForFinished(10000));
        const QByteArray faces = fcList.readAllStandardOutput();
        EXPECT_EQ(row.covered, !faces.isEmpty()) << faces.toStdString();
    }
}

// The faces the build makes: a copy of Liberation Sans whose licence restricts embedding, and
// Nimbus Sans with CFF2 outlines; each keeps the advances of the face it is made from.
TEST(TestFonts, MadeFacesAreWhatTheirNamesSay) {
    const QString text = QStringLiteral("Licence, 42 AVAWAY");
    const QRawFont restricted =
        QRawFont::fromFont(QFont(QStringLiteral("Impaginatore Restricted")));
    const QRawFont liberation(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"), 12);
    ASSERT_TRUE(liberation.isValid());
    const QByteArray os2 = restricted.fontTable("OS/2");
    ASSERT_GE(os2.size(), 10);
    EXPECT_EQ(2, ReadU16(os2, 8)) << "fsType: restricted licence embedding";
    EXPECT_NE(2, ReadU16(liberation.fontTable("OS/2"), 8)) << "the source face may be embedded";
    EXPECT_FALSE(restricted.fontTable("glyf").isEmpty());
    EXPECT_EQ(Advances(liberation, text), Advances(restricted, text));

    const QRawFont cff2 = QRawFont::fromFont(QFont(QStringLiteral("Impaginatore CFF2")));
    const QRawFont nimbus(
        QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"), 12);
    ASSERT_TRUE(nimbus.isValid());
    EXPECT_FALSE(cff2.fontTable("CFF2").isEmpty());
    EXPECT_TRUE(cff2.fontTable("CFF ").isEmpty());
    EXPECT_EQ(Advances(nimbus, text), Advances(cff2, text));
    // The outlines are there, not empty glyphs of the right width.
    const quint32 glyph = cff2.glyphIndexesForString(QStringLiteral("A")).value(0);
    EXPECT_NE(0u, glyph);
    EXPECT_GT(cff2.pathForGlyph(glyph).boundingRect().height(), cff2.pixelSize() / 2);
}

}  // namespace
}  // namespace impaginatore::testing
