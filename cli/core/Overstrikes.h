#pragma once

// Overstrikes, as man and nroff write bold and underlined text for a printing terminal: a
// character, a backspace, and the same character again (bold), or an underscore with a character
// (underlined: "_\bX" or "X\b_"), and longer runs of these ("X\bX\bX", "_\bX\bX"). Each prints
// once, as the character itself: the tool prints a text in one font, so the bold and the
// underline are left out. A backspace in anything else is kept as it is.

namespace impaginatore::cli {

// Characters go in one by one and come out, overstrikes collapsed, through a `give(char32_t)`
// given to each call. A character is held back until the next one shows whether a backspace
// follows it, so the input may arrive in pieces cut anywhere.
class OverstrikeFilter {
  public:
    template <typename Give>
    void Push(char32_t c, Give&& give) {
        if (backspace_) {
            backspace_ = false;
            if (Struck(c)) {
                held_ = held_ == U'_' ? c : held_;
                return;
            }
            holding_ = false;
            give(held_);
            give(kBackspace);
        }
        if (c == kBackspace && holding_) {
            backspace_ = true;
            return;
        }
        Release(give);
        if (Printable(c)) {
            held_ = c;
            holding_ = true;
        } else {
            give(c);
        }
    }

    // Gives out the character held back, when the next one is known not to be a backspace.
    template <typename Give>
    void Release(Give&& give) {
        if (backspace_) {
            backspace_ = false;
            give(held_);
            give(kBackspace);
            holding_ = false;
        }
        if (holding_) {
            holding_ = false;
            give(held_);
        }
    }

    // Whether nothing is held back.
    bool Empty() const { return !holding_ && !backspace_; }

  private:
    static constexpr char32_t kBackspace = U'\b';

    // Characters that can be struck over: not controls, which move the print position.
    static bool Printable(char32_t c) {
        return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
    }
    // Whether `c` after the held character and a backspace strikes it over.
    bool Struck(char32_t c) const {
        return Printable(c) && (c == held_ || c == U'_' || held_ == U'_');
    }

    char32_t held_ = 0;
    bool holding_ = false;    // held_ waits for what follows it
    bool backspace_ = false;  // and a backspace has followed it
};

}  // namespace impaginatore::cli
