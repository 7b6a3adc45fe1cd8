#include "cli/core/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/core/PageReader.h"
#include "engine/RoomForText.h"
#include "engine/SettingsScope.h"

namespace impaginatore::cli {

namespace {

// A piece handed to the engine in one call holds whole paragraphs and at least this many
// characters (unless the text ends first): small enough for a progress line that moves, large
// enough that the calls cost nothing.
constexpr size_t kPieceCharacters = 4096;

// The page-capacity query is first asked on whole paragraphs of at least this many characters
// ahead, more than a page holds in any usual layout.
constexpr size_t kQueryCharacters = 65536;

constexpr std::u32string_view kParagraphEnd = U"\r\n";

// The header or footer `pattern` of page `page` of `fileName`, %P standing for `pages`.
std::u32string EdgeText(const std::u32string& pattern, int page, int pages,
                        const std::string& fileName) {
    std::u32string line;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (pattern[i] != U'%' || (next != U'p' && next != U'P' && next != U'f' && next != U'%')) {
            line += pattern[i];
            continue;
        }
        ++i;
        if (next == U'%')
            line += U'%';
        else if (next == U'f')
            line += DecodeText(fileName == "-" ? "standard input" : fileName).text;
        else
            line += DecodeText(std::to_string(next == U'p' ? page : pages)).text;
    }
    return line;
}

// For the life of `scope`, the engine's four margins are in twips, converted from the caller's
// unit by the open document's surface: a header or footer is measured and printed with the top
// and bottom margins it sets in twips, between the same side margins for both (left in the
// caller's unit, they would be read as twips, and the measured line would be nearly the sheet's
// width), and put where it was measured to go, in whole twips whatever the unit.
void MarginsInTwips(SettingsScope& scope, Impaginatore& engine) {
    const int32_t unit = engine.ScalaMargini;
    scope.Set(&Impaginatore::LeftMargin, engine.ScaleX(engine.LeftMargin, unit, kTwips));
    scope.Set(&Impaginatore::RightMargin, engine.ScaleX(engine.RightMargin, unit, kTwips));
    scope.Set(&Impaginatore::TopMargin, engine.ScaleY(engine.TopMargin, unit, kTwips));
    scope.Set(&Impaginatore::DownMargin, engine.ScaleY(engine.DownMargin, unit, kTwips));
    scope.Set(&Impaginatore::ScalaMargini, kTwips);
}

}  // namespace

bool Job::CountsPages() const {
    // Read as PrintEdge reads the patterns: %p, %P, %f and %% are taken two characters at a time.
    for (const std::u32string* pattern : {&header, &footer}) {
        for (size_t i = 0; i + 1 < pattern->size(); ++i) {
            if ((*pattern)[i] != U'%')
                continue;
            const char32_t next = (*pattern)[i + 1];
            if (next == U'P')
                return true;
            if (next == U'p' || next == U'f' || next == U'%')
                ++i;
        }
    }
    return false;
}

void ApplyOptions(const Options& options, Impaginatore& engine) {
    if (options.left)
        engine.LeftMargin = *options.left;
    if (options.right)
        engine.RightMargin = *options.right;
    if (options.top)
        engine.TopMargin = *options.top;
    if (options.bottom)
        engine.DownMargin = *options.bottom;
    engine.ScalaMargini = options.unit;
    if (options.align)
        engine.Align = *options.align;
    engine.DoNotGiustifyLastLine = !options.justifyLastLine;
    if (options.spacing)
        engine.Interlinea = *options.spacing;

    auto font = std::make_shared<StdFont>(*engine.Font());
    if (options.font)
        font->SetName(*options.font);
    if (options.size)
        font->SetSize(*options.size);
    if (options.bold)
        font->SetBold(true);
    if (options.italic)
        font->SetItalic(true);
    engine.SetFont(std::move(font));

    if (options.color)
        engine.ForeColor = *options.color;
    if (options.copies)
        engine.Copies = *options.copies;
    engine.Orientation = options.landscape ? 2 : 1;
}

void CheckRoom(Impaginatore& engine) {
    bool fits = false;
    try {
        fits = HasRoomForText(engine);
    } catch (const HostError& error) {
        if (error.Code() == ErrorCode::Overflow)
            throw Failure("--margins: a margin is too large for its unit");
        throw;
    }
    if (!fits) {
        throw Failure(
            "the margins leave no room for a single line of text on the page (see "
            "--margins and --unit)");
    }
}

