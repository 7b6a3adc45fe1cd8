// The window as it opens: controls, selections, the sample text and the engine's font, the tab
// order and the layout in twips; resizing and closing.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "demo/TextBoxText.h"
#include "tests/demo/FormFixture.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::testing {
namespace {

using demo::PrinterForm;
using demo::TwipsRect;

class PrinterFormStartup : public FormFixture {};

// Gives one digit per alignment button in index order, 1 for checked. Comparing the whole string
// also catches a second button left checked: "1000" means option 0 is on and the other three are
// off.
QString RadioState(const PrinterForm& form) {
    QString state;
    for (QRadioButton* button : form.Op_Margine)
        state += button->isChecked() ? '1' : '0';
    return state;
}

// The text passed in ends with CR LF on purpose, so that the sample text row can show that exactly
// this last line end goes and the inner one stays.
TEST_F(PrinterFormStartup, StateAtStart) {
    Open(std::string("Testo di prova\r\nseconda riga\r\n"));
    const PrinterForm& f = *form;
    // Both sides are strings so that captions, counts, flags, colours and sizes share one table
    // and one comparison; numbers and booleans go through QString::number first.
    struct Row {
        const char* why;
        QString actual;
        QString expected;
    };
    // Every actual value is read while this list is built, before the first expectation runs, so
    // the rows describe one moment of the window.
    const std::vector<Row> rows = {
        {"caption", f.windowTitle(), "Progetto di Esempio per: Impaginatore - By Velmaro"},
        {"frame caption", f.Frame1->title(), "Opzioni di stampa"},
        {"printer button", f.Cm_ScegliStampante->text(), "Scelta Stampante"},
        {"text button", f.Cm_StampaTxt->text(), "Stampa Solo Testo"},
        {"picture button", f.Cm_StampaImmagine->text(), "Stampa Solo Immagine"},
        {"composed button", f.Command1->text(), "Stampa Testo E Immagine"},
        {"preview button", f.Cm_Anteprima->text(), "Anteprima"},
        {"option 0", f.Op_Margine[0]->text(), "Allinea a Sinistra"},
        {"option 1", f.Op_Margine[1]->text(), "Allinea a Destra"},
        {"option 2", f.Op_Margine[2]->text(), "Allinea al Centro"},
        {"option 3", f.Op_Margine[3]->text(), "Giustifica (Allinea a destra e a sinistra)"},
        {"only the left alignment is selected", RadioState(f), "1000"},
        {"unit label", f.Label2->text(),
         QString::fromUtf8("Unità di misura per i margini:Scala dei :")},
        {"label 0", f.Label3[0]->text(), "Margine Sinistro:"},
        {"label 1, as the window spells it", f.Label3[1]->text(), "Marigne Destro:"},
        {"label 2", f.Label3[2]->text(), "Marigne Alto:"},
        {"label 3", f.Label3[3]->text(), "Marigne Basso:"},
        {"label 4", f.Label3[4]->text(), "Interlinea:"},
        {"left margin", f.T_Margine[0]->text(), "2"},
        {"right margin", f.T_Margine[1]->text(), "2"},
        {"top margin", f.T_Margine[2]->text(), "3"},
        {"bottom margin", f.T_Margine[3]->text(), "2"},
        {"unit entries, unsorted",
         [&] {
             // Joining the entries in index order checks their number, spelling and order at once.
             // The order matters because other tests select a unit by index: 0 is Twips and 5 is
             // Centimetri.
             QStringList entries;
             for (int i = 0; i < f.Comb_Scala->count(); ++i)
                 entries << f.Comb_Scala->itemText(i);
             return entries.join('|');
         }(),
         "Twips|Punti|Caratteri|Pollici|Millimetri|Centimetri"},
        {"unit preset", f.Comb_Scala->currentText(), "Centimetri"},
        {"spacing entries, unsorted",
         [&] {
             QStringList entries;
             for (int i = 0; i < f.Comb_Interlinea->count(); ++i)
                 entries << f.Comb_Interlinea->itemText(i);
             return entries.join('|');
         }(),
         "Singola|Doppia|Tripla"},
        {"spacing preset", f.Comb_Interlinea->currentText(), "Singola"},
        {"lists are selection only",
         QString::number(f.Comb_Scala->isEditable() + f.Comb_Interlinea->isEditable()), "0"},
        {"sample text, its trailing CR LF removed", QString::fromStdU32String(f.SampleText()),
         "Testo di prova\r\nseconda riga"},
        {"sample text font", f.T_TestoProva->font().family(), "Arial"},
        {"sample text size", QString::number(f.T_TestoProva->font().pointSizeF()), "9.75"},
        {"sample text colour", f.T_TestoProva->palette().color(QPalette::Text).name(), "#000000"},
        {"explanatory text background", f.Text1->palette().color(QPalette::Base).name(), "#ffffff"},
        {"picture at natural size",
         QString("%1x%2").arg(f.Im_Prova->pixmap().width()).arg(f.Im_Prova->pixmap().height()),
         "143x144"},
        {"maximised", QString::number(bool(f.windowState() & Qt::WindowMaximized)), "1"},
        {"icon sizes",
         [&] {
             QStringList sizes;
             for (QSize size : f.windowIcon().availableSizes())
                 sizes << QString("%1x%2").arg(size.width()).arg(size.height());
             return sizes.join(' ');
         }(),
         "16x16 32x32"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A non-fatal expectation, so one wrong caption does not hide the rows after it; the trace
        // above tells which row failed.
        EXPECT_EQ(row.expected.toStdString(), row.actual.toStdString());
    }
}

TEST_F(PrinterFormStartup, TheEngineSharesTheSampleBoxsFontObjectAndKeepsItsOtherDefaults) {
    Open(std::nullopt);
    Impaginatore& engine = *form->MyPrinter;
    EXPECT_EQ(form->SampleTextFont(), engine.Font()) << "one object, not a copy";
    const StdFont& font = *engine.Font();
    EXPECT_EQ("Arial", font.Name());
    EXPECT_DOUBLE_EQ(9.75, font.Size());
    EXPECT_EQ(400, font.Weight());
    // One expectation covers the three flags: it fails when at least one is set, without telling
    // which.
    EXPECT_FALSE(font.Italic() || font.Underline() || font.Strikethrough());
    EXPECT_EQ(0, font.Charset());

    // Form_Load touches nothing else: the panel reaches the engine only when a command runs.
    const Impaginatore fresh(host);
    // The expected values come from a second engine built on the same host, not from literals, so
    // this check follows the engine's defaults if they change and still notices panel values
    // copied too early.
    EXPECT_EQ(fresh.Align, engine.Align);
    EXPECT_EQ(fresh.ScalaMargini, engine.ScalaMargini);
    EXPECT_EQ(fresh.LeftMargin, engine.LeftMargin);
    EXPECT_EQ(fresh.Interlinea, engine.Interlinea);
    // Command1 leaves this flag false, so finding it true also shows that no composed document has
    // run.
    EXPECT_TRUE(engine.DoNotGiustifyLastLine);
    EXPECT_EQ(host.FirstPrinter(), engine.ChoosenPrinter);
    EXPECT_EQ("", Printer().LogText()) << "nothing is printed at start";
}

TEST_F(PrinterFormStartup, NoSampleFileGivesAnEmptySampleTextAndNoMessage) {
    Open(std::nullopt);
    EXPECT_EQ(U"", form->SampleText());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ("", shell.Describe());
}

TEST_F(PrinterFormStartup, TheInstalledSampleFileIsItalianTextInParagraphs) {
    Open(InstalledSampleFile());
    const std::u32string text = form->SampleText();
    // Starts at one because n separators divide a text into n + 1 paragraphs: "a CR LF b" has one
    // separator and counts as two. An empty paragraph between two separators counts as well.
    size_t paragraphs = 1;
    // The search resumes two characters on, past the CR LF just found; resuming at the same
    // position would find it again without end.
    for (size_t at = text.find(U"\r\n"); at != std::u32string::npos;
         at = text.find(U"\r\n", at + 2))
        ++paragraphs;
    EXPECT_GE(paragraphs, 5u);
    // Each accented letter is looked for as a single code point, so a file decoded with the wrong
    // encoding fails here even though its paragraphs are counted correctly.
    EXPECT_NE(std::u32string::npos, text.find(U"\u00E0")) << "accented letters: à";
    EXPECT_NE(std::u32string::npos, text.find(U"\u00E8")) << "è";
    EXPECT_FALSE(text.ends_with(U"\r\n")) << "the trailing CR LF is removed";
}

TEST_F(PrinterFormStartup, TheExplanatoryTextHasThirteenLinesEachEndedByCrLf) {
    Open(std::nullopt);
    const std::u32string text = demo::TextOfTextBox(*form->Text1);
    // The box shows the trailing line end as a last empty paragraph, handed back as CR LF.
    EXPECT_TRUE(text.ends_with(U"\r\n"));
    // Counts LF characters, so the trailing line end is included: thirteen line ends close
    // thirteen lines, and no unfinished fourteenth line follows.
    EXPECT_EQ(13, std::count(text.begin(), text.end(), U'\n'));
    EXPECT_NE(std::u32string::npos, text.find(U"(ma anche complessi \r\n:-))"));
    EXPECT_NE(std::u32string::npos,
              text.find(U"La classe permette di stampare in due modalità diverse:\r\n\t- "));
}

TEST_F(PrinterFormStartup, ControlsSitWhereTheirTwipsSay) {
    Open(std::nullopt);
    // The pixel column below holds only at this density: 1440 twips per inch / 96 dots per inch =
    // 15. At another density every row would fail, so the test stops here instead.
    ASSERT_EQ(96, form->DotsPerInch()) << "the offscreen screen; 15 twips per pixel";
    struct Row {
        const char* why;
        QWidget* control;
        TwipsRect twips;
        QRect pixels;
    };
    // Rectangles are left, top, width, height. All the twips values are multiples of 15, so they
    // convert to whole pixels and back without rounding: Text1 is 10215 / 15 = 681 pixels wide. A
    // new row needs such multiples too.
    const std::vector<Row> rows = {
        {"Text1", form->Text1, {0, 120, 10215, 1095}, {0, 8, 681, 73}},
        {"T_TestoProva", form->T_TestoProva, {0, 1320, 10335, 1455}, {0, 88, 689, 97}},
        {"Frame1", form->Frame1, {2400, 2880, 3855, 3615}, {160, 192, 257, 241}},
        {"Command1, taller", form->Command1, {6360, 4080, 1815, 615}, {424, 272, 121, 41}},
        {"Cm_StampaImmagine",
         form->Cm_StampaImmagine,
         {6360, 3720, 1815, 375},
         {424, 248, 121, 25}},
        {"preview below the four",
         form->Cm_Anteprima,
         {6360, 4800, 1815, 375},
         {424, 320, 121, 25}},
        {"Im_Prova, 143 x 144 pixels", form->Im_Prova, {120, 3000, 2145, 2160}, {8, 200, 143, 144}},
        {"Op_Margine(3), in the frame",
         form->Op_Margine[3],
         {120, 960, 3375, 255},
         {8, 64, 225, 17}},
        {"Comb_Scala, in the frame", form->Comb_Scala, {600, 1560, 2655, 315}, {40, 104, 177, 21}},
        {"T_Margine(3), in the frame",
         form->T_Margine[3],
         {1680, 2640, 735, 285},
         {112, 176, 49, 19}},
        {"Comb_Interlinea, in the frame",
         form->Comb_Interlinea,
         {1680, 3000, 1575, 315},
         {112, 200, 105, 21}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Qt gives the geometry relative to the parent widget, so the rows marked as in the frame
        // count from the corner of Frame1, not from that of the window.
        EXPECT_EQ(row.pixels, row.control->geometry());
        const TwipsRect twips = form->GeometryInTwips(*row.control);
        EXPECT_EQ(row.twips.left, twips.left);
        EXPECT_EQ(row.twips.top, twips.top);
        EXPECT_EQ(row.twips.width, twips.width);
        EXPECT_EQ(row.twips.height, twips.height);
    }
    // Confirms the parent that the frame-relative positions above depend on.
    EXPECT_EQ(form->Frame1, form->Comb_Scala->parentWidget());
}

TEST_F(PrinterFormStartup, TabOrderFollowsTheTabPositions) {
    Open(std::nullopt);
    const PrinterForm& f = *form;
    const std::vector<QWidget*> expected = {
        f.Text1,         f.T_TestoProva,  f.Cm_ScegliStampante, f.Cm_StampaTxt,
        f.Command1,      f.Op_Margine[0], f.Op_Margine[1],      f.Op_Margine[2],
        f.Op_Margine[3], f.Comb_Scala,    f.T_Margine[0],       f.T_Margine[1],
        f.T_Margine[2],  f.T_Margine[3],  f.Comb_Interlinea,    f.Cm_StampaImmagine,
        f.Cm_Anteprima};
    std::vector<QWidget*> chain;
    QWidget* w = f.Text1;
    // The focus chain is a ring that also passes through widgets Tab does not stop at, so only the
    // expected ones are collected. The test comes after the step because the walk starts on the
    // widget that ends it. The size limit stops a walk that keeps meeting expected widgets without
    // returning to Text1.
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end())
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != f.Text1 && chain.size() <= expected.size());
    // Object names make a failure readable, where the raw pointers would print as addresses.
    auto names = [](const std::vector<QWidget*>& widgets) {
        std::string out;
        for (QWidget* widget : widgets)
            out += widget->objectName().toStdString() + " ";
        return out;
    };
    EXPECT_EQ(names(expected), names(chain));
    // These widgets are filtered out of the walk above, so their place outside the tab order is
    // checked here. The casts give the list the single element type that the loop needs.
    for (QWidget* label : {static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.Label3[0]),
                           static_cast<QWidget*>(f.Frame1), static_cast<QWidget*>(f.Im_Prova)}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(Qt::NoFocus, label->focusPolicy());
    }
}

