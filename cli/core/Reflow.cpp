#include "cli/core/Reflow.h"

#include <algorithm>
#include <cstdint>

namespace impaginatore::cli {

namespace {

// Bytes decoded at a time when counting.
constexpr size_t kPieceBytes = 65536;

constexpr size_t kLabelDigits = 9;
constexpr size_t kRomanLetters = 7;  // "xxxviii", the longest up to xxxix

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool IsBullet(char32_t c) {
    return c == U'-' || c == U'*' || c == U'+' || c == U'\u2022' || c == U'\u2013';
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool IsRomanLetter(char32_t c) {
    return c == U'i' || c == U'v' || c == U'x' || c == U'I' || c == U'V' || c == U'X';
}

// A roman numeral from i to xxxix, all in one case.
bool IsRoman(std::u32string_view label) {
    if (label.empty())
        return false;
    const bool lower = label[0] >= U'a';
    std::u32string folded;
    for (const char32_t c : label) {
        if ((c >= U'a') != lower)
            return false;
        folded += lower ? c : c + (U'a' - U'A');
    }
    std::u32string_view rest = folded;
    for (int tens = 0; tens < 3 && rest.starts_with(U'x'); ++tens)
        rest.remove_prefix(1);
    static constexpr std::u32string_view kUnits[] = {U"",  U"i",  U"ii",  U"iii",  U"iv",
                                                     U"v", U"vi", U"vii", U"viii", U"ix"};
    return std::find(std::begin(kUnits), std::end(kUnits), rest) != std::end(kUnits);
}

ListMark Better(ListMark a, ListMark b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// The space that ends a mark, at `at`.
ListMark SpaceAt(std::u32string_view s, size_t at) {
    if (s.size() == at)
        return ListMark::Partial;
    return s.size() == at + 1 && s[at] == U' ' ? ListMark::Complete : ListMark::None;
}

// What follows a label at `at`: ")" (or "." without an opening parenthesis), then the space.
ListMark AfterLabel(std::u32string_view s, size_t at, bool parenthesised) {
    if (s.size() == at)
        return ListMark::Partial;
    if (s[at] == U')' || (!parenthesised && s[at] == U'.'))
        return SpaceAt(s, at + 1);
    return ListMark::None;
}

// A label from `from`: digits, one letter, or (in parentheses) a roman numeral.
ListMark Labelled(std::u32string_view s, size_t from, bool parenthesised) {
    if (s.size() == from)
        return ListMark::Partial;
    size_t end = from;
    while (end < s.size() && IsDigit(s[end]))
        ++end;
    // A number in parentheses at a line's start mostly goes on a sentence of legal prose ("two
    // steps:\n(1) assert copyright ..."): only a letter or a roman numeral marks an item there.
    if (end > from && parenthesised)
        return ListMark::None;
    if (end > from)
        return end - from > kLabelDigits ? ListMark::None : AfterLabel(s, end, parenthesised);
    if (!IsLetter(s[from]))
        return ListMark::None;
    ListMark mark = AfterLabel(s, from + 1, parenthesised);
    if (parenthesised) {
        while (end < s.size() && IsRomanLetter(s[end]))
            ++end;
        if (end - from > kRomanLetters)
            return mark;
        if (end == s.size())
            mark = Better(mark, ListMark::Partial);
        else if (IsRoman(s.substr(from, end - from)))
            mark = Better(mark, AfterLabel(s, end, true));
    }
    return mark;
}

}  // namespace

ListMark ListMarkAt(std::u32string_view start) {
    if (start.empty())
        return ListMark::Partial;
    if (IsBullet(start[0]))
        return SpaceAt(start, 1);
    if (start[0] == U'(')
        return Labelled(start, 1, true);
    return Labelled(start, 0, false);
}

void Reflow::Add(std::u32string_view text, std::u32string& out) {
    for (size_t i = 0; i < text.size();) {
        if (state_ == State::Line) {
            // A run of characters inside a line goes out as it is, in one go.
            size_t end = i;
            while (end < text.size() && !IsBlank(text[end]) && text[end] != U'\r' &&
                   text[end] != U'\n')
                ++end;
            if (end > i) {
                EndBlanks(text[i], out);
                out.append(text.substr(i, end - i));
                made_ += end - i;
                source_ += end - i;
                lineHasText_ = true;
                last_ = text[end - 1];
                i = end;
                continue;
            }
        }
        Take(text[i], out);
        ++source_;
        ++i;
    }
}

void Reflow::Finish(std::u32string& out) {
    while (state_ != State::Line) {
        if (state_ == State::AfterCr)
            EndLine(1, out);
        else
            Decide(!start_.empty(), out);  // a mark never finished by its space is no mark
    }
    EmitBlanks(out);
}

void Reflow::Take(char32_t c, std::u32string& out) {
    switch (state_) {
        case State::Line:
            if (IsBlank(c)) {
                blanks_.push_back(c);
                if (blanks_.size() > kHeldBlanks) {
                    EmitBlanks(out);
                    blanksSpilled_ = true;
                }
            } else if (c == U'\r') {
                lineEndAt_ = source_;
                state_ = State::AfterCr;
            } else if (c == U'\n') {
                lineEndAt_ = source_;
                EndLine(1, out);
            } else {
                EndBlanks(c, out);
                Emit(c, out);
                lineHasText_ = true;
                last_ = c;
            }
            return;
        case State::AfterCr:
            if (c == U'\n') {
                EndLine(2, out);
                return;
            }
            EndLine(1, out);  // a lone CR
            Take(c, out);
            return;
        case State::NextLine:
            if (start_.empty() && (IsBlank(c) || c == U'\r' || c == U'\n' || c == U'\f')) {
                Decide(false, out);  // an indented or blank line, or a form feed, follows
                Take(c, out);
                return;
            }
            if (start_.empty())
                startAt_ = source_;
            start_.push_back(c);
            if (const ListMark mark = ListMarkAt(start_); mark != ListMark::Partial)
                Decide(mark == ListMark::None, out);
            return;
    }
}

void Reflow::EndLine(size_t length, std::u32string& out) {
    lineEndLength_ = length;
    blanksSpilled_ = false;  // what is held is all the line end's join may take
    if (lineHasText_ && last_ != U'\f') {
        state_ = State::NextLine;
        start_.clear();
        return;
    }
    KeepLineEnd(out);
    lineHasText_ = false;
    last_ = 0;
    state_ = State::Line;
}

void Reflow::Decide(bool join, std::u32string& out) {
    if (join) {
        if (edits_)
            edits_->push_back(
                {lineEndAt_ - blanks_.size(), blanks_.size() + lineEndLength_, made_, 1});
        blanks_.clear();
        Emit(U' ', out);
    } else {
        KeepLineEnd(out);
    }
    lineHasText_ = false;
    last_ = 0;
    state_ = State::Line;
    // The next line's first characters, read again as that line's; their source indices are
    // those they were read at.
    const std::u32string start = std::move(start_);
    start_.clear();
    const size_t resume = source_;
    source_ = startAt_;
    for (const char32_t c : start) {
        Take(c, out);
        ++source_;
    }
    source_ = resume;
}

void Reflow::KeepLineEnd(std::u32string& out) {
    EmitBlanks(out);
    if (lineEndLength_ == 1 && edits_)
        edits_->push_back({lineEndAt_, 1, made_, 2});
    Emit(U'\r', out);
    Emit(U'\n', out);
}

void Reflow::EndBlanks(char32_t next, std::u32string& out) {
    // Two spaces after a sentence would otherwise let the engine break a line between them and
    // stretch the one left at the line's end with the others, short of the right margin. A tab
    // keeps the spaces around it: its stop depends on them. A form feed ends the page's text and
    // starts the next page's line, so the blanks before it are a line's last and those after it
    // an indentation.
    const bool collapse = lineHasText_ && last_ != U'\f' && next != U'\f' && !blanksSpilled_ &&
                          blanks_.size() > 1 && blanks_.find(U'\t') == std::u32string::npos;
    blanksSpilled_ = false;
    if (!collapse) {
        EmitBlanks(out);
        return;
    }
    if (edits_)
        edits_->push_back({source_ - blanks_.size(), blanks_.size(), made_, 1});
    blanks_.clear();
    Emit(U' ', out);
}

void Reflow::EmitBlanks(std::u32string& out) {
    for (const char32_t c : blanks_)
        Emit(c, out);
    blanks_.clear();
}

std::u32string Reflowed(std::u32string_view text) {
    std::u32string out;
    Reflow reflow;
    reflow.Add(text, out);
    reflow.Finish(out);
    return out;
}

size_t ReflowedInputCharacters(const EncodedInput& input, size_t count) {
    PieceDecoder decoder(input);
    std::vector<Reflow::Edit> edits;
    Reflow reflow(&edits);
    std::u32string decoded, made;
    int64_t extra = 0;  // source characters less made ones, over the edits that end by `count`
    bool inside = false;
    size_t source = 0;  // what `count` stands for, when it falls inside an edit
    bool finished = false;
    // Every edit that starts before `count` is known once more than `count` characters are made.
    while (!finished && reflow.Made() <= count) {
        decoded.clear();
        made.clear();
        if (decoder.DecodeNext(kPieceBytes, decoded)) {
            reflow.Add(decoded, made);
        } else {
            reflow.Finish(made);
            finished = true;
        }
        for (const Reflow::Edit& edit : edits) {
            if (inside || edit.madeAt >= count)
                break;
            if (edit.madeAt + edit.madeLength <= count) {
                extra +=
                    static_cast<int64_t>(edit.sourceLength) - static_cast<int64_t>(edit.madeLength);
            } else {
                inside = true;
                source = edit.sourceAt;
            }
        }
        edits.clear();
    }
    if (!inside)
        source = static_cast<size_t>(static_cast<int64_t>(count) + extra);
    return InputCharacters(input, source);
}

}  // namespace impaginatore::cli
