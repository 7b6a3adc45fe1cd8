#pragma once

// Text between the window's multi-line text boxes and the engine. The engine separates
// paragraphs with CR LF and treats a lone CR or LF as an ordinary character; a Qt text box keeps
// its paragraphs apart with its own separator. These two conversions make a text box speak CR LF
// whatever it stores inside.

#include <QString>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace impaginatore::demo {

// `text` ready to be shown: every CR LF, lone LF and lone CR starts a new paragraph of the box,
// so a file written with LF line ends shows as paragraphs too.
QString TextForTextBox(std::u32string_view text);

// The box's text exactly as typed (no-break spaces kept), with its paragraphs and line breaks
// separated by CR LF.
std::u32string TextOfTextBox(const QPlainTextEdit& box);

}  // namespace impaginatore::demo