std::vector<std::u32string_view> SplitPages(std::u32string_view text) {
    std::vector<std::u32string_view> pages;
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find(U'\f', start);
        pages.push_back(text.substr(
            start, feed == std::u32string_view::npos ? std::u32string_view::npos : feed - start));
        if (feed == std::u32string_view::npos)
            break;
        start = feed + 1;
        if (text.substr(start, kParagraphEnd.size()) == kParagraphEnd)
            start += kParagraphEnd.size();
    }
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

void LayoutDriver::Print(const Job& job, const Progress& progress) {
    done_ = 0;
    if (job.Decorated()) {
        PrintPaged(job, progress);
        return;
    }
    bool firstPage = true;
    for (const InputFile& file : job.files) {
        PageReader page(file.input, PageReader::kPieceBytes, job.reflow);
        while (page.NextPage()) {
            if (!firstPage)
                engine_.DocumentNewPage();
            if (firstPage && job.picture) {
                PlacePicture(job, page);
            } else if (page.AtPageEnd()) {
                // An empty page still makes a page: an empty input prints one blank page.
                engine_.DocumentPrintText(U"", true);
            }
            firstPage = false;
            PrintBelow(page, progress);
        }
    }
}

size_t LayoutDriver::FitOnFirstPage(const Job& job) {
    if (job.files.empty())
        return 0;
    PageReader page(job.files.front().input, PageReader::kPieceBytes, job.reflow);
    page.NextPage();
    const size_t before = done_;
    if (job.picture)
        PlacePicture(job, page);
    size_t used = done_ - before;  // beside the picture
    if (!page.AtPageEnd()) {
        const Measured measured = MeasureAhead(page, true);
        used += CutAt(measured.text, 0, measured.counted, measured.lastChar).next;
    }
    return used;
}

LayoutDriver::Measured LayoutDriver::MeasureAhead(PageReader& page, bool below) {
    // The query reads no character before its start, and a text of whole paragraphs ends where
    // a longer one has a paragraph end: the answers agree unless this one counted to the end. A
    // text that ends inside a long paragraph agrees when what follows the answer settles it.
    for (size_t ahead = kQueryCharacters;;) {
        Measured measured;
        measured.text = page.Ahead(ahead, 2 * ahead);
        measured.counted = Count(measured.text, below, measured.lastChar);
        const std::u32string_view text = measured.text;
        if (measured.lastChar < 0 || page.EndsAfter(text.size()))
            return measured;
        if (static_cast<size_t>(measured.lastChar) < text.size() &&
            (text.ends_with(kParagraphEnd) ||
             Settled(text, CutAt(text, 0, measured.counted, measured.lastChar).next))) {
            return measured;
        }
        ahead = std::max(ahead * 2, text.size());
    }
}

bool LayoutDriver::Settled(std::u32string_view text, size_t next) {
    // Counted lines that end a paragraph of the text, or are followed by one's end.
    if (text.find(kParagraphEnd, next >= 2 ? next - 2 : 0) != std::u32string_view::npos)
        return true;
    // More than the sheet's width after them: no line before is the paragraph's last (the
    // paragraph's rest is wider still: a text is never narrower than a piece of it), and each
    // ends where the text past the view cannot move it, since that lies beyond a line's width.
    const float sheet = printer_.ScaleWidth();
    for (size_t length = 64;; length *= 2) {
        if (engine_.TextWidth(text.substr(next, length)) > sheet)
            return true;
        if (length >= text.size() - next)
            return false;
    }
}

bool LayoutDriver::Count(std::u32string_view text, bool below, int32_t& lastChar) {
    if (text.ends_with(kParagraphEnd))
        return engine_.GetNextPage(text, 1, lastChar, below);
    std::u32string closed(text);
    closed += kParagraphEnd;
    return engine_.GetNextPage(closed, 1, lastChar, below);
}

