// "Anteprima" in the running program: the sample text printed on the host's preview window, a
// page the size of the current printer's printable area.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>

#include "demo/PrinterForm.h"
#include "host/desktop/PrintableWindow.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/AnsweredPreviewShell.h"
#include "tests/host/HostTestSupport.h"

namespace impaginatore::testing {
namespace {

// Whether any pixel of the row band [top, bottom) of `image` is darker than the paper.
bool InkBetweenRows(const QImage& image, int top, int bottom) {
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 160)
                return true;
    return false;
}

TEST(PreviewShell, AnteprimaPrintsTheSampleOnAPageOfThePrintersSize) {
    ScopedPdfFolder folder;
    host::QtHost host;
    host.SetPrinter(host.PdfPrinter());
    AnsweredPreviewShell shell(host);
    demo::PrinterForm form(host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path());

    form.Cm_Anteprima->click();

    EXPECT_EQ("", shell.messages);
    const host::PreviewWindow* window = shell.Window();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->isVisible());
    const auto& page = window->Page();
    EXPECT_EQ(host.Printer()->ScaleWidth(), page->ScaleWidth());
    EXPECT_EQ(host.Printer()->ScaleHeight(), page->ScaleHeight());

    // The panel's default top margin is 3 cm (1701 twips): nothing above it, text just below.
    const QImage& image = page->Backing();
    const int marginRow = static_cast<int>(1701 / page->TwipsPerPixelY());
    EXPECT_FALSE(InkBetweenRows(image, 0, marginRow - 2));
    EXPECT_TRUE(InkBetweenRows(image, marginRow, marginRow + 20));
    EXPECT_EQ(0, host.PdfPrinter()->LastFile().size()) << "a preview prints no job";
}

}  // namespace
}  // namespace impaginatore::testing
