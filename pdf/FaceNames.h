#pragma once

#include <QRawFont>
#include <QString>
#include <string>

namespace impaginatore::host::pdf {

// Whether `face` is Qt's stand-in for characters that no installed face has: a face with no font
// of its own behind it, whose every glyph is an empty box. Qt's QRawFont::familyName crashes on
// it.
bool IsMissingGlyphBox(const QRawFont& face);

// The face's family name; empty for the stand-in box.
QString FamilyName(const QRawFont& face);

// What tells one face of a job from another: its family, style, weight and slant (a variable
// face's instances share one file), and the file's checksum and dates (its head table).
std::string FaceIdentity(const QRawFont& face);

}  // namespace impaginatore::host::pdf
