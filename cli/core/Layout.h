#pragma once

// How impagina lays a job out with the engine: the options become the engine's settings, and
// the texts are fed to an open document in pieces of whole paragraphs continuing below, a form
// feed starting a new page, each file after the first starting on a new page, and a picture at
// the top of the first page with the text below it or beside it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Options.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/SheetMargins.h"
#include "cli/core/WholeDecoding.h"
#include "engine/Impaginatore.h"

namespace impaginatore::cli {

struct InputFile {
    std::string name;  // as given on the command line; "-" for standard input
    EncodedInput input;
};

struct Job {
    std::vector<InputFile> files;
    std::optional<Picture> picture;  // --picture or --picture-beside
    bool pictureBeside = false;
    bool reflow = false;  // --reflow: the files' hard-wrapped paragraphs joined (Reflow.h)

    // Lines for the top and bottom margins of every page (empty for none), with %p, %P, %f.
    std::u32string header, footer;
    int32_t headerAlign = 2, footerAlign = 2;
    bool Decorated() const { return !header.empty() || !footer.empty(); }
    // The printer's unprintable border: the header and footer are centred in their margins as
    // those lie on the sheet, kept inside the printable part of each margin.
    SheetBorder border;
    // Whether the header or the footer gives the page count (%P), which a first run finds.
    bool CountsPages() const;
};

// Copies the layout options into the engine's settings. The font is a copy of the engine's
// (the printer's) font with the options applied, so the printer's own object stays as it was.
void ApplyOptions(const Options& options, Impaginatore& engine);

// Fails unless a line of text fits between the margins of an empty page; a margin too large for
// its unit fails too. Call with no document open.
void CheckRoom(Impaginatore& engine);

// The texts of one page each: `text` cut at every form feed. A line end right after a form feed
// belongs to it, and a form feed that ends the text adds no empty page.
std::vector<std::u32string_view> SplitPages(std::u32string_view text);

class PageReader;

class LayoutDriver {
  public:
    // Called after each piece: how many characters of the job are done.
    using Progress = std::function<void(size_t charactersDone)>;

    // A paragraph longer than this many characters is read and printed a piece at a time.
    static constexpr size_t kLongParagraph = 1 << 16;

    // `printer` is the surface of the engine's documents (the host's current printer): the
    // driver reads where the output stands on it.
    LayoutDriver(Impaginatore& engine, Surface& printer, size_t longParagraph = kLongParagraph)
        : engine_(engine), printer_(printer), longParagraph_(longParagraph) {}

    // Prints the whole job into the open document. Without header or footer the engine breaks
    // the pages; with them the job is printed page by page, each page's text cut where the
    // page-capacity query says, between the header and the footer.
    void Print(const Job& job, const Progress& progress = {});

    // The page count that %P stands for (from a run on a CountingSurface); 0 before it is known.
    // Without it Print lays the pages out with no header or footer, and checks them once the
    // last page is laid out, with %P the pages it made: a header or footer that fits its margin
    // changes nothing else on its page, so these are the pages a run given that count prints,
    // and the edges are refused exactly when that run refuses them (with one width of %P
    // counted and another printed, an edge could fit its margin in one run and not the other).
    void SetPageCount(int pages) { pageCount_ = pages; }

    // How many characters of the first file's engine text fit on the first page, picture included,
    // as the engine's page-capacity query counts them. Prints into the open document: use a
    // document that draws nothing.
    size_t FitOnFirstPage(const Job& job);

  private:
    // The answer of the page-capacity query from the reading position of `page`, and the text
    // its positions refer to.
    struct Measured {
        std::u32string_view text;  // the page from the reading position, whole paragraphs
        bool counted = false;
        int32_t lastChar = 0;
    };
    // Asks the query on a piece of whole paragraphs ahead, a larger one while the answer reaches
    // the piece's end, so that it is the answer the rest of the page as one text would give.
    Measured MeasureAhead(PageReader& page, bool below);
    // The page-capacity query on `text` from its start, with a CR LF after it when it does not
    // end with one: on a text that ends without, a last line that fits and a last character
    // split off onto a line that does not both answer the text's length.
    bool Count(std::u32string_view text, bool below, int32_t& lastChar);
    // Places the picture of the first page, printing beside it what fits there and reading past
    // that.
    void PlacePicture(const Job& job, PageReader& page);
    // Prints the rest of the page below the output so far, a few paragraphs per call.
    void PrintBelow(PageReader& page, const Progress& progress);
    // Prints the paragraph at the reading position, longer than longParagraph_, below the
    // output so far: a few pages of its lines per call, the rest of it once that is short.
    void PrintLongParagraph(PageReader& page, const Progress& progress);
    // Prints the first lines of `paragraph`, the beginning of a paragraph from one of its line
    // starts, that are the paragraph's whatever follows, as the whole paragraph prints them;
    // returns the characters they took (a space they break at included). 0, printing nothing,
    // when the view is too short to tell.
    size_t PrintLinesOf(std::u32string_view paragraph);
    // A paragraph's beginning printed as it prints within the paragraph: its last line is not
    // the paragraph's last.
    void PrintGoingOn(std::u32string_view piece, bool below);
    // Whether the lines the page-capacity query counted in `text` before `next` are those of the
    // whole text it is the beginning of, whatever follows: a paragraph of it ends after `next`,
    // or it holds more than a line's width after `next`.
    bool Settled(std::u32string_view text, size_t next);
    // Page by page, for headers and footers.
    void PrintPaged(const Job& job, const Progress& progress);
    // One page's piece of text, measured to fit: printed without a page break, and a
    // paragraph that goes on next page justified to its end.
    void PrintPiece(std::u32string_view piece, bool below, bool endsParagraph);
    // The header (top) or footer of page `page` of `fileName`, centred in its margin, when the
    // page count is known or the job shows none. Raises Failure when its lines do not fit there.
    void PrintEdge(const Job& job, bool top, int page, const std::string& fileName);
    // Checks the header and footer of every page, as PrintEdge would print them with `pages`
    // for %P; `lastPages` holds the last page of each file of the job.
    void CheckEdges(const Job& job, const std::vector<int>& lastPages, int pages);
    // Where the lines of the header (top) or footer `line` begin, in whole twips from the
    // printable area's top: centred in its margin on the sheet (the engine's margin and the
    // job's border), but not in the border. Raises Failure, naming the option, when the margin is
    // lower than one line or does not hold them all. With the engine's margins in twips.
    float PlaceEdge(bool top, std::u32string_view line, const SheetBorder& border);
    // How high `line` prints, in twips, as the engine wraps it between the side margins: its
    // first line's height and the spacing of the others; more than `margin` when it does not
    // fit that height. With the engine's margins in twips.
    float EdgeHeight(std::u32string_view line, float margin);
    // Where a piece of `text` from `start` (an index) ends when the page-capacity query,
    // counting from there (as Count asks it, or on a view into a longer paragraph), answered
    // `counted` and `lastChar`, and where the rest begins: the engine's CutAfterCount, in
    // indices.
    struct Cut {
        size_t end = 0;   // index after the piece's last character
        size_t next = 0;  // index of the rest's first character
    };
    Cut CutAt(std::u32string_view text, size_t start, bool counted, int32_t lastChar);

    Impaginatore& engine_;
    Surface& printer_;
    size_t longParagraph_;
    size_t done_ = 0;  // characters of the job handed to the engine
    int pageCount_ = 0;
};

}  // namespace impaginatore::cli
