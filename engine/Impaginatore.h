#pragma once

// Impaginatore: prints plain text and pictures on a drawing surface with four margins, line
// alignment and justification, line spacing, word wrap, automatic page breaks on the printer,
// and a page-capacity query. It draws on the host's current printer or, with the same layout
// rules and no page breaks, on an on-screen object used as a print preview.
//
// Misuse of the document order is reported by results only: false for the document, print and
// one-call operations; 0 (ScaleX, ScaleY) or -1 (the other measurements) with no document open.
// Errors raised by the surface, the printer or a numeric conversion (HostError) are not caught:
// they reach the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <impaginatore/surface/Host.h>
#include <impaginatore/surface/HostError.h>
#include <impaginatore/surface/Picture.h>
#include <impaginatore/surface/StdFont.h>
#include <impaginatore/surface/Surface.h>

namespace impaginatore {

// A counted reference to a drawing surface. The engine names its current surface `Surface`, so
// inside the class the type is spelled through this alias.
using SurfacePtr = std::shared_ptr<Surface>;

// Where a text is cut after a page-capacity count (Impaginatore::CutAfterCount): the piece that
// the count measured, and where the rest of the text begins. 1-based positions, as the count's.
struct TextCut {
    int32_t PieceEnd = 0;   // the piece's last position; StartChar - 1 when the piece is empty
    int32_t RestStart = 0;  // the rest's first position; Len(Text) + 1 when nothing is left
};

class Impaginatore {
  public:
    // Reads the current printer's copies, colour and font as defaults. An error raised by the
    // printer while they are read reaches the caller, and no engine is made. `host` must outlive
    // the engine.
    explicit Impaginatore(Host& host);

    // ---- Public settings: plain fields, no range checks, effective at the next call. ----

    float LeftMargin = 0;  // in the unit ScalaMargini
    float RightMargin = 0;
    float TopMargin = 0;
    float DownMargin = 0;
    int32_t Interlinea = 1;  // line spacing: 1 single, 2 double, 3 triple

    // The font given to the surface before each print call, shared with the caller. Never
    // observed empty: reading it after it was set to nullptr creates a default font, stores it
    // and returns it (so reading is not const).
    std::shared_ptr<StdFont> Font();
    void SetFont(std::shared_ptr<StdFont> font);

    int32_t Align = 0;         // 0 left, 1 right, 2 centred, 3 justified
    int32_t ScalaMargini = 1;  // unit of the margins: 1 twips, 2 points, 4 characters,
                               // 5 inches, 6 millimetres, 7 centimetres; other codes give 0
    bool DoNotGiustifyLastLine = true;  // leave each paragraph's last line unjustified
    int32_t ForeColor = 0;              // text colour, red + 256 * green + 65536 * blue
    std::string Tag;                    // free for the caller; the engine never reads it
    int16_t Copies = 0;                 // applied to the printer when a printer document starts
    int32_t Orientation = 1;            // 1 portrait, 2 landscape
    SurfacePtr ChoosenPrinter;          // the printer the defaults were read from

    // ---- Text and pictures in one call: open a document, print, close it. ----

    bool PrintText(std::u32string_view Text);
    bool PrintPicture(const Picture& Image, bool UsaAllineamento = true);

    // ---- Documents. ----

    // Opens a document on the host's current printer and applies Orientation and Copies to it.
    bool DocumentStart();

    // How much of `Text`, from the 1-based position StartChar, fits in the room left on the
    // page; LastChar receives the end of the last line that fits.
    bool GetNextPage(std::u32string_view Text, int32_t StartChar, int32_t& LastChar,
                     bool CalcolaSpazioRimastoNelFoglioCorrente = true);

    // Where to cut Text after GetNextPage or GetNextPageForObject counted it from StartChar and
    // answered Counted and LastChar, so that the piece prints the lines the count counted and
    // the pieces, one after another, hold every character once:
    //   - nothing counted (LastChar 0, or false before any line): an empty piece; the rest
    //     begins at StartChar;
    //   - a paragraph's end: the piece ends with its CR LF, the rest begins after it;
    //   - a line broken at a space: the line break consumed that space, and the piece ends
    //     before it (printed, it could be the one character that no longer fits the line, and
    //     the print would put out an empty line after it, or start a page for it); the rest
    //     begins after it;
    //   - a word split: the piece ends before the first character that did not fit, which
    //     begins the rest;
    //   - the count ran to the text's end (true with LastChar Len(Text), unless TextGoesOn):
    //     the piece keeps the text's last characters, a final space included, unless the
    //     count's last line broke at that space. To tell, the text's last paragraph is broken
    //     again on the surface and line width of the count: call this right after the count,
    //     before the font or the side margins change. A last character split off onto a line
    //     that the count's room did not hold stays in the piece.
    // TextGoesOn: the count was asked on more than Text (Text followed by a CR LF the caller
    // added, or a text that Text begins), so a LastChar at Text's last character ends a line
    // broken there. A LastChar past Text (the added CR LF counted) takes the whole of Text.
    TextCut CutAfterCount(std::u32string_view Text, int32_t StartChar, bool Counted,
                          int32_t LastChar, bool TextGoesOn = false);

