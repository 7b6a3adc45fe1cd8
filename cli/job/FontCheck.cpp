#include "cli/job/FontCheck.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

#include "cli/core/Escaping.h"
#include "host/printing/FontConversion.h"

namespace impaginatore::cli {

namespace {

// A family as Qt names it, without the foundry it adds when two foundries make a family of that
// name ("Nimbus Sans [urw]").
QString WithoutFoundry(const QString& family) {
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(u']') ? family.left(bracket) : family;
}

bool SameFamily(const QString& a, const QString& b) {
    return WithoutFoundry(a).compare(WithoutFoundry(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string FontSubstitutionWarning(const StdFont& font) {
    const QString asked = QString::fromStdString(font.Name()).trimmed();
    if (asked.isEmpty())
        return {};
    // fontconfig's generic families (and the short names it takes for two of them).
    for (const char* generic : {"serif", "sans-serif", "sans", "monospace", "mono", "cursive",
                                "fantasy", "system-ui", "emoji", "math"}) {
        if (asked.compare(QLatin1String(generic), Qt::CaseInsensitive) == 0)
            return {};
    }
    // An installed family is not unknown, even where Qt resolves it to another face (a style it
    // lacks, say). Looked up first: the list is at hand once Qt has read the fonts, while the
    // face Qt would use is a font engine of its own, loaded at the screen's resolution rather
    // than the printer's, which the job would not use.
    for (const QString& family : QFontDatabase::families()) {
        if (SameFamily(family, asked))
            return {};
    }
    const QString used = QFontInfo(host::ToQFont(font)).family();
    if (SameFamily(used, asked))
        return {};
    return "no font \"" + WithControlsEscaped(font.Name()) + "\" here: printing in \"" +
           WithControlsEscaped(WithoutFoundry(used).toStdString()) + "\"";
}

}  // namespace impaginatore::cli
