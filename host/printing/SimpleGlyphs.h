#pragma once

#include <QPointF>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/printing/TwipMetrics.h"
#include "surface/JustifiedLine.h"
#include "pdf/PdfJob.h"

namespace impaginatore::host {

// A printed line of simple characters (AdvanceTable::SimpleUnit) in one face of a job, drawn in
// one pass: for each UTF-16 unit, what the page records of its glyph (code, width, whether it is
// the space) is kept from its first use, and the glyphs are placed exactly where
// TwipMetrics::GlyphRun places them. What it draws is what DrawGlyphs draws from that run, with
// the same text for each glyph and the same glyphs marked as used.
//
// One table serves one PDF font of one job, at any size of its face; it must not outlive the
// job. It holds what the font says of each glyph, and the glyph of each unit, which the face's
// character map gives whatever its size.
class SimpleGlyphs {
  public:
    explicit SimpleGlyphs(pdf::PdfFont& font) : font_(font), entries_(kEntries) {}

    // Draws `text` on the job's page with the start of its baseline at `origin`, in the face
    // of the metrics' current font (the face GlyphRun places, whose PDF font is this table's),
    // at `size` twips (its pixel size, above 0); `generation` is the metrics' FontGeneration,
    // whose advances the table keeps until it changes. False, with nothing drawn and nothing marked
    // as used, when the text is not drawn this way: a character that is not simple or that the
    // face lacks, or a glyph that copies as another text already. Those lines go the way of
    // GlyphRun, which meets the same and changes nothing more than this has.
    bool Draw(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation, double size,
              std::u32string_view text, QPointF origin);
    // The same for WidenSpaces(text, widening), without making it; the widened line must be
    // shorter than one of Qt's pieces (AdvanceTable::kItemLength units).
    bool Draw(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation, double size,
              std::u32string_view text, QPointF origin, const Widening& widening);

  private:
    enum class State : uint8_t {
        kUnknown,   // not met yet
        kMissing,   // the face has no glyph for the unit
        kResolved,  // the glyph is known, not yet drawn by this table
        kReady,     // drawn: it copies as the unit and is marked used; its advance is known
        kDrawn,     // drawn, but its advance not yet known in the font now measured
    };
    static constexpr int32_t kNoAdvance = INT32_MIN;
    struct Entry {
        int32_t advance = kNoAdvance;  // in 1/64 twip, in the font of advancesOf_
        uint32_t glyph = 0;
        int32_t width = 0;
        uint16_t code = 0;
        bool space = false;
        State state = State::kUnknown;
    };
    // A glyph's record ends with its width, code and space, which Draw copies from the entry as
    // one block: the entry's width, code, space and state lie as the record's width, code, space
    // and padding do.
    using Record = pdf::PageContent::Glyph;
    static constexpr size_t kRecordTail = sizeof(Record) - offsetof(Record, width);
    static_assert(kRecordTail == 8 && offsetof(Entry, width) + kRecordTail <= sizeof(Entry));
    static_assert(offsetof(Record, code) - offsetof(Record, width) ==
                  offsetof(Entry, code) - offsetof(Entry, width));
    static_assert(offsetof(Record, space) - offsetof(Record, width) ==
                  offsetof(Entry, space) - offsetof(Entry, width));

    // The entries of the simple units: ASCII, Latin-1 and Latin Extended, then general
    // punctuation from U+2010, then the euro sign.
    static constexpr size_t kLatinEnd = 0x250;
    static constexpr char16_t kPunctuationFirst = 0x2010;
    static constexpr char16_t kPunctuationEnd = 0x2060;
    static constexpr size_t kEuro = kLatinEnd + (kPunctuationEnd - kPunctuationFirst);
    static constexpr size_t kEntries = kEuro + 1;
    static constexpr size_t kNoEntry = SIZE_MAX;
    static size_t EntryOf(char16_t unit) {
        if (unit < kLatinEnd)
            return unit;
        if (unit >= kPunctuationFirst && unit < kPunctuationEnd)
            return kLatinEnd + (unit - kPunctuationFirst);
        return unit == 0x20AC ? kEuro : kNoEntry;
    }

    // Both Draws: each of the line's spaces followed by `share` more, and one more from the
    // space `firstWiderGap` on (counted from 0).
    bool DrawLine(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation, double size,
                  std::u32string_view text, QPointF origin, size_t added, size_t share,
                  size_t firstWiderGap);
    void Resolve(Entry& entry, char16_t unit, TwipMetrics& metrics) const;
    // For a line whose every glyph is known: gives each glyph not drawn yet its unit as its
    // text, in the order of the line (as DrawPiece does), and marks it used; false, when one
    // copies as another text already.
    bool TakeTexts(std::u32string_view text);

    pdf::PdfFont& font_;
    std::vector<Entry> entries_;
    uint64_t advancesOf_ = 0;  // the generation of the font whose advances the entries hold
};

}  // namespace impaginatore::host
