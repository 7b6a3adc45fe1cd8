#include "host/printing/SimpleGlyphs.h"

#include "host/printing/AdvanceTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace impaginatore::host {

void SimpleGlyphs::Resolve(Entry& entry, char16_t unit, TwipMetrics& metrics) const {
    const quint32 glyph = metrics.GlyphOf(unit);
    if (glyph == 0) {
        entry.state = State::kMissing;  // drawn from a fallback face
        return;
    }
    entry.glyph = glyph;
    entry.code = font_.Code(glyph);
    entry.width = font_.Width(glyph);
    entry.space = glyph == font_.SpaceGlyph();
    entry.state = State::kResolved;
}

bool SimpleGlyphs::TakeTexts(std::u32string_view text) {
    // A glyph that took its unit keeps it for the rest of the job, so a unit drawn once needs
    // neither again. Every entry of a drawn line is ready or resolved by now.
    for (const char32_t c : text) {
        const char16_t unit = AdvanceTable::SimpleUnit(c);
        if (entries_[EntryOf(unit)].state == State::kResolved &&
            !font_.TakeText(entries_[EntryOf(unit)].glyph, std::u16string_view(&unit, 1)))
            return false;
    }
    for (const char32_t c : text) {
        Entry& entry = entries_[EntryOf(AdvanceTable::SimpleUnit(c))];
        if (entry.state == State::kResolved) {
            font_.Use(entry.glyph);
            entry.state = State::kReady;
        }
    }
    return true;
}

bool SimpleGlyphs::Draw(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation, double size,
                        std::u32string_view text, QPointF origin) {
    return DrawLine(job, metrics, generation, size, text, origin, 0, 0, SIZE_MAX);
}

bool SimpleGlyphs::Draw(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation, double size,
                        std::u32string_view text, QPointF origin, const Widening& widening) {
    return DrawLine(job, metrics, generation, size, text, origin, widening.Added(),
                    widening.share, widening.FirstWiderGap());
}

bool SimpleGlyphs::DrawLine(pdf::PdfJob& job, TwipMetrics& metrics, uint64_t generation,
                            double size, std::u32string_view text, QPointF origin, size_t added,
                            size_t share, size_t firstWiderGap) {
    if (text.empty())
        return true;  // DrawGlyphs draws nothing of no glyphs
    if (advancesOf_ != generation) {
        for (Entry& entry : entries_) {
            entry.advance = kNoAdvance;
            if (entry.state == State::kReady)
                entry.state = State::kDrawn;
        }
        advancesOf_ = generation;
    }
    AdvanceTable& advances = metrics.Advances();
    Entry* const entries = entries_.data();
    const int32_t* const steps = advances.AsciiSteps();  // filled in place, never moved
    pdf::PageContent::Glyph* at = job.BeginGlyphs(font_, size, text.size() + added);
    const double left = origin.x();
    const double y = origin.y() + 0.0;  // as a glyph's position on the baseline is added
    int64_t pen = 0;  // past the glyph placed last, in 1/64 twip, as GlyphRun adds up
    bool fresh = false;  // whether a glyph is drawn here for the first time
    // The glyph starts its own advance before the pen; its width, code and space go in one copy
    // (see Entry), with the state into the padding.
    const auto place = [&](const Entry& entry) {
        at->x = left + static_cast<double>(pen - entry.advance) / AdvanceTable::kUnitsPerPixel;
        at->y = y;
        std::memcpy(reinterpret_cast<unsigned char*>(at) + offsetof(Record, width), &entry.width,
                    kRecordTail);
    };
    constexpr unsigned kAscii = AdvanceTable::kAsciiUnits;
    constexpr unsigned kPrintable = 0x5F;  // U+0020 to U+007E, by their offsets from U+0020
    constexpr size_t kItem = AdvanceTable::kItemLength;
    if (added != 0 && text.size() + added >= kItem) {
        job.DropGlyphs();
        return false;  // the cuts of Qt's pieces would fall among the added spaces
    }
    // After a space of the line (placed, so its entry is known): the spaces added after it, each
    // one space's step after a space, as in the widened line.
    size_t gap = 0;
    const auto widen = [&] {
        const size_t more = share + (gap >= firstWiderGap ? 1 : 0);
        ++gap;
        if (more == 0)
            return;
        const Entry& space = entries[u' '];
        const int64_t step = advances.Step(u' ', u' ');
        for (size_t k = 0; k < more; ++k) {
            ++at;
            pen += step;
            place(space);
        }
    };
    // Qt shapes the line in pieces of kItem units, with no kerning across their cuts: the first
    // glyph of each piece takes its advance alone.
    for (size_t i = 0; i < text.size();) {
        const size_t pieceEnd = std::min(text.size(), i + kItem);
        // The offset of the previous unit's row in the table of steps, while it is printable
        // ASCII; the row of no steps before the piece's first glyph and after any other unit.
        unsigned row = AdvanceTable::kNoRow;
        while (i < pieceEnd) {
            // Most glyphs, in runs without a call: a printable ASCII unit drawn before, in the
            // font measured, after another, by one lookup of its advance plus kerning.
            for (; i < pieceEnd; ++i, ++at) {
                const unsigned column = text[i] - 0x20U;
                if (column >= kPrintable)
                    break;
                const Entry& entry = entries[text[i]];
                const int32_t step = steps[row + column];
                if (entry.state != State::kReady || step == AdvanceTable::kNoStep)
                    break;
                pen += step;
                place(entry);
                row = column * kAscii;
                if (column == 0 && added != 0)
                    widen();
            }
            if (i == pieceEnd)
                break;
            // Any other glyph.
            const char32_t c = text[i];
            const unsigned column = c - 0x20U;
            char16_t unit = static_cast<char16_t>(c);
            size_t index = c;
            if (column >= kPrintable) {
                unit = AdvanceTable::SimpleUnit(c);
                index = unit == 0 ? kNoEntry : EntryOf(unit);
                if (index == kNoEntry) {
                    job.DropGlyphs();
                    return false;
                }
            }
            Entry& entry = entries[index];
            if (entry.state != State::kReady) {
                if (entry.state == State::kUnknown)
                    Resolve(entry, unit, metrics);
                if (entry.state == State::kMissing) {
                    job.DropGlyphs();
                    return false;
                }
                if (entry.state == State::kResolved)
                    fresh = true;
            }
            if (entry.advance == kNoAdvance) {
                entry.advance = static_cast<int32_t>(advances.Advance(unit));
                if (entry.state == State::kDrawn)
                    entry.state = State::kReady;
            }
            // The unit's advance and its kerning after the previous unit (Step, which measures
            // a pair the first time); the advance alone at the start of a piece.
            pen += i % kItem == 0 ? entry.advance
                                  : advances.Step(AdvanceTable::SimpleUnit(text[i - 1]), unit);
            place(entry);
            const unsigned unitColumn = unit - 0x20U;
            row = unitColumn < kPrintable ? unitColumn * kAscii : AdvanceTable::kNoRow;
            if (c == U' ' && added != 0)
                widen();
            ++i;
            ++at;
        }
    }
    if (fresh && !TakeTexts(text)) {
        job.DropGlyphs();
        return false;
    }
    job.EndGlyphs();
    return true;
}

}  // namespace impaginatore::host