TEST_F(PrinterFormStartup, ClosingTheWindowEndsTheProgram) {
    Open(std::nullopt);
    form->show();
    // With Qt's default the loop would end by itself when the last window closes, and the test
    // would pass even if the form did nothing.
    QApplication::setQuitOnLastWindowClosed(false);  // only Form_Unload may end the loop
    // Queued so that the close happens inside the running loop; a request to quit made before exec
    // starts has no effect.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // Turns a hang into a failure: after five seconds the loop ends with 7, which cannot be
    // mistaken for the 0 of a normal end.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(0, QApplication::exec()) << "7: the program was still running after the close";
    guard.stop();
    // The setting belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_FALSE(form->isVisible());
}

class PrinterFormResize : public FormFixture {
  protected:
    void SetUp() override {
        Open(std::nullopt);
        // The form opens maximised, while these tests need a window that takes the sizes they give
        // it.
        form->showNormal();
        // Qt holds back resize events for a window that is not shown yet. A failed assertion in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    int TextBoxWidth(QWidget* box) { return form->GeometryInTwips(*box).width; }
};

TEST_F(PrinterFormResize, BothTextBoxesTakeTheClientWidthLess450Twips) {
    // 9000 - 450 = 8550 twips, which is 570 pixels at 15 twips each.
    form->resize(600, 400);  // 9000 twips
    EXPECT_EQ(8550, TextBoxWidth(form->Text1));
    EXPECT_EQ(8550, TextBoxWidth(form->T_TestoProva));
    EXPECT_EQ(120, form->GeometryInTwips(*form->Text1).top) << "nothing else moves";
    EXPECT_EQ(1095, form->GeometryInTwips(*form->Text1).height);
    EXPECT_EQ(6360, form->GeometryInTwips(*form->Command1).left);

    form->showMaximized();
    // Runs the event loop briefly so that the new size can arrive before it is read.
    QTest::qWait(20);
    const int client = form->width() * 15;
    EXPECT_EQ(client - 450, TextBoxWidth(form->Text1)) << "after maximising";
    EXPECT_EQ(client - 450, TextBoxWidth(form->T_TestoProva));
}

TEST_F(PrinterFormResize, ANarrowClientAreaGivesWidthZeroNotNegative) {
    // 300 - 450 would be -150, which has to become 0.
    form->resize(20, 400);  // 300 twips
    EXPECT_EQ(0, form->T_TestoProva->width());
    EXPECT_EQ(0, form->Text1->width());
    // 600 - 450 = 150 twips, or 10 pixels: the boxes grow again after having been at zero.
    form->resize(40, 400);  // 600 twips
    EXPECT_EQ(150, TextBoxWidth(form->Text1));
}

TEST_F(PrinterFormResize, AMinimisedWindowLeavesTheWidthsAlone) {
    // Sets a known width of 8550 twips before minimising, to compare with at the end.
    form->resize(600, 400);
    form->showMinimized();
    QTest::qWait(20);
    if (!form->isMinimized())
        GTEST_SKIP() << "this platform does not minimise windows";
    // 300 pixels are 4500 twips, so a handler that did not heed the minimised state would set
    // 4050.
    form->resize(300, 400);
    EXPECT_EQ(8550, TextBoxWidth(form->Text1));
}

}  // namespace
}  // namespace impaginatore::testing
