#include "demo/TextBoxText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace impaginatore::demo {

QString TextForTextBox(std::u32string_view text) {
    // setPlainText takes CR LF, LF and CR each as one paragraph break.
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

std::u32string TextOfTextBox(const QPlainTextEdit& box) {
    // The raw text, not toPlainText(): that one also turns no-break spaces into spaces.
    const QString raw = box.document()->toRawText();
    std::u32string text;
    text.reserve(static_cast<size_t>(raw.size()));
    for (char32_t c : raw.toStdU32String()) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            text += U"\r\n";
        } else {
            text.push_back(c);
        }
    }
    return text;
}

}  // namespace impaginatore::demo
