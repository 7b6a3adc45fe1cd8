// The paged preview on Qt's offscreen platform: the engine prints on the stand-in as on the PDF
// printer, and the stand-in holds a picture box for every page the printer makes, of the
// printer's printable area; the window shows them all and lets them outlive it.

#include <gtest/gtest.h>

#include <QLayout>
#include <functional>
#include <memory>
#include <string>

#include "engine/Impaginatore.h"
#include "host/desktop/PagedPreview.h"
#include "host/desktop/QtHost.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::PreviewPrinter;

// `lines` short paragraphs, one line each.
std::u32string Lines(int lines) {
    std::u32string text;
    for (int i = 1; i <= lines; ++i)
        text += U"riga " + std::u32string(1, U'0' + i % 10) + U"\r\n";
    return text;
}

// On the PDF printer (no CUPS server answers), with the engine's default margins of nothing.
class PagedPreviewTest : public ::testing::Test {
  protected:
    // Runs `document` on a new preview of the PDF printer, made the current printer for it as
    // the demonstration window does, then on the PDF printer itself; the preview and the pages
    // of the file printed.
    std::pair<std::shared_ptr<PreviewPrinter>, int> OnBoth(
        const std::function<void(Impaginatore&)>& document) {
        auto preview = std::make_shared<PreviewPrinter>(host_.PdfPrinter());
        const QString printedBefore = host_.PdfPrinter()->LastFile();
        host_.SetPrinter(preview);
        document(engine_);
        host_.SetPrinter(host_.PdfPrinter());
        EXPECT_EQ(printedBefore, host_.PdfPrinter()->LastFile()) << "the preview printed a job";
        document(engine_);
        const PdfDocument paper(host_.PdfPrinter()->LastFile());
        return {preview, paper.Pages()};
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;
    Impaginatore engine_{host_};
};

TEST_F(PagedPreviewTest, HoldsEveryPageThePrinterPrintsOnItsSheet) {
    const Picture picture = ColourBlocks();
    struct Row {
        const char* why;
        int32_t orientation;
        std::function<void(Impaginatore&)> document;
    };
    const Row rows[] = {
        {"a text over three pages", 1,
         [](Impaginatore& e) { ASSERT_TRUE(e.PrintText(Lines(160))); }},
        {"landscape, on the turned sheet", 2,
         [](Impaginatore& e) { ASSERT_TRUE(e.PrintText(Lines(160))); }},
        {"a page left blank before the text", 1,
         [](Impaginatore& e) {
             ASSERT_TRUE(e.DocumentStart());
             ASSERT_TRUE(e.DocumentNewPage());
             ASSERT_TRUE(e.DocumentPrintText(U"dopo una pagina vuota"));
             ASSERT_TRUE(e.DocumentEnd());
         }},
        {"a picture alone", 1,
         [&picture](Impaginatore& e) { ASSERT_TRUE(e.PrintPicture(picture)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine_.Orientation = row.orientation;
        const auto [preview, paperPages] = OnBoth(row.document);
        ASSERT_EQ(static_cast<size_t>(paperPages), preview->Pages().size());
        for (const auto& page : preview->Pages()) {
            EXPECT_EQ(host_.PdfPrinter()->ScaleWidth(), page->ScaleWidth());
            EXPECT_EQ(host_.PdfPrinter()->ScaleHeight(), page->ScaleHeight());
            EXPECT_EQ(row.orientation == 2, page->ScaleWidth() > page->ScaleHeight());
        }
    }
}

TEST_F(PagedPreviewTest, ALaterJobFollowsOnNewPages) {
    auto preview = std::make_shared<PreviewPrinter>(host_.PdfPrinter());
    host_.SetPrinter(preview);
    ASSERT_TRUE(engine_.PrintText(U"primo"));
    ASSERT_TRUE(engine_.PrintText(U"secondo"));
    EXPECT_EQ(2u, preview->Pages().size());
    EXPECT_EQ(0, preview->CurrentY()) << "each job ends at the top of a page";
}

TEST_F(PagedPreviewTest, TheWindowShowsThePagesInOrderAndTheyOutliveIt) {
    auto preview = std::make_shared<PreviewPrinter>(host_.PdfPrinter());
    host_.SetPrinter(preview);
    ASSERT_TRUE(engine_.PrintText(Lines(160)));
    const auto pages = preview->Pages();
    ASSERT_GE(pages.size(), 2u);
    {
        host::PreviewWindow window(*preview);
        EXPECT_EQ(QString::fromUtf8(host::PreviewWindow::kTitle), window.windowTitle());
        EXPECT_EQ(pages, window.Pages());
        const QLayout* layout = window.widget()->layout();
        ASSERT_EQ(static_cast<int>(pages.size()), layout->count());
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i].get(), layout->itemAt(static_cast<int>(i))->widget());
    }
    // The window is gone; the engine may still draw on the preview's pages.
    for (const auto& page : pages)
        EXPECT_EQ(nullptr, page->parentWidget());
    ASSERT_TRUE(engine_.PrintText(U"ancora"));
    EXPECT_EQ(pages.size() + 1, preview->Pages().size());
}

}  // namespace
}  // namespace impaginatore::testing
