/*
 * Builds repeatable prose from one seeded number sequence: paragraphs are filled with sentences,
 * sentences with words, words with syllables of an onset and a vowel. Every level draws from the
 * same Sequence by reference, so adding, dropping or reordering a single draw changes all the text
 * after it.
 */
#include "bench/ItalianProse.h"

#include <array>
#include <string_view>

namespace impaginatore::bench {

namespace {

// splitmix64: a fixed, well-mixed sequence of 64-bit numbers.
class Sequence {
  public:
    explicit Sequence(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    int Between(int low, int high) {
        // The remainder spans high - low + 1 values: for 4 to 7 it is 0 to 3. high must not be
        // below low.
        return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
    }
    bool OneIn(int n) { return Next() % static_cast<uint64_t>(n) == 0; }

  private:
    uint64_t state_;
};

// Onsets and vowels weighted roughly as in Italian text.
constexpr std::array<std::string_view, 40> kOnsets = {
    "",   "",   "",   "c",  "c",  "d",  "d",  "l",  "l",  "m",  "m",  "n",  "n", "p",
    "p",  "r",  "r",  "s",  "s",  "t",  "t",  "t",  "v",  "b",  "f",  "g",  "z", "qu",
    "ch", "gl", "gn", "sc", "st", "tr", "pr", "br", "gr", "ss", "tt", "ll",
};
constexpr std::array<std::string_view, 10> kVowels = {"a", "a", "e", "e", "e",
                                                      "i", "i", "o", "o", "u"};
constexpr std::array<std::string_view, 5> kAccented = {"à", "è", "é", "ì", "ò"};

// One word of exactly `letters` letters (an accented vowel counts as one letter).
void AppendWord(std::string& out, Sequence& seq, int letters, bool capital) {
    const std::size_t wordStart = out.size();
    int made = 0;
    while (made < letters) {
        std::string_view onset = kOnsets[seq.Next() % kOnsets.size()];
        // A vowel must still fit after the onset: with two letters left "st" is cut to "s", with
        // one left the onset is dropped.
        if (static_cast<int>(onset.size()) > letters - made - 1)
            onset = letters - made >= 2 ? onset.substr(0, 1) : std::string_view();
        out += onset;
        made += static_cast<int>(onset.size());
        const bool last = made == letters - 1;
        out += last && seq.OneIn(12) ? kAccented[seq.Next() % kAccented.size()]
                                     : kVowels[seq.Next() % kVowels.size()];
        // Counts letters, not bytes: an accented vowel adds two bytes to out but one here.
        ++made;
    }
    if (capital && out[wordStart] >= 'a' && out[wordStart] <= 'z')
        out[wordStart] = static_cast<char>(out[wordStart] - 'a' + 'A');
}

// Short words are the most frequent, as in any prose: 2 to 12 letters, mostly 2 to 7.
int WordLength(Sequence& seq) {
    if (seq.OneIn(4))
        return seq.Between(2, 3);
    // Reached by three words in four, so about 3 in 32 are long and 21 in 32 have 4 to 7 letters.
    if (seq.OneIn(8))
        return seq.Between(8, 12);
    return seq.Between(4, 7);
}

void AppendSentence(std::string& out, Sequence& seq) {
    const int words = seq.Between(4, 24);
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            out += ' ';
        AppendWord(out, seq, WordLength(seq), w == 0);
        // The last word gets no comma, and makes no draw for one.
        if (w + 1 < words && seq.OneIn(7))
            out += ',';
    }
    out += seq.OneIn(15) ? "?" : ".";
}

}  // namespace

std::string MakeProse(std::size_t bytes, ProseShape shape, uint64_t seed) {
    Sequence seq(seed);
    std::string out;
    out.reserve(bytes + 256);
    while (out.size() < bytes) {
        // Zero means no limit on sentences; a drawn count is at least 3, so the two cannot be
        // confused.
        const int sentences = shape == ProseShape::Paragraphs ? seq.Between(3, 15) : 0;
        // The size is tested before each sentence, so a sentence is never cut, but the last
        // paragraph may have fewer than 3. With no limit, only the size ends this loop, hence a
        // single final LF.
        for (int s = 0; (sentences == 0 || s < sentences) && out.size() < bytes; ++s) {
            if (s > 0)
                out += ' ';
            AppendSentence(out, seq);
        }
        out += '\n';
    }
    return out;
}

}  // namespace impaginatore::bench
