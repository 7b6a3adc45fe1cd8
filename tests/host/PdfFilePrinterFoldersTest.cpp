// The built-in PDF printer's files in folders that others can write: links planted at the names
// its files will take, a link swapped over its output file while it works, the mode of its new
// files, and why a folder cannot be used.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/printing/PdfFilePrinter.h"
#include "surface/HostError.h"
#include "tests/host/FileEntries.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

using host::PdfFilePrinter;

class PdfFilePrinterFoldersTest : public ::testing::Test {
  protected:
    PdfFilePrinterFoldersTest() { printer_.SetFont(std::make_shared<StdFont>("Arial", 12)); }

    QString Path(const QString& name) const { return QDir(folder_.Path()).filePath(name); }

    ScopedPdfFolder folder_;
    PdfFilePrinter printer_;
};

// In a folder that everyone may write (0777), another user plants links at the names the next
// job's file can take, to nothing and to a file of theirs. The job takes the first name that
// nothing stands at; no file is made where a link points, and the linked file is untouched.
TEST_F(PdfFilePrinterFoldersTest, APlantedLinkIsNeverFollowed) {
    ASSERT_EQ(0, chmod(QFile::encodeName(folder_.Path()).constData(), 0777));
    const QTemporaryDir elsewhere;
    const QString missing = QDir(elsewhere.path()).filePath(QStringLiteral("created.pdf"));
    const QString theirs = QDir(elsewhere.path()).filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(WriteFile(theirs, "their own file", 0600));
    printer_.SetJobName(QStringLiteral("hello.txt"));
    QStringList planted;
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second < 3; ++second) {  // the job starts within these seconds
        const QString stem = QStringLiteral("hello.txt ") +
                             now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        ASSERT_TRUE(QFile::link(missing, Path(stem + QStringLiteral(".pdf"))));
        ASSERT_TRUE(QFile::link(theirs, Path(stem + QStringLiteral(" (2).pdf"))));
        planted << Path(stem + QStringLiteral(".pdf")) << Path(stem + QStringLiteral(" (2).pdf"));
    }
    printer_.Print(U"planted links");
    printer_.EndDoc();

    EXPECT_TRUE(printer_.LastFile().endsWith(QStringLiteral(" (3).pdf")))
        << printer_.LastFile().toStdString();
    EXPECT_TRUE(S_ISREG(EntryMode(printer_.LastFile())));
    EXPECT_EQ(1u, PdfDocument(printer_.LastFile()).Find(0, "planted").size());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ("their own file", Contents(theirs));
    EXPECT_EQ(0600u, Permissions(theirs));
    for (const QString& link : planted) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(S_ISLNK(EntryMode(link)));
    }
    EXPECT_EQ(size_t(planted.size() + 1), Entries(folder_.Path()).size())
        << "no hidden file is left";
}

// While root prints to out.pdf in a shared folder, another user swaps a link to a file of theirs
// over out.pdf as fast as they can. The name is replaced by the job's file each time; the mode
// is set on that file itself, never through the name: their file keeps its mode and bytes.
TEST_F(PdfFilePrinterFoldersTest, ALinkSwappedOverTheOutputNeverChangesAnotherFile) {
    const QTemporaryDir elsewhere;
    const QString theirs = QDir(elsewhere.path()).filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(WriteFile(theirs, "their own file", 0600));
    const QByteArray output = QFile::encodeName(Path(QStringLiteral("out.pdf")));
    const QByteArray linkTarget = QFile::encodeName(theirs);
    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    // Several swappers, each a link made and renamed over out.pdf in a loop: out.pdf is the
    // job's file only for moments.
    std::vector<std::thread> swappers;
    for (int i = 0; i < 3; ++i) {
        swappers.emplace_back([&, i] {
            const QByteArray swap = QFile::encodeName(Path(QStringLiteral("swap-%1").arg(i)));
            while (!stop) {
                if (symlink(linkTarget.constData(), swap.constData()) == 0 &&
                    rename(swap.constData(), output.constData()) == 0) {
                    ++swaps;
                }
            }
        });
    }
    printer_.SetOutputFile(Path(QStringLiteral("out.pdf")));
    int printed = 0;
    for (int job = 0; job < 100; ++job) {
        try {
            printer_.Print(U"swapped");
            printer_.EndDoc();
            ++printed;
        } catch (const HostError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    stop = true;
    for (std::thread& swapper : swappers)
        swapper.join();
    EXPECT_EQ(100, printed);
    EXPECT_GT(swaps.load(), 100) << "the link was swapped over the output while the jobs ran";
    EXPECT_EQ("their own file", Contents(theirs));
    EXPECT_EQ(0600u, Permissions(theirs));
}

// The PDF printer's new files have the mode open(2) gives new files: 0666 under the umask.
TEST_F(PdfFilePrinterFoldersTest, NewFilesHaveTheModeTheUmaskGives) {
    struct Row {
        const char* why;
        mode_t mask;
        mode_t expected;
    };
    const std::vector<Row> rows = {
        {"the usual umask", 022, 0644},
        {"a private umask", 077, 0600},
        {"a group umask", 027, 0640},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ScopedUmask mask(row.mask);
        printer_.Print(U"mode");
        printer_.EndDoc();
        EXPECT_EQ(row.expected, Permissions(printer_.LastFile()));
    }
}

// A folder that cannot be made or used fails the first output with a message that says why.
TEST_F(PdfFilePrinterFoldersTest, AFolderThatCannotBeUsedSaysWhy) {
    const QString plainFile = Path(QStringLiteral("plain-file"));
    ASSERT_TRUE(WriteFile(plainFile, "not a folder"));
    struct Row {
        const char* why;
        QString folder;
        std::string expected;  // the end of the message
    };
    const std::vector<Row> rows = {
        {"the folder is a file", plainFile,
         "cannot create the output folder " + plainFile.toStdString() + ": it is not a folder"},
        {"a folder above it is a file", plainFile + QStringLiteral("/pdf/out"),
         "cannot create the output folder " + plainFile.toStdString() +
             "/pdf/out: " + plainFile.toStdString() + " is not a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        folder_.Redirect(row.folder);
        try {
            printer_.Print(U"text");
            ADD_FAILURE() << "the job started";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code());
            const std::string message = error.what();
            EXPECT_TRUE(message.ends_with(row.expected)) << message;
        }
        EXPECT_THROW(printer_.EndDoc(), HostError);
    }
}

}  // namespace
}  // namespace impaginatore::testing
