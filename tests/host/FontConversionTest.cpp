// Fonts on the Qt host: StdFont to QFont, with every attribute, the host's default font, and a
// printer that follows the edits of its font object.

#include <gtest/gtest.h>

#include <QFontInfo>

#include "host/desktop/QtHost.h"
#include "host/printing/FontConversion.h"
#include "host/printing/PdfFilePrinter.h"
#include "surface/HostError.h"

namespace impaginatore::testing {
namespace {

using host::ToQFont;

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
