#pragma once

// A body text for the layout driver's tests: paragraphs of 50 numbered words ("w1 w2 ... w50"),
// each ended by a line feed. No two words are alike, so a printed line is known by its first.

#include <string>

namespace impaginatore::testing {

inline std::string NumberedWords(int words) {
    std::string text;
    for (int i = 1; i <= words; ++i)
        text += "w" + std::to_string(i) + (i % 50 == 0 ? "\n" : " ");
    return text;
}

}  // namespace impaginatore::testing
