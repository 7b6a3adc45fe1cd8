// The window's commands: choose the printer, print the sample text, print the sample picture,
// print the composed document, and preview the text. Each print command copies the options
// panel into the engine first; every failed engine operation shows the failure message and the
// command goes on with its next step.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <exception>

#include "demo/MarginText.h"
#include "demo/PrinterForm.h"
#include "engine/RoomForText.h"
#include "engine/SettingsScope.h"
#include "engine/WholeNumbers.h"

namespace impaginatore::demo {

namespace {

// Characters `first` to `last` of `text`, 1-based and inclusive. Empty when `last` comes before
// `first`; positions outside the text are cut to it.
std::u32string_view Piece(std::u32string_view text, int64_t first, int64_t last) {
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, static_cast<int64_t>(text.size()));
    if (last < first)
        return {};
    return text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

}  // namespace

void PrinterForm::ShowFailure(const ErrorReport& error) {
    shell_.ShowFailure(this, ApplicationTitle(), QString::fromUtf8(kFailureText), error);
}

void PrinterForm::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        // The engine closes nothing when an error passes through it. End the document here (a
        // no-op when none is open), so the next command can start one.
        try {
            MyPrinter->DocumentEnd();
        } catch (const std::exception&) {
            // Ending a job on a failed printer may fail too; the document is closed anyway.
        }
        ShowFailure(ReportOf(error));
    }
}

bool PrinterForm::RoomOrWarn() {
    const bool fits = HasRoomForText(*MyPrinter);
    if (!fits) {
        shell_.ShowWarning(this, ApplicationTitle(),
                           QString::fromUtf8("I margini non lasciano spazio per una riga di "
                                             "testo: ridurli e ripetere la stampa."));
    }
    return fits;
}

void PrinterForm::Cm_ScegliStampante_Click() {
    RunCommand([this] {
        // Confirmed or cancelled, nothing more to do: the engine keeps the choice.
        MyPrinter->ChoosePrinterOptions();
    });
}

void PrinterForm::Cm_StampaTxt_Click() {
    RunCommand([this] {
        if (!ApplyOptions() || !RoomOrWarn())
            return;
        if (!MyPrinter->PrintText(SampleText()))
            ShowFailure();
    });
}

void PrinterForm::Cm_StampaImmagine_Click() {
    RunCommand([this] {
        if (!ApplyOptions())
            return;
        if (!MyPrinter->PrintPicture(samplePicture_, true))
            ShowFailure();
    });
}

void PrinterForm::Command1_Click() {
    RunCommand([this] {
        if (!ApplyOptions() || !RoomOrWarn())
            return;
        // The text cannot change while the command runs: the message box is modal.
        const std::u32string text = SampleText();
        const auto length = static_cast<int64_t>(text.size());
        Impaginatore& engine = *MyPrinter;

        // From now on justified paragraphs have their last line justified too, in this and in
        // every later command.
        engine.DoNotGiustifyLastLine = false;
        if (!engine.DocumentStart())
            ShowFailure();

        // Page 1: the picture at the top, placed by the panel's alignment, and below it as much
        // of the text as fits.
        if (!engine.DocumentPrintPicture(samplePicture_, true, true))
            ShowFailure();
        // The part ends where the count says; a space that its last line broke at is left out,
        // and the rest begins after it (or, after a word split, with the character that did not
        // fit).
        int32_t L1 = 0;
        const bool countedBelow = engine.GetNextPage(text, 1, L1, true);
        if (!countedBelow)
            ShowFailure();
        const TextCut below = engine.CutAfterCount(text, 1, countedBelow, L1);
        if (!engine.DocumentPrintText(Piece(text, 1, below.PieceEnd), true))
            ShowFailure();
        const int32_t S = below.RestStart;

        // Page 2: the picture at the top right, and the text beside it.
        if (!engine.DocumentNewPage())
            ShowFailure();
        {
            SettingsScope rightAligned(engine);
            rightAligned.Set(&Impaginatore::Align, 1);
            if (!engine.DocumentPrintPicture(samplePicture_, true, true))
                ShowFailure();
        }

        // Shrink the text area to the room beside the picture, in the margin unit: down to the
        // picture's height plus one line of "A", and narrowed by the picture's width. The
        // picture control's size is in twips, taken as the surface's scale. The panel's margins
        // come back once the text beside the picture is printed, also when a call on the way
        // raises an error.
        int32_t restStart = 0;  // where the text below the picture begins
        {
            SettingsScope beside(engine);
            const int32_t unit = engine.ScalaMargini;
            const float pageHeight = engine.ScaleHeight();
            const auto surfaceScale = static_cast<int>(engine.ScaleMode());
            const float lineHeight = engine.TextHeight(U"A");
            const TwipsRect picture = GeometryInTwips(*Im_Prova);
            const auto h = static_cast<float>(picture.height);
            const auto w = static_cast<float>(picture.width);
            auto inUnitY = [&](float value) { return engine.ScaleY(value, surfaceScale, unit); };
            auto inUnitX = [&](float value) { return engine.ScaleX(value, surfaceScale, unit); };
            float downMargin = inUnitY(pageHeight);
            downMargin -= inUnitY(h);
            downMargin -= engine.TopMargin;
            downMargin -= inUnitY(lineHeight);
            // A margin that does not fit a 16-bit whole number raises the host's overflow error.
            beside.Set(&Impaginatore::DownMargin, RoundToInt16(downMargin));
            beside.Set(&Impaginatore::RightMargin, RoundToInt16(engine.RightMargin + inUnitX(w)));

            // When the first page took the whole text, S lies beyond it and the measurement
            // reports 0: the text beside the picture is then empty, and so is the rest, so
            // nothing prints twice.
            int32_t L2 = 0;
            const bool countedBeside = engine.GetNextPage(text, S, L2, false);
            if (!countedBeside)
                ShowFailure();
            const TextCut cut = engine.CutAfterCount(text, S, countedBeside, L2);
            restStart = cut.RestStart;

            beside.Set(&Impaginatore::DownMargin,
                       MarginFromText(T_Margine[3]->text()).value_or(engine.DownMargin));
            if (!engine.DocumentPrintText(Piece(text, S, cut.PieceEnd), false))
                ShowFailure();
        }

        // The rest below, at full width, over as many pages as it needs.
        ApplyOptions();
        if (!engine.DocumentPrintText(Piece(text, restStart, length), true))
            ShowFailure();
        if (!engine.DocumentEnd())
            ShowFailure();
    });
}

void PrinterForm::Cm_Anteprima_Click() {
    RunCommand([this] {
        if (!ApplyOptions() || !RoomOrWarn())
            return;
        // The text cannot change while the preview is open: its dialog is modal.
        const std::u32string text = SampleText();
        // The one call of "Stampa Solo Testo", made on the host's current printer: the shell
        // makes a stand-in for the printer current while it lays the pages out, so they break
        // as on paper, and the printer itself when the user prints from the preview.
        const auto printText = [this, text](Host&) {
            if (!MyPrinter->PrintText(text))
                ShowFailure();
        };
        if (!shell_.Preview(this, host_, printText)) {
            shell_.ShowWarning(
                this, ApplicationTitle(),
                QString::fromUtf8("L'anteprima non è disponibile su questo sistema."));
        }
    });
}

}  // namespace impaginatore::demo