void LayoutDriver::PlacePicture(const Job& job, PageReader& page) {
    const Picture& picture = *job.picture;
    if (!job.pictureBeside) {
        engine_.DocumentPrintPicture(picture, false, true);  // at the top, placed by --align
        return;
    }

    // The picture at the top right of the page.
    {
        SettingsScope rightAligned(engine_);
        rightAligned.Set(&Impaginatore::Align, 1);
        engine_.DocumentPrintPicture(picture, false, true);
    }
    const float pictureBottom = printer_.CurrentY();  // twips
    if (page.AtPageEnd())
        return;

    // The room beside it: the right margin widened by the picture and a gap of two spaces, the
    // bottom margin raised to one line below the picture (the query counts whole lines of "A",
    // so the text beside reaches at least the picture's bottom). Margins stay in the caller's
    // unit; the surface measures in twips.
    const float down = engine_.DownMargin;
    const int unit = engine_.ScalaMargini;
    const float pictureWidth = engine_.ScaleX(static_cast<float>(picture.Width()));
    const float gap = engine_.TextWidth(U"  ");
    const float lineHeight = engine_.TextHeight(U"A");
    Cut cut;
    {
        SettingsScope beside(engine_);
        beside.Set(&Impaginatore::RightMargin,
                   engine_.RightMargin + engine_.ScaleX(pictureWidth + gap, kTwips, unit));
        beside.Set(&Impaginatore::DownMargin,
                   std::max(down, engine_.ScaleY(engine_.ScaleHeight() - pictureBottom - lineHeight,
                                                 kTwips, unit)));
        const Measured measured = MeasureAhead(page, false);
        // Printed with the page's own bottom margin, so the piece never breaks onto a new page.
        beside.Set(&Impaginatore::DownMargin, down);
        cut = CutAt(measured.text, 0, measured.counted, measured.lastChar);
        if (cut.end > 0)
            engine_.DocumentPrintText(measured.text.substr(0, cut.end), false);
    }

    // The rest goes below the picture even when the text beside it ended higher up.
    if (printer_.CurrentY() < pictureBottom)
        printer_.SetCurrentY(pictureBottom);
    done_ += cut.next;
    page.Skip(cut.next);
}

void LayoutDriver::PrintBelow(PageReader& page, const Progress& progress) {
    while (!page.AtPageEnd()) {
        // Whole paragraphs through the first one that reaches kPieceCharacters. Each piece ends
        // with its paragraph's CR LF, which opens no paragraph of its own, so the pieces print
        // exactly as the whole text would. A paragraph longer than that is one piece, unless it
        // is longer than longParagraph_: the paragraphs before it go first, then it goes a few
        // pages at a time.
        std::u32string_view piece = page.Ahead(kPieceCharacters, longParagraph_);
        if (!piece.ends_with(kParagraphEnd) && !page.EndsAfter(piece.size())) {
            const size_t paragraphEnd = piece.rfind(kParagraphEnd);
            if (paragraphEnd == std::u32string_view::npos) {
                PrintLongParagraph(page, progress);
                continue;
            }
            piece = piece.substr(0, paragraphEnd + kParagraphEnd.size());
        }
        engine_.DocumentPrintText(piece, true);
        done_ += piece.size();
        page.Skip(piece.size());
        if (progress)
            progress(done_);
    }
}

void LayoutDriver::PrintLongParagraph(PageReader& page, const Progress& progress) {
    for (size_t window = kPieceCharacters;;) {
        // The paragraph through its end, or its next `window` characters.
        const std::u32string_view view = page.Ahead(0, window);
        const bool rest = view.ends_with(kParagraphEnd) || page.EndsAfter(view.size());
        size_t taken = view.size();
        if (rest)
            engine_.DocumentPrintText(view, true);  // from a line start, it breaks as it did
        else
            taken = PrintLinesOf(view);
        if (taken == 0) {
            window *= 2;  // not a page of lines that the rest cannot move: a longer view
            continue;
        }
        done_ += taken;
        page.Skip(taken);
        if (progress)
            progress(done_);
        if (rest)
            return;
        window = taken + taken / 4 + kPieceCharacters;
    }
}

size_t LayoutDriver::PrintLinesOf(std::u32string_view paragraph) {
    // The page-capacity query breaks lines as the print does: asked for a page of lines from a
    // line start, it tells where the last of them ends. It is asked for a page from the top,
    // and the place on the page, which it moves there, put back.
    const float x = printer_.CurrentX();
    const float y = printer_.CurrentY();
    const auto count = [&](std::u32string_view text, size_t from, int32_t& lastChar) {
        const bool counted =
            engine_.GetNextPage(text, static_cast<int32_t>(from + 1), lastChar, false);
        printer_.SetCurrentX(x);
        printer_.SetCurrentY(y);
        return counted;
    };
    for (size_t from = 0;;) {
        int32_t lastChar = 0;
        const bool counted = count(paragraph, from, lastChar);
        Cut cut = CutAt(paragraph, from, counted, lastChar);
        if (!counted) {
            // The query stops before a character wider than the line, which the print puts on a
            // line of its own: a piece that ends with it ends as the paragraph's line does.
            cut.end = cut.next + 1;
            cut.next = cut.end + (cut.end < paragraph.size() && paragraph[cut.end] == U' ' ? 1 : 0);
        }
        if (cut.next >= paragraph.size() || !Settled(paragraph, cut.next))
            return 0;
        // Printed on its own, the piece's last line is the last of a text, which breaks again
        // when it is exactly as wide as the line and holds a space: counted again from `from`,
        // the piece must fill the page as it did.
        int32_t again = 0;
        if (!counted || (count(paragraph.substr(0, cut.end), from, again) &&
                         static_cast<size_t>(again) >= cut.end)) {
            PrintGoingOn(paragraph.substr(0, cut.end), true);
            return cut.next;
        }
        from = cut.next;  // that line inside the piece, with the next page's lines
    }
}

