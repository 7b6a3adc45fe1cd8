// The print preview dialog on Qt's offscreen platform, over the built-in PDF printer: the pages
// it shows hold the lines that the PDF of the same calls holds, page for page; its navigation
// and zoom change the page shown and its scale; its Print button prints that job and closes it,
// and an error on the way reaches the caller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/PreviewDialog.h"
#include "host/desktop/QtHost.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PageLines.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

using host::PreviewDialog;

// `count` words, each numbered ("w1 w2 ..."), so that every line of their layout is one of a
// kind and a line broken elsewhere, or moved to another page, shows.
std::u32string NumberedWords(int first, int count) {
    std::u32string text;
    for (int i = first; i < first + count; ++i) {
        if (!text.empty())
            text += U' ';
        const std::string word = (i % 7 == 0 ? "parolalunga" : "w") + std::to_string(i);
        text += std::u32string(word.begin(), word.end());
    }
    return text;
}

// A document of three kinds of page: justified paragraphs over two pages and more, double
// spaced, a page begun by hand, and a centred paragraph in a smaller font on it.
void Document(Impaginatore& engine) {
    engine.ScalaMargini = 7;
    engine.LeftMargin = 2;
    engine.RightMargin = 3;
    engine.TopMargin = 2.5;
    engine.DownMargin = 2;
    engine.Align = 3;
    engine.Interlinea = 2;
    if (!engine.DocumentStart())
        throw std::runtime_error("DocumentStart failed");
    bool ok = engine.DocumentPrintText(NumberedWords(1, 700) + U"\r\n" + NumberedWords(701, 400));
    ok = engine.DocumentNewPage() && ok;
    engine.Align = 2;
    engine.Interlinea = 1;
    ok = engine.DocumentPrintText(NumberedWords(1101, 120)) && ok;
    ok = engine.DocumentEnd() && ok;
    if (!ok)
        throw std::runtime_error("an engine operation failed");
}

class PreviewDialogTest : public ::testing::Test {
  protected:
    PreviewDialogTest() { host_.SetPrinter(host_.PdfPrinter()); }

    // The job every test previews: the document on a new engine of the host, on whatever printer
    // is current when it runs.
    host::PrintJob Job() {
        return [this](Host& host) {
            ++runs_;
            Impaginatore engine(host);
            Document(engine);
        };
    }

    // Shows the dialog, so that its layout gives the page its room.
    static void Show(PreviewDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
    }

