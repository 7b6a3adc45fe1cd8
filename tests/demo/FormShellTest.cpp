// The running program's message boxes: the failure message is modal and critical with an OK
// button, titled as asked; an error's Italian sentence sits under the text and the host's own
// words behind a "Mostra dettagli" button. On the window, a host error reaches the user so, by
// its number.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <new>

#include "demo/ErrorReport.h"
#include "demo/FormShell.h"
#include "demo/PrinterForm.h"
#include "demo/Translations.h"
#include "surface/HostError.h"
#include "tests/support/FakeHost.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::demo {
namespace {

struct SeenBox {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text, informative, detailed;
    QStringList buttons;        // every button's label, OK first
    QString detailsAfterClick;  // the details button's label once pressed
    QString shownDetail;        // the text the box shows once the details button is pressed
    bool modal = false;
};

// Looks at the box the shell opens, presses its details button when it has one, then its OK
// button.
void AnswerNextBox(SeenBox& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.seen = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.detailed = box->detailedText();
        seen.modal = box->isModal();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.buttons.append(ok ? ok->text() : QString());
        for (QAbstractButton* button : box->buttons()) {
            if (button == ok)
                continue;
            seen.buttons.append(button->text());
            button->click();  // the details button, the only other one
            seen.detailsAfterClick = button->text();
            for (auto* shown : box->findChildren<QTextEdit*>()) {
                if (shown->isVisible())
                    seen.shownDetail = shown->toPlainText();
            }
        }
        if (ok)
            ok->click();
    });
}

TEST(MessageBoxShell, TheFailureMessageKeepsTheHostsWordsBehindMostraDettagli) {
    const ItalianTranslations translations;
    ASSERT_TRUE(translations.Loaded());
    MessageBoxShell shell;
    SeenBox seen;
    AnswerNextBox(seen);
    shell.ShowFailure(nullptr, "Titolo", "Errore nella operazione!",
                      {QString::fromUtf8("La stampante non ha potuto stampare."),
                       "Error 482: the printer is offline"});
    ASSERT_TRUE(seen.seen) << "the box was shown and answered";
    EXPECT_EQ(QMessageBox::Critical, seen.icon);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ("Titolo", seen.title.toStdString());
    EXPECT_EQ("Errore nella operazione!", seen.text.toStdString());
    EXPECT_EQ("La stampante non ha potuto stampare.", seen.informative.toStdString());
    EXPECT_EQ("Error 482: the printer is offline", seen.detailed.toStdString());
    EXPECT_EQ((QStringList{"OK", "Mostra dettagli"}), seen.buttons);
    EXPECT_EQ("Nascondi dettagli", seen.detailsAfterClick.toStdString());
    EXPECT_EQ("Error 482: the printer is offline", seen.shownDetail.toStdString());
}

TEST(MessageBoxShell, WithoutAnErrorTheFailureMessageHasOnlyItsOkButton) {
    MessageBoxShell shell;
    SeenBox seen;
    AnswerNextBox(seen);
    shell.ShowFailure(nullptr, "Titolo", "Errore nella operazione!", {});
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(1, seen.buttons.size());
    EXPECT_TRUE(seen.informative.isEmpty());
    EXPECT_TRUE(seen.detailed.isEmpty());
}

TEST(MessageBoxShell, AWarningHasOneOkButtonAndNoDetail) {
    MessageBoxShell shell;
    SeenBox seen;
    AnswerNextBox(seen);
    shell.ShowWarning(nullptr, "Titolo", "Il margine alto è vuoto");
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(QMessageBox::Warning, seen.icon);
    EXPECT_EQ(1, seen.buttons.size());
    EXPECT_TRUE(seen.informative.isEmpty());
    testing::FakeHost host;
    bool ran = false;
    EXPECT_FALSE(shell.Preview(nullptr, host, [&ran](Host&) { ran = true; }))
        << "no preview without the host's dialog";
    EXPECT_FALSE(ran);
}

// Every error number of the host has a sentence of its own, in Italian, and none repeats the
// host's English; a number the host has no name for and errors of other kinds still get one.
TEST(ErrorReport, EachHostErrorNumberHasItsOwnItalianSentence) {
    const std::vector<ErrorCode> codes = {
        ErrorCode::InvalidArgument, ErrorCode::Overflow,           ErrorCode::DivisionByZero,
        ErrorCode::FileNotFound,    ErrorCode::MemberNotSupported, ErrorCode::InvalidPicture,
        ErrorCode::DeviceError,     static_cast<ErrorCode>(1004)};
    QStringList sentences;
    for (ErrorCode code : codes) {
        const HostError error(code, "what the host says");
        SCOPED_TRACE(error.Number());
        const ErrorReport report = ReportOf(error);
        EXPECT_FALSE(report.sentence.isEmpty());
        EXPECT_FALSE(report.sentence.contains("what the host says"));
        EXPECT_EQ(QStringLiteral("Error %1: what the host says").arg(error.Number()),
                  report.detail);
        EXPECT_FALSE(sentences.contains(report.sentence)) << report.sentence.toStdString();
        sentences.append(report.sentence);
    }
    EXPECT_TRUE(sentences.last().contains("1004")) << "an unnamed number is said as it is";

    const ErrorReport memory = ReportOf(std::bad_alloc());
    EXPECT_TRUE(memory.sentence.contains("memoria")) << memory.sentence.toStdString();
    const ErrorReport other = ReportOf(std::runtime_error("something else"));
    EXPECT_EQ("something else", other.detail.toStdString());
    EXPECT_FALSE(other.sentence.isEmpty());
}

// The window's commands on a fake host, with the program's message boxes: a host error raised
// inside a command is shown by its number's Italian sentence, its English text only behind
// "Mostra dettagli".
TEST(MessageBoxShell, AHostErrorInACommandIsShownInItalianByItsNumber) {
    const ItalianTranslations translations;
    struct Row {
        const char* why;
        std::function<void(testing::FakeHost&, PrinterForm&)> arrange;
        const char* sentenceStart;
        const char* detail;
    };
    const std::vector<Row> rows = {
        {"the printer fails while printing: 482",
         [](testing::FakeHost& host, PrinterForm&) { host.CurrentPrinter().Refuse("Print"); },
         "La stampante non ha potuto stampare", "Error 482: the test surface refuses Print"},
        {"a bottom margin beside the picture too large for a 16-bit number of twips: 6",
         [](testing::FakeHost& host, PrinterForm& form) {
             host.CurrentPrinter().SetScaleSize(11906, 40000);
             form.Comb_Scala->setCurrentIndex(0);  // twips
         },
         "I margini sono troppo grandi per l'unità di misura scelta", "Error 6: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        testing::FakeHost host;
        MessageBoxShell shell;
        PrinterForm form(host, shell, QDir::tempPath());
        form.T_TestoProva->setPlainText("Testo da stampare");
        row.arrange(host, form);
        SeenBox seen;
        AnswerNextBox(seen);
        form.Command1->click();
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(QMessageBox::Critical, seen.icon);
        EXPECT_EQ("Errore nella operazione!", seen.text.toStdString());
        EXPECT_TRUE(seen.informative.startsWith(QString::fromUtf8(row.sentenceStart)))
            << seen.informative.toStdString();
        EXPECT_TRUE(seen.detailed.startsWith(QString::fromUtf8(row.detail)))
            << seen.detailed.toStdString();
        EXPECT_EQ((QStringList{"OK", "Mostra dettagli"}), seen.buttons);
        EXPECT_EQ(seen.detailed, seen.shownDetail);
    }
}

}  // namespace
}  // namespace impaginatore::demo
