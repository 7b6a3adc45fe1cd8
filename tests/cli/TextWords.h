#pragma once

// Text compared the way the tests compare what they printed with what poppler reads back: as
// its words, or as its ink alone, since pdftotext puts gaps between words and lines its own way.

#include <QByteArray>
#include <sstream>
#include <string>
#include <vector>

namespace impaginatore::testing {

// The words of `text`, in order: the runs between spaces, tabs, line ends and form feeds.
inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// `text` without its spaces, tabs, line ends and form feeds.
inline std::string Ink(const std::string& text) {
    std::string ink;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            ink += c;
    }
    return ink;
}

inline std::string Ink(const QByteArray& text) {
    return Ink(text.toStdString());
}

}  // namespace impaginatore::testing