    // The page's picture box, as drawn, at the size it has on screen.
    static QImage Drawn(const host::PictureBox& page) {
        const qreal ratio = page.Backing().devicePixelRatio();
        return page.Backing()
            .copy(0, 0, static_cast<int>(page.width() * ratio),
                  static_cast<int>(page.height() * ratio))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;
    int runs_ = 0;
};

TEST_F(PreviewDialogTest, ShowsTheLinesOfThePdfOfTheSameCallsPageForPage) {
    PreviewDialog dialog(host_, Job());
    EXPECT_EQ(1, runs_);
    EXPECT_EQ(host_.PdfPrinter(), host_.Printer()) << "the printer is current again";
    EXPECT_TRUE(host_.PdfPrinter()->LastFile().isEmpty()) << "a preview prints nothing";
    EXPECT_EQ(host_.PdfPrinter(), dialog.Printer());

    // The same calls on the printer itself.
    Impaginatore engine(host_);
    Document(engine);
    const PdfDocument paper(host_.PdfPrinter()->LastFile());
    ASSERT_GE(paper.Pages(), 3) << "the document fills three pages or more";
    ASSERT_EQ(paper.Pages(), dialog.PageCount());

    std::optional<double> offset;  // where poppler puts a line's top below the drawn one
    for (int page = 0; page < paper.Pages(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<PageLine> shown =
            PreviewPageLines(dialog.Preview(), static_cast<size_t>(page));
        const std::vector<PageLine> printed = PdfPageLines(paper, page);
        ASSERT_FALSE(printed.empty());
        ASSERT_EQ(printed.size(), shown.size()) << "paper:\n"
                                                << Describe(printed) << "preview:\n"
                                                << Describe(shown);
        for (size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(printed[i].text, shown[i].text) << "line " << i + 1;
            if (!offset)
                offset = printed[i].top - shown[i].top;
            EXPECT_NEAR(*offset, printed[i].top - shown[i].top, 0.5)
                << "line " << i + 1 << " lies where paper has it";
        }

        // What the dialog shows of the page is the page the stand-in drew it on: ink on the
        // same pixel rows as on paper rendered at the screen's resolution.
        dialog.ShowPage(page + 1);
        dialog.SetZoom(1);
        const host::PictureBox& box = *dialog.Preview().Pages()[static_cast<size_t>(page)];
        const QImage shownImage = dialog.ShownPage();
        const QImage sheet = paper.Render(page, 1440 / box.TwipsPerPixelY());
        const auto inkRows = [](const QImage& image) {
            std::vector<int> rows;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) {
                        rows.push_back(y);
                        break;
                    }
                }
            }
            return rows;
        };
        const std::vector<int> shownRows = inkRows(shownImage);
        const std::vector<int> printedRows = inkRows(sheet);
        ASSERT_FALSE(shownRows.empty() || printedRows.empty());
        EXPECT_NEAR(printedRows.front(), shownRows.front(), 2) << "the text begins on one row";
        EXPECT_NEAR(printedRows.back(), shownRows.back(), 2) << "and ends on one row";
    }
}

