#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace impaginatore::bench {

// Generated Italian-like prose for measuring the layout: words of 2 to 12 letters built from
// Italian syllables (now and then ending in an accented vowel), sentences of 4 to 24 words with
// commas, paragraphs of 3 to 15 sentences. The same seed and size give the same bytes on every
// machine: the generator draws from its own fixed sequence, not from the standard library's
// distributions, whose results differ between implementations.
//
// The text is UTF-8. Paragraphs end with one LF.
enum class ProseShape {
    Paragraphs,    // ordinary paragraphs of 3 to 15 sentences
    OneParagraph,  // sentence after sentence, with no paragraph break at all
};

// About `bytes` bytes of prose: whole sentences, stopping at the first sentence end at or past
// `bytes` (a few dozen bytes more at most), then the final LF.
std::string MakeProse(std::size_t bytes, ProseShape shape, uint64_t seed = 1);

}  // namespace impaginatore::bench