    bool DocumentPrintText(std::u32string_view Text, bool StampaSottoIlPrecedente = true);
    bool DocumentPrintPicture(const Picture& Image, bool StampaSottoIlPrecedente = true,
                              bool UsaAllineamento = true);
    bool DocumentNewPage();

    // ---- Measurements of the open document's surface. ----

    float ScaleX(float Width, std::optional<int> FromScale = std::nullopt,
                 std::optional<int> ToScale = std::nullopt);
    float ScaleY(float Height, std::optional<int> FromScale = std::nullopt,
                 std::optional<int> ToScale = std::nullopt);
    float TextHeight(std::u32string_view Str);
    float TextWidth(std::u32string_view Str);
    float ScaleHeight();
    float ScaleWidth();
    float ScaleMode();

    bool DocumentEnd();

    // ---- The same on an on-screen object (a preview). ----

    bool PrintTextToObject(std::u32string_view Text, SurfacePtr Destination);
    bool PrintPictureToObject(const Picture& Image, SurfacePtr Destination,
                              bool UsaAllineamento = true);
    bool DocumentStartToObject(SurfacePtr Destination);
    bool GetNextPageForObject(std::u32string_view Text, int32_t StartChar, int32_t& LastChar,
                              SurfacePtr Destination);

    // ---- Printer choice. ----

    // Shows the host's Print dialog without an owner window. When the user confirms, the
    // printer of the collection whose DeviceName equals the chosen full name (case-sensitive)
    // becomes the host's current printer, for the whole program; copies and orientation are
    // stored in Copies and Orientation even when no printer matches; true. False, changing
    // nothing, when the dialog is cancelled or fails. Raises HostError(MemberNotSupported) when
    // the host has no Print dialog.
    bool ChoosePrinterOptions();

  private:
    friend struct EngineProbe;  // lets tests read the private geometry

    // Settings and geometry.
    void ConvertMargins();
    void ApplySettings();

    // Line output. Puts one wrapped line on the surface: a new page first when its bottom
    // would fall below PageBottom (printer only), the start given by Align (justification
    // prints it with its spaces widened, Surface::PrintWidened; LineText is not changed), the
    // line, then the extra spacing of Interlinea.
    void PrintLine(std::u32string_view LineText, bool IsLastLine);

    // Text flow. PrintParagraphs cuts the text at each CR LF and hands every paragraph to
    // WrapParagraph, which breaks it completely into lines (views of the paragraph, collected
    // by AppendLine) and then prints them, the last with IsLastLine true.
    void PrintParagraphs(std::u32string_view Text);
    void WrapParagraph(std::u32string_view ParagraphText);
    static void AppendLine(std::vector<std::u32string_view>& LineList,
                           std::u32string_view LineText);

    // Page capacity.
    bool MeasurePage(std::u32string_view Text, int32_t StartChar, int32_t& LastChar, float FromY,
                     float BottomY);
    // Whether the lines of the last paragraph of Text, from StartChar when that lies inside it,
    // end with a line break that consumes the text's final character (a space).
    bool LastSpaceBreaksALine(std::u32string_view Text, int32_t StartChar);

    // Pictures.
    void PlacePicture(const Picture& Image, bool UsaAllineamento);

    // Printer choice.
    bool ShowPrintDialog(const int32_t& owner);

    Host& host_;
    std::shared_ptr<StdFont> font_;

    // Private state. Offsets are whole numbers of twips held as floats.
    double DialogFlags = 0;
    float LeftOffset = 0;
    float RightOffset = 0;
    float TopOffset = 0;  // where a fresh block of output, and each page after a break, starts
    float BottomOffset = 0;
    float LineWidth = 0;   // ScaleWidth - LeftOffset - RightOffset
    float PageBottom = 0;  // lowest CurrentY the bottom of a line may reach
    SurfacePtr Surface;    // the printer or the caller's object
    bool IsPrinter = false;
    bool DocumentOpen = false;
    bool ContinueBelow = false;  // the running call goes on below the previous output
    bool HasPrinted = false;     // something was printed since the document or the last new page
    // WrapParagraph's lines, kept from paragraph to paragraph so that each does not grow a list
    // of its own.
    std::vector<std::u32string_view> WrappedLines;
};

}  // namespace impaginatore