void LayoutDriver::PrintGoingOn(std::u32string_view piece, bool below) {
    SettingsScope goingOn(engine_);
    goingOn.Set(&Impaginatore::DoNotGiustifyLastLine, false);
    engine_.DocumentPrintText(piece, below);
}

void LayoutDriver::PrintPaged(const Job& job, const Progress& progress) {
    int pageNumber = 0;
    std::vector<int> lastPages;  // of each file
    for (const InputFile& file : job.files) {
        PageReader page(file.input, PageReader::kPieceBytes, job.reflow);
        while (page.NextPage()) {
            do {
                if (pageNumber > 0)
                    engine_.DocumentNewPage();
                ++pageNumber;
                PrintEdge(job, true, pageNumber, file.name);
                bool below = false;  // the text goes on below a picture
                if (pageNumber == 1 && job.picture) {
                    PlacePicture(job, page);
                    below = true;
                }
                if (!page.AtPageEnd()) {
                    Measured measured = MeasureAhead(page, below);
                    Cut cut = CutAt(measured.text, 0, measured.counted, measured.lastChar);
                    // Nothing fits on an empty page (a character wider than the line): the
                    // engine prints the rest as best it can rather than no page ever ending.
                    // That needs the rest of the page as one text.
                    if (cut.next == 0 && !below) {
                        measured.text = page.Ahead(std::numeric_limits<size_t>::max());
                        cut = {measured.text.size(), measured.text.size()};
                    }
                    const std::u32string_view text = measured.text;
                    const bool endsParagraph =
                        (cut.end == text.size() && page.EndsAfter(text.size())) ||
                        (cut.end > 0 && text[cut.end - 1] == U'\n');
                    PrintPiece(text.substr(0, cut.end), below, endsParagraph);
                    done_ += cut.next;
                    page.Skip(cut.next);
                }
                PrintEdge(job, false, pageNumber, file.name);
                if (progress)
                    progress(done_);
            } while (!page.AtPageEnd());
        }
        lastPages.push_back(pageNumber);
    }
    if (pageCount_ == 0 && job.CountsPages())
        CheckEdges(job, lastPages, pageNumber);
}

void LayoutDriver::PrintPiece(std::u32string_view piece, bool below, bool endsParagraph) {
    if (piece.empty())
        return;
    // The query measured the piece against the bottom margin; the print path's own test may
    // differ by a rounding, and must not start a page inside the piece.
    SettingsScope noBreak(engine_);
    noBreak.Set(&Impaginatore::DownMargin, 0);
    size_t whole = piece.size();  // the piece's complete paragraphs
    if (!endsParagraph) {
        const size_t paragraphEnd = piece.rfind(kParagraphEnd);
        whole = paragraphEnd == std::u32string_view::npos ? 0 : paragraphEnd + kParagraphEnd.size();
    }
    if (whole > 0)
        engine_.DocumentPrintText(piece.substr(0, whole), below);
    if (whole < piece.size())
        PrintGoingOn(piece.substr(whole), below || whole > 0);  // the paragraph goes on
}

void LayoutDriver::PrintEdge(const Job& job, bool top, int page, const std::string& fileName) {
    const std::u32string& pattern = top ? job.header : job.footer;
    // Edges that show the page count, before it is known, wait for CheckEdges.
    if (pattern.empty() || (pageCount_ == 0 && job.CountsPages()))
        return;
    const std::u32string line = EdgeText(pattern, page, pageCount_, fileName);
    SettingsScope edge(engine_);
    MarginsInTwips(edge, engine_);
    edge.Set(&Impaginatore::TopMargin, PlaceEdge(top, line, job.border));
    edge.Set(&Impaginatore::DownMargin, 0);
    edge.Set(&Impaginatore::Align, top ? job.headerAlign : job.footerAlign);
    engine_.DocumentPrintText(line, false);
}