TEST_F(PreviewDialogTest, NavigationShowsThePageAsked) {
    PreviewDialog dialog(host_, Job());
    Show(dialog);
    const int count = dialog.PageCount();
    ASSERT_GE(count, 3);
    EXPECT_EQ("of " + std::to_string(count), dialog.PageCountLabel()->text().toStdString());
    dialog.SetZoom(1);

    struct Step {
        const char* why;
        std::function<void()> act;
        int page;
    };
    const std::vector<Step> steps = {
        {"the dialog opens on the first page", [] {}, 1},
        {"next", [&] { dialog.NextButton()->click(); }, 2},
        {"last", [&] { dialog.LastButton()->click(); }, count},
        {"next on the last page stays there", [&] { dialog.NextPage(); }, count},
        {"previous", [&] { dialog.PreviousButton()->click(); }, count - 1},
        {"first", [&] { dialog.FirstButton()->click(); }, 1},
        {"previous on the first page stays there", [&] { dialog.PreviousPage(); }, 1},
        {"a number in the page field", [&] { dialog.PageField()->setValue(count - 1); }, count - 1},
        {"a number past the last page is the last", [&] { dialog.PageField()->setValue(99); },
         count},
        {"a page asked past the end is the last", [&] { dialog.ShowPage(count + 5); }, count},
        {"a page asked before the start is the first", [&] { dialog.ShowPage(-3); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        step.act();
        EXPECT_EQ(step.page, dialog.CurrentPage());
        EXPECT_EQ(step.page, dialog.PageField()->value()) << "the field says which page";
        EXPECT_EQ(step.page > 1, dialog.FirstButton()->isEnabled());
        EXPECT_EQ(step.page > 1, dialog.PreviousButton()->isEnabled());
        EXPECT_EQ(step.page < count, dialog.NextButton()->isEnabled());
        EXPECT_EQ(step.page < count, dialog.LastButton()->isEnabled());
        // At a zoom of 1 the page shown is the page drawn, pixel for pixel, and no other.
        const QImage shown =
            dialog.ShownPage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int page = 1; page <= count; ++page) {
            const QImage drawn = Drawn(*dialog.Preview().Pages()[static_cast<size_t>(page - 1)]);
            EXPECT_EQ(page == step.page, drawn == shown) << "page " << page;
        }
    }
}

// A page number typed into the field and ended with Return turns to that page; Return does not
// press Print.
TEST_F(PreviewDialogTest, AReturnInThePageFieldTurnsThePageAndPrintsNothing) {
    PreviewDialog dialog(host_, Job());
    Show(dialog);
    QSpinBox* field = dialog.PageField();
    field->setFocus();
    field->selectAll();
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    QApplication::sendEvent(field, &three);
    EXPECT_EQ(1, dialog.CurrentPage()) << "a number is taken when it is complete";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(3, dialog.CurrentPage());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(1, runs_) << "nothing printed";
    EXPECT_TRUE(host_.PdfPrinter()->LastFile().isEmpty());
}

TEST_F(PreviewDialogTest, ZoomScalesThePageShown) {
    PreviewDialog dialog(host_, Job());
    Show(dialog);
    const QSize natural = dialog.Preview().Pages().front()->size();
    const auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(nullptr, scroll);
    const auto viewSize = [&] { return dialog.PageView()->size(); };
    const auto scaled = [&](double zoom) {
        return QSize(static_cast<int>(std::lround(natural.width() * zoom)),
                     static_cast<int>(std::lround(natural.height() * zoom)));
    };

    // It opens fitting the whole page into the room it has.
    EXPECT_EQ(PreviewDialog::ZoomMode::FitPage, dialog.Mode());
    EXPECT_TRUE(dialog.FitPageButton()->isChecked());
    const QSize room = scroll->viewport()->size();
    EXPECT_LE(viewSize().width(), room.width());
    EXPECT_LE(viewSize().height(), room.height());
    EXPECT_TRUE(std::abs(viewSize().height() - room.height()) <= 1 ||
                std::abs(viewSize().width() - room.width()) <= 30)
        << "the page fills the room one way";
    EXPECT_EQ(scaled(dialog.Zoom()), viewSize());

    dialog.SetZoom(1);
    EXPECT_EQ(natural, viewSize()) << "at 1 the page has its size on screen";
    dialog.ZoomInButton()->click();
    EXPECT_DOUBLE_EQ(PreviewDialog::kZoomStep, dialog.Zoom());
    EXPECT_EQ(scaled(PreviewDialog::kZoomStep), viewSize());
    EXPECT_FALSE(dialog.FitPageButton()->isChecked()) << "a zoom chosen is no fit";
    dialog.ZoomOutButton()->click();
    dialog.ZoomOutButton()->click();
    EXPECT_DOUBLE_EQ(1 / PreviewDialog::kZoomStep, dialog.Zoom());
    EXPECT_EQ(scaled(1 / PreviewDialog::kZoomStep), viewSize());

    for (int i = 0; i < 40; ++i)
        dialog.ZoomIn();
    EXPECT_DOUBLE_EQ(PreviewDialog::kMaxZoom, dialog.Zoom());
    EXPECT_FALSE(dialog.ZoomInButton()->isEnabled());
    for (int i = 0; i < 40; ++i)
        dialog.ZoomOut();
    EXPECT_DOUBLE_EQ(PreviewDialog::kMinZoom, dialog.Zoom());
    EXPECT_FALSE(dialog.ZoomOutButton()->isEnabled());

    // Fitting the width: the page as wide as the room less a scroll bar, whatever its height;
    // it follows the dialog when it grows, and a fixed zoom does not.
    dialog.FitWidthButton()->click();
    EXPECT_EQ(PreviewDialog::ZoomMode::FitWidth, dialog.Mode());
    const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_NEAR(scroll->maximumViewportSize().width() - bar, viewSize().width(), 1);
    EXPECT_GT(viewSize().height(), scroll->viewport()->height()) << "a portrait page scrolls";
    const double fitted = dialog.Zoom();
    dialog.resize(dialog.width() + 300, dialog.height());
    QApplication::processEvents();
    EXPECT_GT(dialog.Zoom(), fitted);
    EXPECT_NEAR(scroll->maximumViewportSize().width() - bar, viewSize().width(), 1);
    dialog.SetZoom(0.5);
    dialog.resize(dialog.width() - 300, dialog.height());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(0.5, dialog.Zoom());
    EXPECT_EQ(scaled(0.5), viewSize());

    // The page shown changes nothing of the zoom.
    dialog.NextPage();
    EXPECT_EQ(scaled(0.5), viewSize());
}

TEST_F(PreviewDialogTest, PrintSendsTheJobPreviewedToThePrinterAndCloses) {
    PreviewDialog dialog(host_, Job());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.PrintButton()->click(); });
    EXPECT_EQ(QDialog::Accepted, dialog.Exec());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(2, runs_) << "laid out once, printed once";
    EXPECT_EQ(host_.PdfPrinter(), host_.Printer());

    ASSERT_FALSE(host_.PdfPrinter()->LastFile().isEmpty()) << "the job was printed";
    const PdfDocument paper(host_.PdfPrinter()->LastFile());
    ASSERT_EQ(dialog.PageCount(), paper.Pages());
    for (int page = 0; page < paper.Pages(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        EXPECT_EQ(Texts(PreviewPageLines(dialog.Preview(), static_cast<size_t>(page))),
                  Texts(PdfPageLines(paper, page)));
    }
}

