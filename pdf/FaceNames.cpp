#include "pdf/FaceNames.h"

namespace impaginatore::host::pdf {

namespace {
// The last code point of the last private use plane: no real face has a glyph for it, the box
// claims every character.
constexpr uint32_t kUnlikelyCharacter = 0x10FFFD;
}  // namespace

bool IsMissingGlyphBox(const QRawFont& face) {
    // Faces without font tables (Type 1) are real and say which characters they have.
    return face.isValid() && face.fontTable("head").isEmpty() && face.fontTable("CFF ").isEmpty() &&
           face.supportsCharacter(kUnlikelyCharacter);
}

QString FamilyName(const QRawFont& face) {
    return IsMissingGlyphBox(face) ? QString() : face.familyName();
}

std::string FaceIdentity(const QRawFont& face) {
    const QByteArray head = face.fontTable("head");
    const QString names = FamilyName(face) + u'\n' + face.styleName() + u'\n' +
                          QString::number(face.weight()) + u'\n' +
                          QString::number(static_cast<int>(face.style())) + u'\n';
    return names.toStdString() + std::string(head.constData(), static_cast<size_t>(head.size()));
}

}  // namespace impaginatore::host::pdf
