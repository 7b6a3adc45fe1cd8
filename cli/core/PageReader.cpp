#include "cli/core/PageReader.h"

#include <algorithm>

#include "engine/TextSearch.h"

namespace impaginatore::cli {

namespace {

// A buffer left this much larger than what it holds (after a long paragraph) gives the memory
// back.
constexpr size_t kShrinkAbove = 1 << 20;  // characters

constexpr char32_t kFormFeed = U'\f';

}  // namespace

bool PageReader::NextPage() {
    if (!started_) {
        started_ = true;  // a text, even an empty one, has a first page
        return true;
    }
    SkipPage();
    if (position_ == buffer_.size())
        return false;  // the text ended without a form feed
    Skip(1);           // the form feed
    while (buffer_.size() - position_ < 2 && DecodeMore()) {
    }
    if (std::u32string_view(buffer_).substr(position_, 2) == U"\r\n")
        Skip(2);  // the line end right after a form feed belongs to it
    while (position_ == buffer_.size() && DecodeMore()) {
    }
    return position_ < buffer_.size();  // a form feed that ends the text adds no page
}

std::u32string_view PageReader::Ahead(size_t atLeast, size_t atMost) {
    atMost = std::max<size_t>(atMost, 1);
    // Offsets from the reading position, which stay right when DecodeMore drops what was read.
    size_t from = atLeast;  // where the CR of the view's last line end may lie at the earliest
    size_t end = 0;
    for (;;) {
        const size_t limit = PageLimit() - position_;
        const std::u32string_view page = std::u32string_view(buffer_).substr(position_, limit);
        if (from < limit) {
            const size_t crLf = FindParagraphEnd(page, from);
            if (crLf != std::u32string_view::npos) {
                end = crLf + 2;
                break;
            }
        }
        if (position_ + limit < buffer_.size() || Done() || limit > atMost) {
            end = limit;  // to the page's end, or as far as is decoded
            break;
        }
        from = std::max(from, limit > 0 ? limit - 1 : 0);  // a CR last may meet its LF next
        DecodeMore();
    }
    if (end > atMost) {
        end = atMost;
        // Never between the CR and the LF of a line end, which would make the CR a character.
        if (buffer_[position_ + end - 1] == U'\r' && buffer_[position_ + end] == U'\n')
            ++end;
    }
    // A character past the view, when there is one, is decoded already: EndsAfter need not
    // decode, which would move the view's characters.
    while (position_ + end == buffer_.size() && DecodeMore()) {
    }
    return std::u32string_view(buffer_).substr(position_, end);
}

bool PageReader::EndsAfter(size_t characters) {
    while (position_ + characters >= buffer_.size() && DecodeMore()) {
    }
    const size_t at = position_ + characters;
    return at >= buffer_.size() || buffer_[at] == kFormFeed;
}

void PageReader::Skip(size_t characters) {
    position_ = std::min(position_ + characters, buffer_.size());
    feedSearched_ = std::max(feedSearched_, position_);
}

size_t PageReader::SkipPage() {
    size_t skipped = 0;
    for (;;) {
        const size_t limit = PageLimit();
        skipped += limit - position_;
        position_ = limit;
        if (limit < buffer_.size() || !DecodeMore())
            return skipped;
    }
}

bool PageReader::DecodeMore() {
    if (Done())
        return false;
    const size_t read = position_;
    buffer_.erase(0, read);
    feedSearched_ -= read;
    position_ = 0;
    // Not while a view is being gathered (nothing read since the last piece).
    if (read > 0 && buffer_.capacity() > kShrinkAbove && buffer_.size() < buffer_.capacity() / 4)
        buffer_.shrink_to_fit();
    if (!reflow_) {
        decoder_.DecodeNext(pieceBytes_, buffer_);
        return true;
    }
    decoded_.clear();
    if (decoder_.DecodeNext(pieceBytes_, decoded_))
        reflower_.Add(decoded_, buffer_);
    if (decoder_.Done()) {
        reflower_.Finish(buffer_);
        reflowFinished_ = true;
    }
    return true;
}

size_t PageReader::PageLimit() {
    const size_t feed = FindCharacter(buffer_, kFormFeed, feedSearched_);
    feedSearched_ = feed == std::u32string::npos ? buffer_.size() : feed;
    return feedSearched_;
}

size_t PageCharacters(const EncodedInput& input, bool reflow) {
    PageReader pages(input, PageReader::kPieceBytes, reflow);
    size_t characters = 0;
    while (pages.NextPage())
        characters += pages.SkipPage();
    return characters;
}

}  // namespace impaginatore::cli
