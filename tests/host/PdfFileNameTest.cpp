// The files of the built-in PDF printer by their names: a file named after a job of any length
// fits the file system's 255 bytes, cut between characters, while the PDF's title keeps the whole
// name; a file or folder named by bytes that are not UTF-8 is the one written.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/printing/PdfFilePrinter.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

using host::PdfFilePrinter;

constexpr size_t kLongestName = 255;

// The names in `folder` (bytes), but for . and ..
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return names;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    return names;
}

bool IsFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

QString Repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(PdfFileName, AJobNameOfAnyLengthNamesAFileThatFits) {
    struct Row {
        const char* why;
        QString jobName;
    };
    const std::vector<Row> rows = {
        {"78 CJK characters and .txt: 238 bytes, a legal name of its own",
         Repeated(QStringLiteral(u"\u6f22"), 78) + QStringLiteral(".txt")},
        {"150 letters: longer than 100 UTF-16 units, shorter than the room",
         Repeated(QStringLiteral("a"), 150)},
        {"a letter, then emoji of two UTF-16 units and four bytes each",
         QStringLiteral("a") + Repeated(QStringLiteral(u"\U0001F600"), 90)},
        {"letters with combining accents", Repeated(QStringLiteral(u"e\u0301"), 120)},
        {"a family emoji of joined characters",
         Repeated(QStringLiteral(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ScopedPdfFolder folder;
        PdfFilePrinter printer;
        printer.SetJobName(row.jobName);
        for (int job = 0; job < 2; ++job) {  // the second within the second: "(2)"
            printer.Print(U"x");
            printer.EndDoc();
        }
        const std::vector<std::string> names =
            NamesIn(QFile::encodeName(folder.Path()).toStdString());
        ASSERT_EQ(2u, names.size()) << "both jobs, and no partial file";
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_LE(name.size(), kLongestName);
            const QString decoded = QString::fromUtf8(name);
            EXPECT_EQ(name, decoded.toStdString()) << "whole UTF-8 characters";
            EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter));
            // The job's name up to a character boundary, then the time.
            const QString kept = decoded.left(decoded.indexOf(QStringLiteral(" 20")));
            EXPECT_TRUE(row.jobName.startsWith(kept)) << kept.toStdString();
            if (row.jobName.toUtf8().size() <= 200) {
                EXPECT_EQ(row.jobName, kept) << "a name that fits is kept whole";
                continue;
            }
            // Cut no shorter than the room needs (a character here is at most 18 bytes), and
            // between characters as they read: a mark stays with its letter, an emoji whole.
            EXPECT_GT(name.size(), kLongestName - 12 - 18);
            EXPECT_NE(u'\u0301', row.jobName.at(kept.size()));
            EXPECT_FALSE(row.jobName.at(kept.size()).isLowSurrogate());
            EXPECT_NE(u'\u200D', row.jobName.at(kept.size()));
        }
        EXPECT_EQ(row.jobName.toStdString(), PdfDocument(printer.LastFile()).Title())
            << "the title keeps the whole name";
    }
}

// Aimed at a file whose name takes all 255 bytes, the job is drawn into a new file beside it
// whose hidden name, while it needs one, is cut to fit, and which then has the target's name.
TEST(PdfFileName, AnOutputFileOfTheLongestNameIsWritten) {
    ScopedPdfFolder folder;
    const QString name = Repeated(QStringLiteral("n"), 251) + QStringLiteral(".pdf");
    const QString target = QDir(folder.Path()).filePath(name);
    PdfFilePrinter printer;
    printer.SetOutputFile(target);
    printer.Print(U"long");
    printer.EndDoc();
    EXPECT_EQ(QStringList{name}, QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden));
    EXPECT_EQ(1u, PdfDocument(target).Find(0, "long").size());
}

// Latin-1 names, which are no UTF-8: Qt would make "caf\xEF\xBF\xBD.pdf" of "caf\xE9.pdf".
TEST(PdfFileName, NamesThatAreNotUtf8AreTheFilesWritten) {
    ScopedPdfFolder scoped;
    const std::string root = QFile::encodeName(scoped.Path()).toStdString();
    const std::string folder = root + "/dossier\xE9";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    struct Row {
        const char* why;
        std::string path;
    };
    const std::vector<Row> rows = {
        {"a file name", root + "/caf\xE9.pdf"},
        {"a folder's name", folder + "/out.pdf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PdfFilePrinter printer;
        printer.SetOutputPath(row.path);
        printer.Print(U"bytes");
        printer.EndDoc();
        EXPECT_TRUE(IsFile(row.path));
    }
    EXPECT_EQ((std::vector<std::string>{"out.pdf"}), NamesIn(folder)) << "no partial file left";

    // The output folder itself, named so in the environment.
    scoped.Redirect(QString());
    qputenv(PdfFilePrinter::kFolderVariable, QByteArray::fromStdString(folder));
    PdfFilePrinter printer;
    printer.SetJobName(QStringLiteral("Lettera"));
    printer.Print(U"bytes");
    printer.EndDoc();
    const std::vector<std::string> names = NamesIn(folder);
    EXPECT_EQ(2u, names.size());
    struct stat status {};
    EXPECT_NE(
        0, stat(QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(folder))).constData(),
                &status))
        << "no folder of the name Qt would make of it";
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return name.starts_with("Lettera ") && IsFile(folder + "/" + name);
    }));

    // Qt cannot remove what it cannot name: the test's temporary folder is emptied by bytes.
    std::error_code error;
    std::filesystem::remove(rows[0].path, error);
    std::filesystem::remove_all(folder, error);
}

}  // namespace
}  // namespace impaginatore::testing
