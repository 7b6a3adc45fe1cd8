// The built-in PDF printer aimed at an open descriptor: each job is written into it where it
// stands, the descriptor stays open and the caller's, nothing appears in the output folder, and a
// descriptor that cannot take the job fails it with the device error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <string>

#include "host/printing/PdfFilePrinter.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

using host::PdfFilePrinter;

// Rewinds and reads to the end of the file. This moves the offset shared with the printer, so a
// caller that needs the current position must save it first.
QByteArray ReadAll(int fd) {
    QByteArray bytes;
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

// PdfDocument opens a path, so the bytes pass through a temporary file in the folder. It is
// removed before returning, so it cannot be mistaken for output of the printer. Failures come back
// as a marker text, which then shows up in the caller's failed comparison.
std::string FirstWordOf(const QByteArray& pdf, const QString& folder) {
    const QString copy = QDir(folder).filePath(QStringLiteral("read-back.pdf"));
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return "<cannot copy>";
    // Flushes buffered bytes to disk before the copy is opened again by name.
    file.close();
    const std::vector<PdfWord> words = PdfDocument(copy).Words(0);
    QFile::remove(copy);
    return words.empty() ? "<no words>" : words.front().text;
}

TEST(PdfFilePrinterDescriptorTest, JobsGoIntoTheDescriptorWhereItStands) {
    ScopedPdfFolder folder;
    // A memory file is seekable but has no name in any folder, so an entry found in the output
    // folder cannot come from it.
    const int fd = memfd_create("pdf-output", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // These 20 bytes leave the offset at 20, so a job written from offset 0 would overwrite them
    // and fail the prefix check below.
    const QByteArray before = "bytes already there\n";
    ASSERT_EQ(before.size(), write(fd, before.data(), size_t(before.size())));

    PdfFilePrinter printer;
    printer.SetFont(std::make_shared<StdFont>("Arial", 12));
    printer.SetOutputDescriptor(fd);
    EXPECT_EQ(fd, printer.OutputDescriptor());
    printer.Print(U"Described");
    printer.EndDoc();

    // F_GETFD returns -1 once a descriptor is closed.
    EXPECT_NE(-1, fcntl(fd, F_GETFD)) << "the printer closed the caller's descriptor";
    const off_t afterFirst = lseek(fd, 0, SEEK_CUR);
    const QByteArray first = ReadAll(fd);
    ASSERT_TRUE(first.startsWith(before));
    // With the leading 20 bytes cut off, what remains must be readable as a PDF by itself.
    EXPECT_EQ("Described", FirstWordOf(first.mid(before.size()), folder.Path()));
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "a file was made in the output folder";

    // A second job follows the first, from where the descriptor stands.
    lseek(fd, afterFirst, SEEK_SET);
    printer.Print(U"Again");
    printer.EndDoc();
    const QByteArray both = ReadAll(fd);
    // The second job may only append: the bytes up to the end of the first must be unchanged.
    EXPECT_EQ(first, both.left(first.size()));
    EXPECT_EQ("Again", FirstWordOf(both.mid(first.size()), folder.Path()));

    // Back to a path: the descriptor is left alone.
    printer.SetOutputFile(QDir(folder.Path()).filePath(QStringLiteral("named.pdf")));
    EXPECT_EQ(-1, printer.OutputDescriptor());
    close(fd);
}

TEST(PdfFilePrinterDescriptorTest, ADescriptorThatCannotTakeTheJobFailsIt) {
    ScopedPdfFolder folder;
    struct Row {
        const char* why;
        int fd;
        const char* reason;
    };
    int pipeFds[2];
    ASSERT_EQ(0, pipe2(pipeFds, O_CLOEXEC));
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // The pipe's read end is open but refuses writes, while /dev/full opens for writing and fails
    // each write with ENOSPC.
    const Row rows[] = {
        {"a descriptor open only for reading", pipeFds[0], "not open for writing"},
        {"a closed descriptor", 1000, "Bad file descriptor"},
        {"a device that is full", full, "No space left on device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        if (row.fd < 0)
            continue;  // no /dev/full here
        PdfFilePrinter printer;
        printer.SetOutputDescriptor(row.fd);
        // The error may come from Print or from EndDoc; either one passes.
        try {
            printer.Print(U"Nowhere");
            printer.EndDoc();
            ADD_FAILURE() << "the job was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
            EXPECT_NE(std::string::npos, std::string(error.what()).find(row.reason))
                << error.what();
        }
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (full >= 0)
        close(full);
}

}  // namespace
}  // namespace impaginatore::testing
