// The window fed bad input, on the Qt host's PDF printer: margins that are negative, huge or
// leave no room, odd texts, and the engine's Align and Interlinea set out of range. Each either
// prints every visible character (read back with poppler) or shows one message and leaves no
// PDF; the next print works.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <vector>

#include "demo/PrinterForm.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// What poppler gives back of a text printed whole: no blanks, no control characters, accents
// composed with their letters.
QString Visible(const QString& text) {
    QString visible;
    for (QChar c : text) {
        if (c.unicode() > u' ' && c.unicode() != 0x7F)
            visible += c;
    }
    return visible;  // accents come back as written, composed or not
}

QString Printed(const PdfDocument& pdf) {
    std::string text;
    for (int page = 0; page < pdf.Pages(); ++page) {
        for (const PdfWord& word : pdf.Words(page))
            text += word.text;
    }
    return QString::fromStdString(text);
}

class BadInputCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        host.SetPrinter(host.PdfPrinter());
        form = std::make_unique<demo::PrinterForm>(host, shell, QString());
        form->Op_Margine[0]->setChecked(true);
    }
    QStringList Files() const { return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden); }

    ScopedPdfFolder folder;
    host::QtHost host;
    RecordingShell shell;
    std::unique_ptr<demo::PrinterForm> form;
};

TEST_F(BadInputCommands, MarginsAreRefusedOrPrintAllTheText) {
    struct Row {
        const char* why;
        std::array<const char*, 4> margins;  // in centimetres
        const char* message;                 // nullptr: it prints
    };
    const std::vector<Row> rows = {
        // The engine prints a character to a line where no word fits: all of it still shows.
        {"half a centimetre across", {"15", "5.5", "2", "2"}, nullptr},
        {"a margin too large for its unit", {"1e30", "2", "2", "2"}, "troppo grandi per l'unità"},
        {"zero margins", {"0", "0", "0", "0"}, nullptr},
        {"no room across", {"11", "11", "2", "2"}, "spazio per una riga"},
        {"no room down", {"2", "2", "15", "15"}, "spazio per una riga"},
        {"a negative left margin", {"-4", "2", "2", "2"}, "negativo"},
        {"a negative top margin", {"2", "2", "-1", "2"}, "negativo"},
    };
    form->Comb_Scala->setCurrentIndex(5);  // centimetres
    const QString text = QStringLiteral("Alcune parole di prova\nsu due righe");
    form->T_TestoProva->setPlainText(text);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        shell.messages.clear();
        for (int i = 0; i < 4; ++i)
            form->T_Margine[i]->setText(row.margins[i]);
        const QStringList before = Files();
        if (row.message) {
            // Each command that prints the text refuses such margins the same way, and the
            // preview stays blank.
            for (QPushButton* command : {form->Cm_StampaTxt, form->Command1, form->Cm_Anteprima}) {
                SCOPED_TRACE(command->objectName().toStdString());
                shell.messages.clear();
                shell.preview->ClearLog();
                command->click();
                ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
                EXPECT_TRUE(shell.messages[0].text.contains(QString::fromUtf8(row.message)) ||
                            shell.messages[0].sentence.contains(QString::fromUtf8(row.message)))
                    << shell.Describe();
                EXPECT_FALSE(shell.messages[0].sentence.contains(QStringLiteral("overflow")))
                    << "the window's words, not the engine's";
                EXPECT_EQ(before, Files()) << "no PDF";
                EXPECT_TRUE(shell.preview->Printed().empty()) << shell.preview->LogText();
            }
        } else {
            form->Cm_StampaTxt->click();
            EXPECT_EQ("", shell.Describe());
            ASSERT_EQ(before.size() + 1, Files().size());
            EXPECT_EQ(Visible(text), Printed(PdfDocument(host.PdfPrinter()->LastFile())));
        }
    }
}

TEST_F(BadInputCommands, OddTextsPrintEveryVisibleCharacter) {
    QString longWord;
    for (int i = 0; i < 100000; ++i)
        longWord += QChar(u'a' + i % 26);
    const std::vector<std::pair<const char*, QString>> rows = {
        {"an empty text", QString()},
        {"only line ends", QStringLiteral("\r\n\r\n\r\n")},
        {"control characters", QString::fromUtf8("a\x01"
                                                 "b\tc\x07"
                                                 "d e\x1B"
                                                 "f")},
        {"combining accents", QString::fromUtf8("e\xCC\x81t\xC3\xA9 n\xCC\x83o")},
        {"right to left and Latin", QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D latin")},
        // Devanagari and Khmer, which no face of the tests' fonts has, and colour emoji.
        {"scripts no face has", QStringLiteral(u"\u0928\u092e\u0938\u094d\u0924\u0947 "
                                               u"\u1780\u17d2\u179a\u17bb\u1784")},
        {"colour emoji", QStringLiteral(u"festa \U0001F389 ok \U0001F44D\U0001F3FD")},
        {"a 100,000-character word", longWord},
    };
    form->Comb_Scala->setCurrentIndex(5);
    for (const auto& [why, text] : rows) {
        SCOPED_TRACE(why);
        shell.messages.clear();
        form->T_TestoProva->setPlainText(text);
        form->Cm_StampaTxt->click();
        EXPECT_EQ("", shell.Describe());
        const QString printed = Printed(PdfDocument(host.PdfPrinter()->LastFile()));
        // poppler may give right-to-left letters in display order: those are compared as sets.
        auto sorted = [](QString letters) {
            std::sort(letters.begin(), letters.end());
            return letters;
        };
        EXPECT_TRUE(printed == Visible(text) ||
                    (QString(why).startsWith("right") && sorted(printed) == sorted(Visible(text))))
            << printed.left(200).toStdString();
    }
}

// Align and Interlinea are the engine's properties: a program may set any number. Out of range
// they either print the whole text or fail the call; nothing crashes and nothing is lost.
// (Interlinea 0 or less moves lines up over each other by design; not checked here.)
TEST_F(BadInputCommands, AlignAndInterlineaOutOfRangeThroughTheEngine) {
    const std::u32string text = U"Alcune parole di prova\r\nsu due righe";
    struct Row {
        const char* why;
        int32_t align;
        int32_t interlinea;
    };
    const std::vector<Row> rows = {
        {"Align 4", 4, 1},
        {"Align -1", -1, 1},
        {"Align huge", 1 << 30, 1},
        {"Interlinea 4", 0, 4},
        {"Interlinea huge", 0, 1 << 30},
    };
    Impaginatore& engine = *form->MyPrinter;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine.Align = row.align;
        engine.Interlinea = row.interlinea;
        const QStringList before = Files();
        bool printed = false;
        std::string error;
        try {
            printed = engine.PrintText(text);
        } catch (const HostError& raised) {
            error = raised.what();
        }
        if (printed) {
            ASSERT_EQ(before.size() + 1, Files().size());
            EXPECT_EQ(Visible(QString::fromStdU32String(text)),
                      Printed(PdfDocument(host.PdfPrinter()->LastFile())));
        } else {
            EXPECT_NE("", error) << "a failure says why";
            EXPECT_EQ(before, Files());
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
