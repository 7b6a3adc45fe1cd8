#include "cli/job/FontCheck.h"

#include <QFontInfo>
#include <QString>

#include "cli/core/Escaping.h"
#include "host/printing/FontConversion.h"

namespace impaginatore::cli {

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
    const QString used = QFontInfo(host::ToQFont(font)).family();
    if (used.compare(asked, Qt::CaseInsensitive) == 0)
        return {};
    return "no font \"" + WithControlsEscaped(font.Name()) + "\" here: printing in \"" +
           WithControlsEscaped(used.toStdString()) + "\"";
}

}  // namespace impaginatore::cli
