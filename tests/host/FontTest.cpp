// Fonts on the Qt host: the tests' own fonts that measurements depend on, and StdFont to QFont.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>

#include "host/desktop/QtHost.h"
#include "host/printing/FontConversion.h"
#include "host/printing/PdfFilePrinter.h"
#include "surface/HostError.h"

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

TEST(FontConversion, CarriesEveryAttribute) {
    struct Row {
        const char* why;
        void (*edit)(StdFont&);
        QString family;
        double points;
        int weight;
        bool italic, underline, strikeOut;
    };
    const Row rows[] = {
        {"plain font as given", [](StdFont&) {}, "Arial", 9.75, 400, false, false, false},
        {"bold is weight 700", [](StdFont& f) { f.SetBold(true); }, "Arial", 9.75, 700, false,
         false, false},
        {"a light weight passes through", [](StdFont& f) { f.SetWeight(300); }, "Arial", 9.75, 300,
         false, false, false},
        {"weight 0 means no preference: normal", [](StdFont& f) { f.SetWeight(0); }, "Arial", 9.75,
         400, false, false, false},
        {"italic", [](StdFont& f) { f.SetItalic(true); }, "Arial", 9.75, 400, true, false, false},
        {"underline", [](StdFont& f) { f.SetUnderline(true); }, "Arial", 9.75, 400, false, true,
         false},
        {"strike-out", [](StdFont& f) { f.SetStrikethrough(true); }, "Arial", 9.75, 400, false,
         false, true},
        {"an empty name is the default face", [](StdFont& f) { f.SetName(""); }, "Liberation Sans",
         9.75, 400, false, false, false},
        {"size 0 is the default size", [](StdFont& f) { f.SetSize(0); }, "Arial", 10, 400, false,
         false, false},
        {"a negative size is the default size", [](StdFont& f) { f.SetSize(-3); }, "Arial", 10, 400,
         false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        StdFont font("Arial", 9.75);
        row.edit(font);
        const QFont qfont = ToQFont(font);
        EXPECT_EQ(row.family, qfont.family());
        EXPECT_DOUBLE_EQ(row.points, qfont.pointSizeF());
        EXPECT_EQ(row.weight, qfont.weight());
        EXPECT_EQ(row.italic, qfont.italic());
        EXPECT_EQ(row.underline, qfont.underline());
        EXPECT_EQ(row.strikeOut, qfont.strikeOut());
    }
}

TEST(FontConversion, HostDefaultIsLiberationSansTenPoints) {
    host::QtHost host;
    const auto font = host.NewStdFont();
    EXPECT_EQ("Liberation Sans", font->Name());
    EXPECT_DOUBLE_EQ(10.0, font->Size());
    EXPECT_FALSE(font->Bold());
    // Every printer starts with the default font, each with its own object.
    const auto printerFont = host.PdfPrinter()->Font();
    EXPECT_EQ("Liberation Sans", printerFont->Name());
    EXPECT_DOUBLE_EQ(10.0, printerFont->Size());
    EXPECT_NE(font, printerFont);
}

// The printer keeps the font object by reference: an edit made after SetFont shows in the next
// measurement, even though the object is the same.
TEST(FontConversion, PrinterFollowsEditsOfItsFontObject) {
    host::PdfFilePrinter printer;
    auto font = std::make_shared<StdFont>("Arial", 10);
    printer.SetFont(font);
    const float tenPoints = printer.TextWidth(U"Hello world");
    const float tenPointsHeight = printer.TextHeight(U"A");

    font->SetSize(20);
    EXPECT_NEAR(2 * tenPoints, printer.TextWidth(U"Hello world"), 0.5);
    EXPECT_NEAR(2 * tenPointsHeight, printer.TextHeight(U"A"), 1.0);

    font->SetBold(true);
    EXPECT_GT(printer.TextWidth(U"Hello world"), 2 * tenPoints + 10);

    // Another object with the same revision count is still another font.
    auto other = std::make_shared<StdFont>("Arial", 10);
    other->SetSize(10);
    other->SetBold(false);
    printer.SetFont(other);
    EXPECT_FLOAT_EQ(tenPoints, printer.TextWidth(U"Hello world"));
    EXPECT_EQ(other, printer.Font());
}

TEST(FontConversion, PrinterRefusesNoFont) {
    host::PdfFilePrinter printer;
    try {
        printer.SetFont(nullptr);
        FAIL() << "a null font was accepted";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::InvalidArgument, error.Code());
    }
}

}  // namespace
}  // namespace impaginatore::testing
