#include "host/printing/SimpleGlyphs.h"

#include "host/printing/AdvanceTable.h"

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
    // neither again.
    for (const char32_t c : text) {
        const char16_t unit = AdvanceTable::SimpleUnit(c);
        if (entries_[EntryOf(unit)].state != State::kReady &&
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
    if (text.empty())
        return true;  // DrawGlyphs draws nothing of no glyphs
    if (advancesOf_ != generation) {
        for (Entry& entry : entries_)
            entry.advance = kNoAdvance;
        advancesOf_ = generation;
    }
    AdvanceTable& advances = metrics.Advances();
    Entry* const entries = entries_.data();
    const int32_t* const steps = advances.AsciiSteps();  // filled in place, never moved
    pdf::PageContent::Glyph* at = job.BeginGlyphs(font_, size, text.size());
    const double left = origin.x();
    const double y = origin.y() + 0.0;  // as a glyph's position on the baseline is added
    int64_t pen = 0;  // past the glyph placed last, in 1/64 twip, as GlyphRun adds up
    char16_t previous = 0;
    bool fresh = false;  // whether a glyph is drawn here for the first time
    for (size_t i = 0; i < text.size(); ++i, ++at) {
        const char32_t c = text[i];
        char16_t unit = static_cast<char16_t>(c);
        size_t index = c;
        if (c < 0x20 || c >= 0x7F) [[unlikely]] {
            unit = AdvanceTable::SimpleUnit(c);
            index = unit == 0 ? kNoEntry : EntryOf(unit);
            if (index == kNoEntry) {
                job.DropGlyphs();
                return false;
            }
        }
        Entry& entry = entries[index];
        if (entry.state != State::kReady) [[unlikely]] {
            if (entry.state == State::kUnknown)
                Resolve(entry, unit, metrics);
            if (entry.state == State::kMissing) {
                job.DropGlyphs();
                return false;
            }
            fresh = true;
        }
        if (entry.advance == kNoAdvance) [[unlikely]]
            entry.advance = static_cast<int32_t>(advances.Advance(unit));
        // The unit's advance and its kerning after the previous unit in one lookup (Step's, read
        // here from its table); no kerning across the cuts between Qt's pieces of kItemLength
        // units. The glyph starts its own advance before the pen.
        constexpr unsigned kAscii = AdvanceTable::kAsciiUnits;
        int64_t step = entry.advance;
        if (i % AdvanceTable::kItemLength != 0) [[likely]] {
            const unsigned row = previous - 0x20U;
            const unsigned column = unit - 0x20U;
            const int32_t known = row < kAscii && column < kAscii ? steps[row * kAscii + column]
                                                                  : AdvanceTable::kNoStep;
            step = known != AdvanceTable::kNoStep ? known : advances.Step(previous, unit);
        }
        pen += step;
        at->x = left + static_cast<double>(pen - entry.advance) / AdvanceTable::kUnitsPerPixel;
        at->y = y;
        // width, code and space in one copy (see Entry), with the state into the padding
        std::memcpy(reinterpret_cast<unsigned char*>(at) + offsetof(Record, width), &entry.width,
                    kRecordTail);
        previous = unit;
    }
    if (fresh && !TakeTexts(text)) {
        job.DropGlyphs();
        return false;
    }
    job.EndGlyphs();
    return true;
}

}  // namespace impaginatore::host
