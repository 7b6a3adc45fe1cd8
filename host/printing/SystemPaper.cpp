#include "host/printing/SystemPaper.h"

#include <langinfo.h>
#include <locale.h>

#include <QByteArray>
#include <QFile>
#include <QSizeF>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace impaginatore::host {

namespace {
struct NamedPaper {
    const char* name;
    QPageSize::PageSizeId id;
};

// libpaper's names of the sheets Qt knows by an id. "ledger" is the tabloid sheet turned, which
// for a portrait layout is the same sheet.
constexpr NamedPaper kPapers[] = {
    {"a0", QPageSize::A0},
    {"a1", QPageSize::A1},
    {"a2", QPageSize::A2},
    {"a3", QPageSize::A3},
    {"a4", QPageSize::A4},
    {"a5", QPageSize::A5},
    {"a6", QPageSize::A6},
    {"a7", QPageSize::A7},
    {"a8", QPageSize::A8},
    {"a9", QPageSize::A9},
    {"a10", QPageSize::A10},
    {"b0", QPageSize::B0},
    {"b1", QPageSize::B1},
    {"b2", QPageSize::B2},
    {"b3", QPageSize::B3},
    {"b4", QPageSize::B4},
    {"b5", QPageSize::B5},
    {"b6", QPageSize::B6},
    {"c5", QPageSize::C5E},
    {"dl", QPageSize::DLE},
    {"letter", QPageSize::Letter},
    {"legal", QPageSize::Legal},
    {"executive", QPageSize::ExecutiveStandard},
    {"tabloid", QPageSize::Tabloid},
    {"ledger", QPageSize::Tabloid},
    {"halfletter", QPageSize::Statement},
    {"statement", QPageSize::Statement},
    {"folio", QPageSize::Folio},
    {"quarto", QPageSize::Quarto},
};

// The first word of the paper file, or nothing when it cannot be read or holds none.
std::string FirstWordOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        return line.split(' ').front().split('\t').front().toStdString();
    }
    return {};
}

QString PaperFile() {
    const QString named = qEnvironmentVariable("PAPERCONF");
    return named.isEmpty() ? QStringLiteral("/etc/papersize") : named;
}

// The locale's paper, read from the environment as it is now (not from the process's locale,
// which was set once at start): invalid when the locale says nothing or is not installed.
QPageSize LocalePaper() {
    const locale_t locale = newlocale(LC_PAPER_MASK, "", nullptr);
    if (locale == nullptr)
        return {};
    // glibc answers these two as whole numbers of millimetres in the pointer's bits.
    const auto height =
        static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    const auto width =
        static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    freelocale(locale);
    if (width <= 0 || height <= 0)
        return {};
    // The locale rounds to whole millimetres (Letter is 216 x 279): the nearest standard sheet.
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

std::pair<QPageSize, QString> FindSystemPaper() {
    const QPageSize fromVariable = PaperNamed(qgetenv("PAPERSIZE").trimmed().toStdString());
    if (fromVariable.isValid())
        return {fromVariable, QStringLiteral("PAPERSIZE")};
    const QString file = PaperFile();
    const QPageSize fromFile = PaperNamed(FirstWordOf(file));
    if (fromFile.isValid())
        return {fromFile, file};
    const QPageSize fromLocale = LocalePaper();
    if (fromLocale.isValid())
        return {fromLocale, QStringLiteral("LC_PAPER")};
    return {QPageSize(QPageSize::A4), QStringLiteral("default")};
}
}  // namespace

QPageSize PaperNamed(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const NamedPaper& paper : kPapers) {
        if (lower == paper.name)
            return QPageSize(paper.id);
    }
    return {};
}

QPageSize SystemPaper() {
    return FindSystemPaper().first;
}

QString SystemPaperSource() {
    return FindSystemPaper().second;
}

}  // namespace impaginatore::host
