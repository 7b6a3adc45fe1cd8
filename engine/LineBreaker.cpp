#include "engine/LineBreaker.h"

#include <optional>

namespace impaginatore {

namespace {
constexpr std::size_t kNone = std::u32string_view::npos;
}  // namespace

LineBreak LineBreaker::Next(std::size_t start) {
    const std::u32string_view rest = paragraph_.substr(start);
    const std::size_t paragraphEnd = paragraph_.size();

    // Only a rest strictly narrower than the line is the last line as it stands. An empty rest
    // measures 0 and is one (blank) line.
    if (surface_.TextWidth(rest) < lineWidth_)
        return {LineBreak::Kind::Rest, paragraphEnd, paragraphEnd};

    // Break at the last space before the first space whose preceding text is wider than the
    // line; text exactly as wide as the line fits. The search never looks past that first space.
    // A surface that can answer the whole search does so in one call.
    const std::optional<std::size_t> answered = surface_.LastSpaceThatFits(rest, lineWidth_);
    const std::size_t breakSpace = answered ? *answered : LastSpaceThatFits(start);  // in `rest`
    if (breakSpace != kNone && breakSpace > 0)
        return {LineBreak::Kind::AtSpace, start + breakSpace, start + breakSpace + 1};

    // No space to break at, or only a leading one (which would leave an empty line): split
    // inside the word before the first character that does not fit. A leading space stays at
    // the front of the line. The prefixes grow one character at a time, from one on.
    std::size_t fitting = 0;  // characters whose prefix is no wider than the line
    while (fitting < rest.size() && surface_.TextWidth(rest.substr(0, fitting + 1)) <= lineWidth_)
        ++fitting;
    // No prefix within the paragraph is wider: the rest is exactly as wide as the line (or
    // wider only as a whole), and stays one line rather than running on past the paragraph.
    if (fitting == rest.size())
        return {LineBreak::Kind::Rest, paragraphEnd, paragraphEnd};

    // The first character alone is too wide: a line of that one character is all that can be
    // offered. A space after it, like any break space, is consumed.
    const LineBreak::Kind kind = fitting > 0 ? LineBreak::Kind::InWord : LineBreak::Kind::OverWide;
    const std::size_t end = start + (fitting > 0 ? fitting : 1);
    const bool spaceAfter = end < paragraphEnd && paragraph_[end] == U' ';
    return {kind, end, end + (spaceAfter ? 1 : 0)};
}

std::size_t LineBreaker::LastSpaceThatFits(std::size_t start) {
    const std::u32string_view rest = paragraph_.substr(start);
    std::size_t breakSpace = kNone;
    for (std::size_t from = 0;;) {
        const std::size_t space = NextSpace(start + from);
        if (space == kNone)
            break;
        const std::size_t at = space - start;
        from = at + 1;
        if (surface_.TextWidth(rest.substr(0, at)) > lineWidth_)
            break;
        breakSpace = at;
    }
    return breakSpace;
}

std::size_t LineBreaker::NextSpace(std::size_t from) {
    if (from < scannedFrom_ || from > foundSpace_) {
        scannedFrom_ = from;
        foundSpace_ = paragraph_.find(U' ', from);
    }
    return foundSpace_;  // no space lies in [scannedFrom_, foundSpace_)
}

}  // namespace impaginatore
