// "Anteprima" in the running program: the host's preview dialog, in Italian, with the sample text
// laid out line for line and page for page as "Stampa Solo Testo" prints it on the PDF printer,
// and its "Stampa" button printing exactly that.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo/PrinterForm.h"
#include "host/desktop/PreviewDialog.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/AnsweredPreviewShell.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PageLines.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// What the dialog showed while it was open.
struct Shown {
    std::vector<std::vector<PageLine>> pages;  // the lines of each page
    bool printerIsCurrent = false;             // the printer current while the dialog is open
};

class PreviewShellTest : public ::testing::Test {
  protected:
    PreviewShellTest() {
        host.SetPrinter(host.PdfPrinter());
        // Justified, where a line broken elsewhere or spaced otherwise would show most.
        form.Op_Margine[3]->setChecked(true);
    }

    // Records what the dialog shows, then does `then` with it.
    void Answer(Shown& shown, std::function<void(host::PreviewDialog&)> then = {}) {
        shell.answer = [this, &shown, then](host::PreviewDialog& dialog) {
            shown.printerIsCurrent = host.Printer() == host.PdfPrinter();
            for (int page = 0; page < dialog.PageCount(); ++page)
                shown.pages.push_back(
                    PreviewPageLines(dialog.Preview(), static_cast<size_t>(page)));
            if (then)
                then(dialog);
        };
    }

    ScopedPdfFolder folder;
    host::QtHost host;
    AnsweredPreviewShell shell;
    demo::PrinterForm form{host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path()};
};

TEST_F(PreviewShellTest, TheDialogSpeaksItalian) {
    std::vector<std::pair<std::string, QString>> labels;
    shell.answer = [&labels](host::PreviewDialog& dialog) {
        labels = {{"Anteprima di stampa", dialog.windowTitle()},
                  {"Prima pagina", dialog.FirstButton()->text()},
                  {"Pagina precedente", dialog.PreviousButton()->text()},
                  {"Pagina successiva", dialog.NextButton()->text()},
                  {"Ultima pagina", dialog.LastButton()->text()},
                  {"di " + std::to_string(dialog.PageCount()), dialog.PageCountLabel()->text()},
                  {"Ingrandisci", dialog.ZoomInButton()->text()},
                  {"Riduci", dialog.ZoomOutButton()->text()},
                  {"Adatta alla larghezza", dialog.FitWidthButton()->text()},
                  {"Pagina intera", dialog.FitPageButton()->text()},
                  {"Stampa", dialog.PrintButton()->text()},
                  {"Chiudi", dialog.CloseButton()->text()}};
    };
    form.Cm_Anteprima->click();
    EXPECT_EQ(1, shell.dialogsShown);
    ASSERT_FALSE(labels.empty());
    for (const auto& [expected, shown] : labels)
        EXPECT_EQ(expected, shown.toStdString());
}

TEST_F(PreviewShellTest, AnteprimaShowsTheLinesThatStampaSoloTestoPrintsOnEachPage) {
    Shown shown;
    Answer(shown);
    form.Cm_Anteprima->click();
    EXPECT_EQ("", shell.messages);
    EXPECT_TRUE(shown.printerIsCurrent) << "the stand-in is current only while laying out";
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
    EXPECT_TRUE(host.PdfPrinter()->LastFile().isEmpty()) << "a preview prints no job";

    form.Cm_StampaTxt->click();
    EXPECT_EQ("", shell.messages);
    const PdfDocument paper(host.PdfPrinter()->LastFile());
    ASSERT_GE(paper.Pages(), 2) << "the sample text fills more than one page";
    ASSERT_EQ(static_cast<size_t>(paper.Pages()), shown.pages.size());
    std::optional<double> offset;  // poppler's top of a line below the top it was drawn at
    for (int page = 0; page < paper.Pages(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<PageLine>& previewed = shown.pages[static_cast<size_t>(page)];
        const std::vector<PageLine> printed = PdfPageLines(paper, page);
        ASSERT_EQ(Texts(printed), Texts(previewed)) << "paper:\n"
                                                    << Describe(printed) << "preview:\n"
                                                    << Describe(previewed);
        for (size_t i = 0; i < printed.size(); ++i) {
            if (!offset)
                offset = printed[i].top - previewed[i].top;
            EXPECT_NEAR(*offset, printed[i].top - previewed[i].top, 0.5) << "line " << i + 1;
        }
    }
}

TEST_F(PreviewShellTest, StampaInTheDialogPrintsThePagesItShows) {
    Shown shown;
    bool closed = false;
    Answer(shown, [&closed](host::PreviewDialog& dialog) {
        dialog.PrintButton()->click();
        closed = !dialog.isVisible();
    });
    form.Cm_Anteprima->click();
    EXPECT_EQ("", shell.messages);
    EXPECT_TRUE(closed) << "printing closes the dialog";
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
    ASSERT_FALSE(host.PdfPrinter()->LastFile().isEmpty()) << "the job was printed";
    const PdfDocument paper(host.PdfPrinter()->LastFile());
    ASSERT_EQ(static_cast<size_t>(paper.Pages()), shown.pages.size());
    for (int page = 0; page < paper.Pages(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        EXPECT_EQ(Texts(shown.pages[static_cast<size_t>(page)]), Texts(PdfPageLines(paper, page)));
    }
}

// The printer's error while the dialog prints ends the command as any print command's error
// does: the failure message with the printer's words; the next command prints again.
TEST_F(PreviewShellTest, APrinterErrorFromTheDialogShowsTheFailure) {
    QFile blocker(folder.Path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Shown shown;
    Answer(shown, [&](host::PreviewDialog& dialog) {
        folder.Redirect(blocker.fileName() + QStringLiteral("/stampe"));  // cannot be made
        dialog.PrintButton()->click();
    });
    form.Cm_Anteprima->click();
    EXPECT_EQ(0u, shell.messages.find(std::string(demo::PrinterForm::kFailureText) +
                                      " [Error 482: printer"))
        << shell.messages;
    EXPECT_EQ(1, std::count(shell.messages.begin(), shell.messages.end(), '\n'))
        << "one message: " << shell.messages;
    EXPECT_TRUE(host.PdfPrinter()->LastFile().isEmpty());
    EXPECT_EQ(host.PdfPrinter(), host.Printer());

    folder.Redirect(folder.Path());
    shell.messages.clear();
    form.Cm_StampaTxt->click();
    EXPECT_EQ("", shell.messages);
    EXPECT_FALSE(host.PdfPrinter()->LastFile().isEmpty());
}

}  // namespace
}  // namespace impaginatore::testing