void LayoutDriver::CheckEdges(const Job& job, const std::vector<int>& lastPages, int pages) {
    // Page by page, header before footer, as a run with the page count prints them: the first
    // edge refused is the same one.
    SettingsScope twips(engine_);
    MarginsInTwips(twips, engine_);
    int page = 1;
    for (size_t file = 0; file < lastPages.size(); ++file) {
        for (; page <= lastPages[file]; ++page) {
            for (const bool top : {true, false}) {
                const std::u32string& pattern = top ? job.header : job.footer;
                if (!pattern.empty())
                    PlaceEdge(top, EdgeText(pattern, page, pages, job.files[file].name),
                              job.border);
            }
        }
    }
}

float LayoutDriver::PlaceEdge(bool top, std::u32string_view line, const SheetBorder& sheet) {
    // The lines' top in twips: centred in the margin, which must hold them all.
    printer_.SetFont(engine_.Font());
    const float lineHeight = printer_.TextHeight(U"A");
    const float margin = top ? engine_.TopMargin : engine_.DownMargin;
    if (margin < lineHeight) {
        throw Failure(std::string(top ? "--header: the top" : "--footer: the bottom") +
                      " margin is lower than one line");
    }
    const float height = EdgeHeight(line, margin);
    if (height > margin) {
        throw Failure(std::string(top ? "--header: the header needs more lines than the top"
                                      : "--footer: the footer needs more lines than the bottom") +
                      " margin holds");
    }
    // Centred in the margin as it lies on the sheet, the border beyond the printable area
    // included: the gap between the lines and the text's side of the margin is half of what
    // the margin on the sheet leaves, but no more than the printable part of it leaves, so that
    // the lines never reach into the border.
    const float border = top ? sheet.top : sheet.bottom;
    const float gap = std::min((margin + border - height) / 2, margin - height);
    // In whole twips, rounded down (up the page): the engine rounds a margin to whole twips, and
    // a footer's last line rounded below the sheet's bottom would start a page of its own.
    return std::floor(top ? margin - height - gap : engine_.ScaleHeight() - margin + gap);
}

float LayoutDriver::EdgeHeight(std::u32string_view line, float margin) {
    // The page-capacity query counts the lines a budget of whole line heights holds, a line's
    // spacing below it charged only when another line follows: with a budget of k lines, the
    // text fits when its lines reach no lower than k line heights. Asked in twips from the
    // sheet's top, over the least budget that holds the line: at most as many lines as the
    // margin holds, one more when even those do not.
    const float lineHeight = printer_.TextHeight(U"A");
    const auto most = static_cast<int>(margin / lineHeight);
    if (line.empty() || most < 1)
        return lineHeight;  // one line, which the caller checked the margin holds
    SettingsScope fromTheTop(engine_);
    fromTheTop.Set(&Impaginatore::TopMargin, 0);
    const float step = std::round(lineHeight);
    const auto fits = [&](int lines) {
        // Half a line more than the budget: the query rounds the room down to whole lines.
        fromTheTop.Set(
            &Impaginatore::DownMargin,
            engine_.ScaleHeight() - (static_cast<float>(lines) * step + std::floor(step / 2)));
        // Asked as the body's pieces are: a last character split off onto a line of its own
        // must not count as fitting.
        int32_t lastChar = 0;
        const bool counted = Count(line, false, lastChar);
        return counted && CutAt(line, 0, counted, lastChar).end == line.size();
    };
    int lines = most + 1;
    if (fits(most)) {
        int low = 1;  // the least budget lies in low..lines
        lines = most;
        while (low < lines) {
            const int middle = low + (lines - low) / 2;
            if (fits(middle))
                lines = middle;
            else
                low = middle + 1;
        }
    }
    return static_cast<float>(lines) * lineHeight;
}

LayoutDriver::Cut LayoutDriver::CutAt(std::u32string_view text, size_t start, bool counted,
                                      int32_t lastChar) {
    // The text always goes on after what the query counted: Count closes it with a CR LF, and
    // the other counts are of a view into a longer paragraph. A LastChar at its last character
    // is therefore a line break there, and one past it the closing CR LF.
    const TextCut cut =
        engine_.CutAfterCount(text, static_cast<int32_t>(start + 1), counted, lastChar, true);
    return {static_cast<size_t>(cut.PieceEnd), static_cast<size_t>(cut.RestStart - 1)};
}

}  // namespace impaginatore::cli