TEST_F(PreviewDialogTest, ClosePrintsNothing) {
    PreviewDialog dialog(host_, Job());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.CloseButton()->click(); });
    EXPECT_EQ(QDialog::Rejected, dialog.Exec());
    EXPECT_EQ(1, runs_);
    EXPECT_TRUE(host_.PdfPrinter()->LastFile().isEmpty());
}

// The printer's error when it prints reaches the caller from Exec, the dialog closed and the
// printer current again; an error while the preview is laid out reaches it from the
// constructor.
TEST_F(PreviewDialogTest, ErrorsReachTheCaller) {
    // A folder the printer cannot make: its parent is a file.
    QFile blocker(folder_.Path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        PreviewDialog dialog(host_, Job());
        folder_.Redirect(blocker.fileName() + QStringLiteral("/prints"));
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.PrintButton()->click(); });
        try {
            dialog.Exec();
            ADD_FAILURE() << "the printer's error did not reach the caller";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.PrintError() != nullptr);
        EXPECT_EQ(host_.PdfPrinter(), host_.Printer());
    }
    // A job that fails on the preview.
    const auto failing = [](Host& host) {
        Impaginatore engine(host);
        ASSERT_TRUE(engine.PrintText(U"prima"));
        throw HostError(ErrorCode::InvalidArgument, "the job gave up");
    };
    EXPECT_THROW(PreviewDialog(host_, failing), HostError);
    EXPECT_EQ(host_.PdfPrinter(), host_.Printer());
}

TEST_F(PreviewDialogTest, AJobThatDrawsNothingHasNoPageToShow) {
    PreviewDialog dialog(host_, [](Host&) {});
    Show(dialog);
    EXPECT_EQ(0, dialog.PageCount());
    EXPECT_EQ(0, dialog.CurrentPage());
    EXPECT_EQ("of 0", dialog.PageCountLabel()->text().toStdString());
    for (const QWidget* button :
         {static_cast<QWidget*>(dialog.FirstButton()),
          static_cast<QWidget*>(dialog.PreviousButton()),
          static_cast<QWidget*>(dialog.NextButton()), static_cast<QWidget*>(dialog.LastButton()),
          static_cast<QWidget*>(dialog.PageField())})
        EXPECT_FALSE(button->isEnabled());
    dialog.NextPage();
    dialog.FitWidth();
    EXPECT_EQ(0, dialog.CurrentPage());
}

}  // namespace
}  // namespace impaginatore::testing
