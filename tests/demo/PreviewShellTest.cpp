// "Anteprima" in the running program: the sample text laid out as the current printer lays it
// out, every page on a picture box of that printer's printable area, compared with what
// "Stampa Solo Testo" prints on the PDF printer.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <optional>
#include <utility>

#include "demo/PrinterForm.h"
#include "host/desktop/PagedPreview.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/AnsweredPreviewShell.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// The topmost and bottommost rows of `image` with a pixel darker than mid-grey: where the text
// of a page begins and ends. Nothing for a blank page.
std::optional<std::pair<int, int>> TextRows(const QImage& image) {
    const auto inked = [&image](int y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < image.height() && !inked(top))
        ++top;
    if (top == image.height())
        return std::nullopt;
    int bottom = image.height() - 1;
    while (!inked(bottom))
        --bottom;
    return std::pair(top, bottom);
}

// The last word of `text`, as UTF-8.
std::string LastWord(const std::u32string& text) {
    const size_t end = text.find_last_not_of(U" \r\n");
    const size_t start = text.find_last_of(U" \r\n", end);
    std::u32string word = text.substr(start + 1, end - start);
    return QString::fromStdU32String(word).toStdString();
}

class PreviewShellTest : public ::testing::Test {
  protected:
    PreviewShellTest() { host.SetPrinter(host.PdfPrinter()); }

    ScopedPdfFolder folder;
    host::QtHost host;
    AnsweredPreviewShell shell;
    demo::PrinterForm form{host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path()};
};

TEST_F(PreviewShellTest, AnteprimaShowsEveryPageOfTheSampleWhereThePrinterPutsIt) {
    form.Cm_Anteprima->click();
    EXPECT_EQ("", shell.messages);
    const host::PreviewWindow* window = shell.Window();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host.PdfPrinter(), host.Printer()) << "the printer is current again";
    EXPECT_TRUE(host.PdfPrinter()->LastFile().isEmpty()) << "a preview prints no job";
    const auto& pages = window->Pages();

    form.Cm_StampaTxt->click();
    EXPECT_EQ("", shell.messages);
    const PdfDocument paper(host.PdfPrinter()->LastFile());
    ASSERT_GE(paper.Pages(), 2) << "the sample text fills more than one page";
    ASSERT_EQ(static_cast<size_t>(paper.Pages()), pages.size());

    for (int i = 0; i < paper.Pages(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const host::PictureBox& page = *pages[static_cast<size_t>(i)];
        EXPECT_EQ(host.Printer()->ScaleWidth(), page.ScaleWidth());
        EXPECT_EQ(host.Printer()->ScaleHeight(), page.ScaleHeight());
        // The PDF printer's sheet is its printable area: rendered at the screen's resolution,
        // each pixel row of the sheet is one of the preview's.
        const QImage sheet = paper.Render(i, 1440 / page.TwipsPerPixelY());
        const auto shown = TextRows(page.Backing());
        const auto printed = TextRows(sheet);
        ASSERT_TRUE(shown && printed);
        EXPECT_NEAR(printed->first, shown->first, 2) << "the text begins at the same line";
        EXPECT_NEAR(printed->second, shown->second, 2) << "and ends at the same line";
    }
    // That last line on paper is the text's end, so the preview's last page ends with it too.
    const std::vector<PdfLine> lastLines = paper.Lines(paper.Pages() - 1);
    ASSERT_FALSE(lastLines.empty());
    EXPECT_EQ(LastWord(form.SampleText()), lastLines.back().words.back().text);
}

}  // namespace
}  // namespace impaginatore::testing
