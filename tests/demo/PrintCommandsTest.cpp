// The four commands and the preview, against a fake host printer: what reaches the engine and
// what the printer receives.

#include <QPushButton>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/demo/FormFixture.h"
#include "tests/support/ScriptedPrintDialog.h"

namespace impaginatore::testing {
namespace {

using demo::PrinterForm;

constexpr float kCm = 567;  // twips per centimetre, as the engine converts
constexpr float kPictureWidth = 3784 * 1440.0f / 2540;  // 143 pixels in HIMETRIC, in twips
constexpr float kPictureHeight = 3810 * 1440.0f / 2540;

// The characters that carry text: what must reach the paper exactly once, whatever the line
// breaks and the justification did with spaces and paragraph ends.
std::u32string Ink(std::u32string_view text) {
    std::u32string ink;
    for (char32_t c : text) {
        if (c != U' ' && c != U'\r' && c != U'\n')
            ink.push_back(c);
    }
    return ink;
}

std::u32string InkPrinted(const RecordingSurface& surface) {
    std::u32string ink;
    for (const PrintedLine& line : surface.Printed())
        ink += Ink(line.text);
    return ink;
}

class PrintCommands : public FormFixture {
  protected:
    // Character widths and line height close to Arial 9.75 pt on a printer.
    void UseArialLikeMetrics(RecordingSurface& surface) {
        surface.SetCharWidth(90);
        surface.SetLineHeight(225);
    }
};

TEST_F(PrintCommands, SceltaStampanteCancelledIsSilent) {
    ScriptedPrintDialog dialog;
    dialog.SetAnswer(Cancel());
    host.SetPrintDialog(&dialog);
    Open(std::string("Testo"));
    host.AddPrinter("Seconda");
    const int16_t copies = form->MyPrinter->Copies;
    form->Cm_ScegliStampante->click();
    EXPECT_EQ(1, dialog.Shown());
    EXPECT_EQ("", shell.Describe());
    EXPECT_EQ(host.FirstPrinter(), host.Printer());
    EXPECT_EQ(copies, form->MyPrinter->Copies);
    EXPECT_EQ(1, form->MyPrinter->Orientation);
    EXPECT_EQ("", Printer().LogText()) << "nothing is printed";
}

TEST_F(PrintCommands, SceltaStampanteConfirmedSendsTheNextPrintToTheChosenPrinter) {
    ScriptedPrintDialog dialog;
    host.SetPrintDialog(&dialog);
    Open(std::string("Testo"));
    auto second = host.AddPrinter("Seconda");
    dialog.SetAnswer(Confirm("Seconda", 2, 3));
    form->T_Margine[0]->setText("non letto");  // the printer choice copies no options
    form->Cm_ScegliStampante->click();
    EXPECT_EQ("", shell.Describe()) << "confirmed is silent too";
    EXPECT_EQ(second, host.Printer());
    EXPECT_EQ(3, form->MyPrinter->Copies);
    EXPECT_EQ(2, form->MyPrinter->Orientation);

    form->T_Margine[0]->setText("2");
    form->Cm_StampaTxt->click();
    EXPECT_EQ(1u, second->Printed().size()) << second->LogText();
    EXPECT_EQ(3, second->Copies());
    EXPECT_EQ(2, second->Orientation());
    EXPECT_TRUE(host.FirstPrinter()->Printed().empty());
}

TEST_F(PrintCommands, SceltaStampanteOnAHostWithoutADialogReportsTheError) {
    Open(std::string("Testo"));
    form->Cm_ScegliStampante->click();
    ASSERT_EQ(1u, shell.messages.size());
    EXPECT_EQ(ShownMessage::Failure, shell.messages[0].kind);
    EXPECT_FALSE(shell.messages[0].detail.isEmpty());
    form->Cm_StampaTxt->click();
    EXPECT_EQ(1u, Printer().Printed().size()) << "the program goes on";
}

TEST_F(PrintCommands, StampaSoloTestoPrintsTheSampleTextWithThePanelsOptions) {
    Open(std::string("Prima riga del testo\r\nseconda riga\r\n"));
    form->Cm_StampaTxt->click();

    const Impaginatore& engine = *form->MyPrinter;
    EXPECT_EQ(0, engine.Align);
    EXPECT_EQ(7, engine.ScalaMargini);
    EXPECT_EQ(2.0f, engine.LeftMargin);
    EXPECT_EQ(2.0f, engine.RightMargin);
    EXPECT_EQ(3.0f, engine.TopMargin);
    EXPECT_EQ(2.0f, engine.DownMargin);
    EXPECT_EQ(1, engine.Interlinea);

    const auto& printed = Printer().Printed();
    ASSERT_EQ(2u, printed.size()) << Printer().LogText();
    EXPECT_EQ(U"Prima riga del testo", printed[0].text);
    EXPECT_EQ(U"seconda riga", printed[1].text) << "the CR LF made two paragraphs";
    EXPECT_EQ(2 * kCm, printed[0].x);
    EXPECT_EQ(3 * kCm, printed[0].y);
    EXPECT_EQ(Printer().Font(), form->SampleTextFont()) << "printed in the box's font";
    EXPECT_EQ(1, Printer().JobsEnded());
    EXPECT_EQ("", shell.Describe());
}

TEST_F(PrintCommands, TextEditedWithLfLineEndsReachesTheEngineAsParagraphs) {
    Open(std::nullopt);
    form->T_TestoProva->setPlainText("uno\ndue");
    form->Cm_StampaTxt->click();
    ASSERT_EQ(2u, Printer().Printed().size()) << Printer().LogText();
    EXPECT_EQ(U"due", Printer().Printed()[1].text);
}

TEST_F(PrintCommands, StampaSoloImmaginePlacesThePictureByTheAlignment) {
    Open(std::nullopt);
    form->Op_Margine[1]->setChecked(true);
    form->Cm_StampaImmagine->click();

    const auto& pictures = Printer().Pictures();
    ASSERT_EQ(1u, pictures.size()) << Printer().LogText();
    EXPECT_EQ(3784, pictures[0].widthHimetric);
    EXPECT_EQ(3810, pictures[0].heightHimetric);
    EXPECT_NEAR(kPrinterWidth - 2 * kCm - kPictureWidth, pictures[0].x, 0.01) << "right aligned";
    EXPECT_EQ(3 * kCm, pictures[0].y);
    EXPECT_TRUE(Printer().Printed().empty());
    EXPECT_EQ(1, Printer().JobsEnded());
    EXPECT_EQ("", shell.Describe());
}

TEST_F(PrintCommands, AFailedOperationShowsTheFailureMessageWithTheApplicationsTitle) {
    Open(std::string("Testo"));
    ASSERT_TRUE(form->MyPrinter->DocumentStart());  // a document left open makes PrintText fail
    form->Cm_StampaTxt->click();
    ASSERT_EQ(1u, shell.messages.size());
    const ShownMessage& message = shell.messages[0];
    EXPECT_EQ(ShownMessage::Failure, message.kind);
    EXPECT_EQ("Errore nella operazione!", message.text.toStdString());
    EXPECT_EQ(demo::ApplicationTitle(), message.title);
    EXPECT_EQ("Impaginatore", message.title.toStdString());
    EXPECT_TRUE(message.sentence.isEmpty());
    EXPECT_TRUE(message.detail.isEmpty());
}

TEST_F(PrintCommands, TheComposedDocumentFlowsTheSampleTextBelowAndBesideThePicture) {
    Open(InstalledSampleFile());
    UseArialLikeMetrics(Printer());
    const std::u32string text = form->SampleText();
    form->Command1->click();
    EXPECT_EQ("", shell.Describe());

    const auto& pictures = Printer().Pictures();
    ASSERT_EQ(2u, pictures.size()) << Printer().LogText();
    EXPECT_EQ(1, pictures[0].page);
    EXPECT_EQ(2 * kCm, pictures[0].x) << "page 1: the panel's alignment, left";
    EXPECT_EQ(3 * kCm, pictures[0].y);
    EXPECT_EQ(2, pictures[1].page);
    const float pictureLeft = kPrinterWidth - 2 * kCm - kPictureWidth;
    EXPECT_NEAR(pictureLeft, pictures[1].x, 0.01) << "page 2: forced to the right";
    EXPECT_EQ(3 * kCm, pictures[1].y);

    const float pictureBottom = 3 * kCm + kPictureHeight;
    int besidePicture = 0, belowOnPage2 = 0, onPage3 = 0, onPage1 = 0;
    for (const PrintedLine& line : Printer().Printed()) {
        SCOPED_TRACE(Utf8(line.text));
        const float right = line.x + 90 * static_cast<float>(line.text.size());
        if (line.page == 1) {
            ++onPage1;
            EXPECT_GE(line.y, pictureBottom) << "page 1: text below the picture";
        } else if (line.page == 2 && line.y < pictureBottom) {
            ++besidePicture;
            EXPECT_LE(right, pictureLeft) << "beside the picture, not over it";
            EXPECT_EQ(2 * kCm, line.x);
        } else if (line.page == 2) {
            ++belowOnPage2;
            EXPECT_GE(line.y, pictureBottom);
        } else {
            ++onPage3;
            EXPECT_EQ(3, line.page) << "the sample text fills three pages, no more";
        }
    }
    EXPECT_GT(onPage1, 20);
    EXPECT_GT(besidePicture, 5);
    EXPECT_GT(belowOnPage2, 20);
    EXPECT_GT(onPage3, 0);
    EXPECT_EQ(Utf8(Ink(text)), Utf8(InkPrinted(Printer()))) << "every character exactly once";
    EXPECT_EQ(1, Printer().JobsEnded());

    // The panel's settings are back, and the last lines stay justified from now on.
    const Impaginatore& engine = *form->MyPrinter;
    EXPECT_FALSE(engine.DoNotGiustifyLastLine);
    EXPECT_EQ(2.0f, engine.RightMargin);
    EXPECT_EQ(2.0f, engine.DownMargin);
    EXPECT_EQ(0, engine.Align);
}

TEST_F(PrintCommands, AfterTheComposedDocumentJustifiedLastLinesAreWidenedToo) {
    Open(std::string("uno due tre"));
    form->Op_Margine[3]->setChecked(true);
    form->Cm_StampaTxt->click();
    ASSERT_EQ(1u, Printer().Printed().size()) << Printer().LogText();
    EXPECT_EQ(U"uno due tre", Printer().Printed()[0].text) << "the engine's default";

    form->Command1->click();
    Printer().ClearLog();
    form->Cm_StampaTxt->click();
    ASSERT_EQ(1u, Printer().Printed().size()) << Printer().LogText();
    EXPECT_GT(Printer().Printed()[0].text.size(), 11u) << "the one line is widened";
}

TEST_F(PrintCommands, TheComposedDocumentOfAnEmptyTextPrintsTwoPicturesAndTwoMessages) {
    Open(std::nullopt);
    form->Command1->click();
    EXPECT_EQ(2u, shell.messages.size()) << "both measurements fail\n" << shell.Describe();
    ASSERT_EQ(2u, Printer().Pictures().size());
    EXPECT_EQ(1, Printer().Pictures()[0].page);
    EXPECT_EQ(2, Printer().Pictures()[1].page);
    EXPECT_EQ(1, std::count(Printer().Log().begin(), Printer().Log().end(), "newpage"));
    EXPECT_EQ(U"", InkPrinted(Printer())) << "the empty pieces show nothing\n"
                                          << Printer().LogText();
    EXPECT_EQ(1, Printer().JobsEnded());
}

// When the whole text fits below the first picture, the second measurement starts beyond the
// text: the text beside the picture and the rest are empty, and nothing prints twice.
TEST_F(PrintCommands, TheComposedDocumentPrintsAShortTextOnlyOnce) {
    Open(std::string("Un testo breve.\r\nDue capoversi."));
    form->Command1->click();
    EXPECT_EQ(U"Untestobreve.Duecapoversi.", InkPrinted(Printer())) << Printer().LogText();
    for (const PrintedLine& line : Printer().Printed()) {
        if (!line.text.empty()) {
            EXPECT_EQ(1, line.page) << Utf8(line.text);
        }
    }
    EXPECT_EQ(1u, shell.messages.size()) << "the second measurement has nothing to measure\n"
                                         << shell.Describe();
    EXPECT_EQ(1, Printer().JobsEnded());
}

// The part below the first picture ends at the space where its last line broke. Printed with
// that space, the full last line would be one character too wide and leave an empty line over,
// which on the full page would start a page of its own and push the second picture to page 3.
TEST_F(PrintCommands, APartEndingAtItsBreakSpaceStartsNoExtraPage) {
    // With the fake's 100-twip characters a line holds 96 of them (9638 twips): each block below
    // fills one line exactly, and the space after it is where the line breaks. Page 1 has room
    // for 49 lines below the picture.
    std::string block;
    for (int i = 0; i < 8; ++i)
        block += "abcdefghij ";
    block += "abcdefgh";
    std::string text;
    for (int line = 0; line < 60; ++line)
        text += (line ? " " : "") + block;
    Open(text);
    form->Command1->click();
    EXPECT_EQ("", shell.Describe());

    ASSERT_EQ(2u, Printer().Pictures().size());
    EXPECT_EQ(2, Printer().Pictures()[1].page) << Printer().LogText();
    EXPECT_EQ(1, std::count(Printer().Log().begin(), Printer().Log().end(), "newpage"));
    int onPage1 = 0;
    for (const PrintedLine& line : Printer().Printed()) {
        EXPECT_FALSE(line.text.empty()) << "no empty line anywhere";
        onPage1 += line.page == 1;
    }
    EXPECT_EQ(49, onPage1);
    EXPECT_EQ(Utf8(Ink(form->SampleText())), Utf8(InkPrinted(Printer())));
}

// A line that the fake's 100-twip characters make exactly 9600 wide: a line of the composed
// document holds 96 characters (9638 twips), so the space after such a block is where the line
// breaks. Page 1 has room for 49 lines below the picture.
std::string FullLine() {
    std::string block;
    for (int i = 0; i < 8; ++i)
        block += "abcdefghij ";
    return block + "abcdefgh";
}

// The lines that carry text: an empty piece of the composed document prints a blank line.
std::vector<PrintedLine> TextLines(const RecordingSurface& surface) {
    std::vector<PrintedLine> lines;
    for (const PrintedLine& line : surface.Printed()) {
        if (!line.text.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string FullLines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += (line ? " " : "") + FullLine();
    return text;
}

// Every character of the text once, where the count put it: the part below the first picture
// ends where the count of page 1 ended, its last characters included when they are the text's
// own and not a space that a line break consumed. Right-aligned, a space that went missing would
// move its line one character to the right.
TEST_F(PrintCommands, TheComposedDocumentPrintsATextsOwnLastCharactersWhereTheCountPutThem) {
    struct Row {
        std::string text;
        std::vector<std::string> lines;  // all on page 1, below the picture
        const char* why;
    };
    std::vector<std::string> fullLines(48, FullLine());
    std::vector<std::string> endingShort = fullLines;
    endingShort.push_back("abc ");
    std::vector<std::string> endingFull = fullLines;
    endingFull.push_back(FullLine());
    const Row rows[] = {
        {"a ", {"a "}, "a text ending in a space"},
        {FullLines(48) + " abc ", endingShort,
         "the text ends on the last line of page 1 with a space of its own"},
        {FullLines(49) + " ", endingFull,
         "the text ends on the last line of page 1 with the space that line broke at"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        host = FakeHost();
        shell.messages.clear();
        Open(row.text);
        form->Op_Margine[1]->setChecked(true);
        form->Command1->click();
        EXPECT_EQ(1u, shell.messages.size())
            << "page 1 took the whole text: the second measurement has nothing to measure\n"
            << shell.Describe();

        const float pictureBottom = 3 * kCm + kPictureHeight;
        const float rightEdge = kPrinterWidth - 2 * kCm;
        const std::vector<PrintedLine> printed = TextLines(Printer());
        ASSERT_EQ(row.lines.size(), printed.size()) << Printer().LogText();
        for (size_t i = 0; i < printed.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            EXPECT_EQ(row.lines[i], Utf8(printed[i].text));
            EXPECT_EQ(1, printed[i].page);
            EXPECT_EQ(pictureBottom + 240 * static_cast<float>(i), printed[i].y);
            EXPECT_EQ(rightEdge - 100 * static_cast<float>(row.lines[i].size()), printed[i].x);
        }
        ASSERT_EQ(2u, Printer().Pictures().size());
        EXPECT_EQ(2, Printer().Pictures()[1].page) << "no page of its own for an empty line";
    }
}

// A word split at the end of page 1: the first character that did not fit there begins the text
// beside the second picture, where the second count put it, instead of running below the full
// page.
TEST_F(PrintCommands, AWordSplitAtTheEndOfPage1GoesOnBesideTheSecondPicture) {
    const std::string word(100, 'w');
    Open(FullLines(48) + " " + word);
    form->Command1->click();
    EXPECT_EQ("", shell.Describe());

    const std::vector<PrintedLine> printed = TextLines(Printer());
    ASSERT_EQ(50u, printed.size()) << Printer().LogText();
    EXPECT_EQ(std::string(96, 'w'), Utf8(printed[48].text));
    EXPECT_EQ(1, printed[48].page);
    EXPECT_EQ(std::string(4, 'w'), Utf8(printed[49].text));
    EXPECT_EQ(2, printed[49].page);
    EXPECT_EQ(3 * kCm, printed[49].y) << "the first line beside the picture";
    EXPECT_EQ(2 * kCm, printed[49].x);
    ASSERT_EQ(2u, Printer().Pictures().size());
    EXPECT_EQ(2, Printer().Pictures()[1].page);
}

// An error inside the engine reaches the command: it shows the failure message with the error's
// text, ends the document, and the next command can print.
TEST_F(PrintCommands, AnErrorInsideTheEngineIsReportedAndTheDocumentEnded) {
    struct Row {
        const char* why;
        QPushButton* PrinterForm::*button;
    };
    const std::vector<Row> rows = {
        {"Stampa Solo Testo", &PrinterForm::Cm_StampaTxt},
        {"Stampa Testo E Immagine", &PrinterForm::Command1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        host = FakeHost();
        shell.messages.clear();
        Open(std::string("Testo da stampare"));
        Printer().Refuse("Print");
        (form.get()->*row.button)->click();
        ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
        EXPECT_EQ("Errore nella operazione!", shell.messages[0].text.toStdString());
        EXPECT_EQ("Error 482: the test surface refuses Print",
                  shell.messages[0].detail.toStdString());
        EXPECT_EQ(1, Printer().JobsEnded()) << "the document was ended";

        host.SetPrinter(host.AddPrinter("Funzionante"));
        form->Cm_StampaImmagine->click();
        EXPECT_EQ(1u, shell.messages.size()) << shell.Describe();
        EXPECT_EQ(1u, Printer().Pictures().size()) << "the next command prints";
    }
}

// The composed document changes the alignment for the second picture and the margins for the
// text beside it: a printer that fails there leaves the engine with the panel's settings.
TEST_F(PrintCommands, AComposedDocumentThatFailsOnItsSecondPageLeavesThePanelsSettings) {
    // Raises its device error on `member` once on the second page.
    class FailingPrinter : public FakePrinter {
      public:
        FailingPrinter(std::string member)
            : FakePrinter("Guasta", kPrinterWidth, kPrinterHeight), member_(std::move(member)) {}
        void Print(std::u32string_view text) override {
            Fail("Print");
            FakePrinter::Print(text);
        }
        void SetFont(std::shared_ptr<StdFont> font) override {
            Fail("SetFont");
            FakePrinter::SetFont(std::move(font));
        }

      private:
        void Fail(const std::string& member) const {
            if (page_ == 2 && member == member_)
                throw HostError(ErrorCode::DeviceError, "the printer stopped");
        }
        std::string member_;
    };
    struct Row {
        const char* why;
        std::string member;
    };
    const std::vector<Row> rows = {
        {"the second picture, aligned to the right", "SetFont"},
        {"the text beside it, between shrunken margins", "Print"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        host = FakeHost();
        shell.messages.clear();
        host.SetPrinter(std::make_shared<FailingPrinter>(row.member));
        Open(InstalledSampleFile());
        UseArialLikeMetrics(Printer());
        form->Op_Margine[2]->setChecked(true);  // centred
        form->Command1->click();
        ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
        EXPECT_EQ("Error 482: the printer stopped", shell.messages[0].detail.toStdString());
        EXPECT_EQ(1, std::count(Printer().Log().begin(), Printer().Log().end(), "newpage"))
            << "it failed on the second page\n"
            << Printer().LogText();

        // The settings the panel gives, centred with margins of 2, 2, 3, 2 cm, are those left.
        const Impaginatore& engine = *form->MyPrinter;
        const auto settings = [&engine] {
            return std::tuple(engine.LeftMargin, engine.RightMargin, engine.TopMargin,
                              engine.DownMargin, engine.ScalaMargini, engine.Align,
                              engine.Interlinea);
        };
        const auto left = settings();
        ASSERT_TRUE(form->ApplyOptions());
        EXPECT_EQ(settings(), left);
        EXPECT_EQ(2, engine.Align);
    }
}

// With the unit "Twips" on a sheet taller than 32767 twips the shrunken bottom margin does not
// fit a 16-bit whole number: the host's overflow error, reported as margins too large for their
// unit.
TEST_F(PrintCommands, AShrunkenMarginThatOverflowsIsReported) {
    Open(std::string("Testo"));
    Printer().SetScaleSize(kPrinterWidth, 40000);
    form->Comb_Scala->setCurrentIndex(0);
    form->Command1->click();
    ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
    EXPECT_EQ("Errore nella operazione!", shell.messages[0].text.toStdString());
    EXPECT_TRUE(shell.messages[0].sentence.startsWith(
        QString::fromUtf8("I margini sono troppo grandi per l'unità di misura scelta")))
        << shell.Describe();
    EXPECT_EQ(1, Printer().JobsEnded());
    shell.messages.clear();
    form->Comb_Scala->setCurrentIndex(5);
    form->Command1->click();
    EXPECT_EQ(1u, shell.messages.size()) << "only the short text's empty second measurement\n"
                                         << shell.Describe();
    EXPECT_EQ(2, Printer().JobsEnded());
}

TEST_F(PrintCommands, AMarginThatIsNotANumberPrintsNothingInAnyCommand) {
    Open(std::string("Testo"));
    form->T_Margine[2]->setText("tre");
    for (QPushButton* button :
         {form->Cm_StampaTxt, form->Cm_StampaImmagine, form->Command1, form->Cm_Anteprima}) {
        SCOPED_TRACE(button->text().toStdString());
        shell.messages.clear();
        button->click();
        ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
        EXPECT_EQ(ShownMessage::Warning, shell.messages[0].kind);
        EXPECT_TRUE(shell.messages[0].text.contains("margine alto")) << shell.Describe();
    }
    EXPECT_EQ("", Printer().LogText());
    EXPECT_EQ("", shell.preview->LogText());
    EXPECT_TRUE(form->MyPrinter->DoNotGiustifyLastLine) << "the composed document did not start";

    form->T_Margine[2]->setText("3");
    shell.messages.clear();
    form->Cm_StampaTxt->click();
    EXPECT_EQ("", shell.Describe());
    EXPECT_EQ(1u, Printer().Printed().size()) << "corrected, it prints";
}

TEST_F(PrintCommands, AnteprimaPrintsTheTextOnAPreviewOfTheCurrentPrinter) {
    Open(std::string("Anteprima del testo"));
    form->Op_Margine[2]->setChecked(true);
    form->Cm_Anteprima->click();
    EXPECT_EQ("", shell.Describe());
    EXPECT_EQ(host.Printer(), shell.previewedPrinter);
    ASSERT_EQ(1u, shell.preview->Printed().size()) << shell.preview->LogText();
    EXPECT_EQ(U"Anteprima del testo", shell.preview->Printed()[0].text);
    EXPECT_EQ(1, shell.preview->JobsEnded()) << "a whole document, as on a printer";
    EXPECT_EQ(2, form->MyPrinter->Align) << "with the panel's options";
    EXPECT_EQ(1, shell.previewsShown);
    EXPECT_TRUE(Printer().Printed().empty()) << "nothing reaches the printer";
    EXPECT_EQ(0, Printer().JobsEnded());
    EXPECT_EQ(host.FirstPrinter(), host.Printer()) << "which is current again";
}

// A text of several pages: the preview receives every line, on the page and at the place where
// the printer receives it.
TEST_F(PrintCommands, AnteprimaBreaksThePagesAsThePrinterDoes) {
    std::string text;
    for (int i = 1; i <= 150; ++i)
        text += "Riga " + std::to_string(i) + "\r\n";
    Open(text);
    form->Cm_StampaTxt->click();
    form->Cm_Anteprima->click();
    EXPECT_EQ("", shell.Describe());
    const std::vector<Placed> onPaper = Placements(Printer());
    ASSERT_FALSE(onPaper.empty());
    ASSERT_GE(onPaper.back().page, 3) << Printer().LogText();
    EXPECT_EQ(onPaper, Placements(*shell.preview));
    EXPECT_EQ(PrintedTexts(Printer()), PrintedTexts(*shell.preview));
}

// An error on the preview ends the command with the failure message; the printer is current
// again, and the next command prints on it.
TEST_F(PrintCommands, AnteprimaThatFailsGivesThePrinterBack) {
    Open(std::string("Testo"));
    shell.preview->Refuse("Print");
    form->Cm_Anteprima->click();
    ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
    EXPECT_EQ(ShownMessage::Failure, shell.messages[0].kind);
    EXPECT_EQ(host.FirstPrinter(), host.Printer());

    shell.messages.clear();
    form->Cm_StampaTxt->click();
    EXPECT_EQ("", shell.Describe());
    EXPECT_EQ(1u, Printer().Printed().size()) << Printer().LogText();
    EXPECT_TRUE(shell.preview->Printed().empty());
}

TEST_F(PrintCommands, AnteprimaWithoutAPreviewSaysSo) {
    shell.preview = nullptr;
    Open(std::string("Testo"));
    form->Cm_Anteprima->click();
    ASSERT_EQ(1u, shell.messages.size());
    EXPECT_EQ(ShownMessage::Warning, shell.messages[0].kind);
    EXPECT_EQ(0, shell.previewsShown);
}

}  // namespace
}  // namespace impaginatore::testing
