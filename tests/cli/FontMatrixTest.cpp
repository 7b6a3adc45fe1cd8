// Every font family of the machine, with the machine's own fontconfig (not the tests'), prints
// a page of each script: whatever the fonts, impagina must not fail, the file must pass qpdf's
// check, and each page's text must come back from its text layer as it was written, in the order
// it reads; and no family is reported as missing. Only what holds everywhere is asserted; how
// each script looks depends on the fonts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

struct Script {
    const char* name;
    const char* text;  // UTF-8, one line
};

const Script kScripts[] = {
    {"Latin with accents",
     "Perch\u00e9 la citt\u00e0 \u00e8 cos\u00ec: \u00c6r\u00f8, na\u00efve, "
     "\u0152uvre, Ti\u1ebfng Vi\u1ec7t, office"},
    {"Greek",
     "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5, "
     "\u03b6\u03c9\u03ae"},
    {"Cyrillic",
     "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438"
     "\u0445 \u0431\u0443\u043b\u043e\u043a"},
    {"Arabic",
     "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
     "\u0644\u0627 \u0633\u0644\u0627\u0645"},
    {"Hebrew", "\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05b9\u05dc\u05b8\u05dd"},
    {"Devanagari",
     "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
     "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f"},
    {"Tamil", "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0b89\u0bb2\u0b95\u0bae\u0bcd"},
    {"Thai", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01"},
    {"CJK", "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u6f22\u5b57\u3068\u304b\u306a"},
    {"Korean", "\uc548\ub155\ud558\uc138\uc694 \uc138\uacc4"},
    {"emoji",
     "\U0001F389 \U0001F44D\U0001F3FD \u2764\uFE0F "
     "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EE\U0001F1F9"},
    {"combining marks", "e\u0301te\u0301 o\u0308\u0301 n\u0303o a\u0323\u0302"},
};

// The machine's environment, without the tests' fontconfig.
QProcessEnvironment MachineEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FONTCONFIG_FILE"));
    return environment;
}

std::vector<QString> MachineFamilies() {
    QProcess list;
    list.setProcessEnvironment(MachineEnvironment());
    list.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    EXPECT_TRUE(list.waitForFinished(60000)) << "fc-list (fontconfig) did not run";
    std::vector<QString> families;
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        // A face may list several names: its first is its family.
        const QString family = line.section(u',', 0, 0).trimmed();
        if (!family.isEmpty())
            families.push_back(family);
    }
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// The characters that must come back: all but spaces, controls, format characters (joiners,
// direction marks) and variation selectors, which draw nothing; composed.
std::u32string Significant(const QString& text) {
    std::u32string out;
    for (char32_t c : text.normalized(QString::NormalizationForm_C).toStdU32String()) {
        const QChar::Category category = QChar::category(c);
        const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
        if (c > U' ' && category != QChar::Other_Control && category != QChar::Other_Format &&
            category != QChar::Separator_Space && !selector)
            out += c;
    }
    return out;
}

std::string Utf8(const std::u32string& text) {
    return QString::fromStdU32String(text).toStdString();
}

TEST(FontMatrix, EveryFamilyOfTheMachinePrintsEveryScriptAsWritten) {
    const std::vector<QString> families = MachineFamilies();
    ASSERT_FALSE(families.empty());
    QTemporaryDir folder;
    // A page for each script.
    QByteArray input;
    for (const Script& script : kScripts)
        input += (input.isEmpty() ? QByteArray() : QByteArray("\f")) + script.text + "\n";
    QFile text(folder.filePath(QStringLiteral("scripts.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(input);
    text.close();

    // Several families at a time: a desktop has hundreds. Margins of 0, so that each script's
    // line is one line of the page in the widest faces too: the text layer of wrapped lines is
    // not what this test is about.
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < families.size(); first += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> jobs;
        for (size_t i = first; i < std::min(families.size(), first + kAtOnce); ++i) {
            auto job = std::make_unique<QProcess>();
            job->setProcessEnvironment(MachineEnvironment());
            job->setWorkingDirectory(folder.path());
            job->start(
                QStringLiteral(IMPAGINATORE_TOOL),
                {QStringLiteral("--font"), families[i], QStringLiteral("--size"),
                 QStringLiteral("12"), QStringLiteral("--margins"), QStringLiteral("0,0,0,0"),
                 QStringLiteral("-o"), QStringLiteral("%1.pdf").arg(i), text.fileName()});
            jobs.push_back(std::move(job));
        }
        for (size_t j = 0; j < jobs.size(); ++j) {
            const QString& family = families[first + j];
            SCOPED_TRACE(family.toStdString());
            QProcess& job = *jobs[j];
            ASSERT_TRUE(job.waitForFinished(120000)) << "impagina did not finish";
            ASSERT_EQ(QProcess::NormalExit, job.exitStatus()) << "impagina crashed";
            const std::string err = job.readAllStandardError().toStdString();
            EXPECT_EQ(0, job.exitCode()) << err;
            EXPECT_EQ(std::string::npos, err.find("no font")) << "an installed family: " << err;
            const QString pdf = folder.filePath(QStringLiteral("%1.pdf").arg(first + j));

            QProcess qpdf;
            qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
            ASSERT_TRUE(qpdf.waitForFinished(60000)) << "qpdf (scripts/install-deps) did not run";
            EXPECT_EQ(0, qpdf.exitCode()) << qpdf.readAllStandardOutput().toStdString();

            PopplerErrors errors;
            const PdfDocument document(pdf);
            ASSERT_EQ(static_cast<int>(std::size(kScripts)), document.Pages());
            for (int page = 0; page < document.Pages(); ++page) {
                SCOPED_TRACE(kScripts[page].name);
                // Poppler marks out right-to-left text with direction embeddings.
                QString read = QString::fromStdString(document.Text(page));
                read.remove(QRegularExpression(QStringLiteral("[\u202A-\u202E]")));
                EXPECT_EQ(Utf8(Significant(QString::fromUtf8(kScripts[page].text))),
                          Utf8(Significant(read)));
            }
            EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
