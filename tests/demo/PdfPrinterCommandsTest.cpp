// The window's commands on the Qt host's built-in PDF printer, read back with poppler: the
// composed document of the sample text on three pages, with the two pictures where they belong.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include "demo/PrinterForm.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// Where the build puts the sample file: beside the program.
QString ProgramFolder() {
    return QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path();
}

// The words' characters with the spaces left out, to compare with what was printed.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

// How much of a box of the page, in points, is not white.
double Coverage(const QImage& page, const QRectF& box) {
    int inked = 0, all = 0;
    for (int y = int(box.top()); y < int(box.bottom()); ++y) {
        for (int x = int(box.left()); x < int(box.right()); ++x) {
            ++all;
            inked += page.pixelColor(x, y).lightness() < 200;
        }
    }
    return all ? double(inked) / all : 0;
}

class PdfPrinterCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        host.SetPrinter(host.PdfPrinter());
        form = std::make_unique<demo::PrinterForm>(host, shell, ProgramFolder());
    }
    QString LastFile() const { return host.PdfPrinter()->LastFile(); }

    ScopedPdfFolder folder;
    host::QtHost host;
    RecordingShell shell;
    std::unique_ptr<demo::PrinterForm> form;
};

TEST_F(PdfPrinterCommands, TheComposedDocumentOfTheSampleTextFillsThreePages) {
    ASSERT_FALSE(form->SampleText().empty()) << "the sample file beside the program";
    form->Command1->click();
    EXPECT_EQ("", shell.Describe());
    ASSERT_FALSE(LastFile().isEmpty());
    const PdfDocument pdf(LastFile());
    ASSERT_EQ(3, pdf.Pages());

    // The picture, 143 x 144 pixels at 96 dpi, is 107.25 x 108 points; the margins are 2 cm
    // left and right and 3 cm at the top (567 twips a centimetre).
    const double left = Points(2 * 567), top = Points(3 * 567);
    const double width = 107.25, height = 108;
    const double right = pdf.PageSize(1).width() - Points(2 * 567);
    const QRectF first(left + 5, top + 5, width - 10, height - 10);
    const QRectF second(right - width + 5, top + 5, width - 10, height - 10);
    EXPECT_GT(Coverage(pdf.Render(0), first), 0.6) << "page 1: the picture at the top left";
    EXPECT_GT(Coverage(pdf.Render(1), second), 0.6) << "page 2: the picture at the top right";
    EXPECT_LT(Coverage(pdf.Render(1), first), 0.3) << "page 2: text beside, not a picture";

    bool textBelowOnPage1 = false, textBesideOnPage2 = false;
    for (const PdfWord& word : pdf.Words(0)) {
        EXPECT_GE(word.top, top + height - 1) << word.text << ": below the picture";
        textBelowOnPage1 = true;
    }
    for (const PdfWord& word : pdf.Words(1)) {
        if (word.top < top + height) {
            EXPECT_LE(word.right, right - width + 1) << word.text << ": beside the picture";
            textBesideOnPage2 = true;
        }
    }
    EXPECT_TRUE(textBelowOnPage1);
    EXPECT_TRUE(textBesideOnPage2);
    EXPECT_FALSE(pdf.Words(2).empty()) << "the rest on page 3";

    std::string printed;
    for (int page = 0; page < pdf.Pages(); ++page) {
        for (const PdfWord& word : pdf.Words(page))
            printed += word.text;
    }
    const std::u32string sample = form->SampleText();
    EXPECT_EQ(WithoutBlanks(QString::fromStdU32String(sample).toStdString()), printed)
        << "every character exactly once";
}

TEST_F(PdfPrinterCommands, StampaSoloImmaginePrintsOnePageWithThePicture) {
    form->Op_Margine[2]->setChecked(true);
    form->Cm_StampaImmagine->click();
    EXPECT_EQ("", shell.Describe());
    const PdfDocument pdf(LastFile());
    ASSERT_EQ(1, pdf.Pages());
    const double middle = pdf.PageSize(0).width() / 2;
    const double top = Points(3 * 567);
    EXPECT_GT(Coverage(pdf.Render(0), QRectF(middle - 45, top + 5, 90, 98)), 0.6)
        << "centred below the top margin";
    EXPECT_TRUE(pdf.Words(0).empty());
}

TEST_F(PdfPrinterCommands, StampaSoloTestoStartsTheSampleTextAtTheMargins) {
    form->Cm_StampaTxt->click();
    EXPECT_EQ("", shell.Describe());
    const PdfDocument pdf(LastFile());
    ASSERT_GE(pdf.Pages(), 2);
    const std::vector<PdfWord> words = pdf.Words(0);
    ASSERT_FALSE(words.empty());
    EXPECT_NEAR(Points(2 * 567), words.front().left, 0.5) << words.front().text;
    EXPECT_EQ("Questo", words.front().text);
}

}  // namespace
}  // namespace impaginatore::testing
