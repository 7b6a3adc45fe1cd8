#pragma once

// What every fuzz target checks of printed lines, and how it reports a finding: a message on
// standard error naming the case, then abort(), which the fuzzer records as a crash together
// with the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCase.h"
#include "surface/HostError.h"
#include "tests/support/LineCollector.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::fuzzing {

// The text with CR and LF made visible, cut short when long.
inline std::string Visible(std::u32string_view text) {
    std::string out;
    for (char c : testing::Utf8(text.substr(0, 200)))
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + out + (text.size() > 200 ? "...\"" : "\"");
}

inline std::string Describe(const FuzzCase& c) {
    std::string out = "margins";
    for (float m : c.margins)
        out += " " + std::to_string(m);
    out += " unit " + std::to_string(c.scalaMargini) + " align " + std::to_string(c.align) +
           " interlinea " + std::to_string(c.interlinea) + " keep-last " +
           std::to_string(c.doNotJustifyLastLine) + " surface " + std::to_string(c.surfaceWidth) +
           " x " + std::to_string(c.surfaceHeight) + " line height " +
           std::to_string(c.lineHeight) + " widths";
    for (float w : c.widths)
        out += " " + std::to_string(w);
    return out + " text(" + std::to_string(c.text.size()) + ") " + Visible(c.text);
}

[[noreturn]] inline void Finding(const FuzzCase& c, const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n  case: %s\n", what.c_str(), Describe(c).c_str());
    std::abort();
}

[[noreturn]] inline void UnexpectedError(const FuzzCase& c, const std::string& call,
                                         const HostError& error) {
    Finding(c, call + " raised host error " + std::to_string(error.Number()) + ": " + error.what());
}

// How a printed line ended in the text.
enum class LineEnd { Paragraph, BreakSpace, WordSplit };

// Walks `text` along `lines`: each line must be the text at the current position; between two
// lines comes a CR LF (the first ended a paragraph), one consumed break space, or nothing (a
// word split); after the last line only a closing CR LF may remain. No line of more than one
// character is wider than `lineWidth`. Returns an empty string when all holds, else what broke;
// `ends` receives how each line ended.
inline std::string GivesBackTheText(std::u32string_view text,
                                    const std::vector<std::u32string>& lines,
                                    testing::LineCollector& ruler, float lineWidth,
                                    std::vector<LineEnd>& ends) {
    ends.assign(lines.size(), LineEnd::WordSplit);
    if (lines.empty())
        return "nothing printed";
    std::size_t pos = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        if (text.substr(pos, line.size()) != line)
            return "line " + std::to_string(i) + " " + Visible(line) + " is not the text at " +
                   std::to_string(pos);
        pos += line.size();
        if (line.size() > 1 && ruler.TextWidth(line) > lineWidth)
            return "line " + std::to_string(i) + " " + Visible(line) + " is wider than " +
                   std::to_string(lineWidth);
        if (i + 1 == lines.size()) {
            ends[i] = LineEnd::Paragraph;
        } else if (text.substr(pos, 2) == U"\r\n") {
            ends[i] = LineEnd::Paragraph;
            pos += 2;
        } else if (pos < text.size() && text[pos] == U' ') {
            ends[i] = LineEnd::BreakSpace;
            ++pos;
        }
    }
    const std::u32string_view rest = text.substr(pos);
    if (!rest.empty() && rest != U"\r\n")
        return "not printed: " + Visible(rest);
    return {};
}

}  // namespace impaginatore::fuzzing
