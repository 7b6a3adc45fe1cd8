#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

#include <impaginatore/host/printing/PrinterSurface.h>

namespace impaginatore::host {

// The built-in PDF printer, always present: the system's paper (SystemPaper(): PAPERSIZE, the
// paper file, the locale, else A4, read when the printer is made) until SetPageSize, with no
// unprintable margins (the sheet is the drawing area). Each job becomes a new PDF file in
// OutputFolder(), named after the job and the time it started ("Name 2026-12-22 10.15.30.pdf", then
// "... (2).pdf" and so on), the name cut to fit the file system (255 bytes) between characters; no
// file is ever overwritten. The file appears complete at EndDoc or not at all. Of the choices
// (SetChoices), the page ranges and the colour are read when a job starts: the file holds only
// the pages in the ranges, in document order, and is drawn in grey when colour is false; a job
// with no page in the ranges fails at EndDoc with the device error, and writes no file.
class PdfFilePrinter : public PrinterSurface {
  public:
    static constexpr const char* kDeviceName = "Impaginatore PDF";
    // The environment variable that names the output folder.
    static constexpr const char* kFolderVariable = "IMPAGINATORE_PDF_DIR";

    PdfFilePrinter();

    // $IMPAGINATORE_PDF_DIR when set and not empty, else "Impaginatore" under the user's
    // documents folder (the home folder when there is none). Read at each job's start.
    static QString OutputFolder();

    // Aims the printer at exactly `path`: later jobs are drawn into a new file beside it and
    // renamed to `path` when complete, replacing the file or link already there (a link is not
    // followed; a regular file's mode is kept); a job that fails leaves `path` untouched. A
    // device or FIFO there (/dev/null, /dev/stdout) is written into instead. An empty path
    // returns to new files in OutputFolder().
    void SetOutputFile(const QString& path) {
        SetOutputPath(QFile::encodeName(path).toStdString());
    }
    // The same for a path named by its bytes as the system spells them, UTF-8 or not (a QString
    // cannot hold every such name): the file written is the one named, byte for byte.
    void SetOutputPath(const std::filesystem::path& path) {
        outputPath_ = path;
        outputFd_ = -1;
    }
    // Aims the printer at the open descriptor `fd` (standard output, say): later jobs are
    // written into it where it stands, a regular file synced at EndDoc, nothing renamed or
    // replaced. The descriptor is never closed by the printer and must stay open for its jobs.
    // A pipe whose reader has gone fails the job, or ends the process by SIGPIPE when the
    // signal is not ignored. SetOutputPath or SetOutputFile aim it at a path again.
    void SetOutputDescriptor(int fd) {
        outputFd_ = fd;
        outputPath_.clear();
    }
    // The descriptor of SetOutputDescriptor, or -1.
    int OutputDescriptor() const { return outputFd_; }
    QString OutputFile() const {
        return QFile::decodeName(QByteArray::fromStdString(outputPath_.native()));
    }

    // The file the last job was written to, empty before the first; as Qt names it, which for a
    // name that is not UTF-8 is another name.
    const QString& LastFile() const { return lastFile_; }

  protected:
    std::unique_ptr<JobFile> CreateJobFile() override;
    void Deliver(JobFile& file, const JobTicket& ticket) override;
    std::vector<PageRange> PagesWritten() const override { return Choices().pages; }
    bool DrawsInGrey() const override { return Choices().colour == false; }

  private:
    // OutputFolder() by its bytes: $IMPAGINATORE_PDF_DIR as the environment holds it.
    static std::filesystem::path OutputFolderPath();

    std::filesystem::path outputPath_;  // the exact file of every job, when set (bytes)
    int outputFd_ = -1;                 // the descriptor of every job, when set (not ours)
    std::filesystem::path folder_;      // the folder of the job being drawn (bytes)
    QString lastFile_;
};

}  // namespace impaginatore::host
