#pragma once

#include <QString>

#include "host/PrinterSurface.h"

namespace impaginatore::host {

// The built-in PDF printer, always present: an A4 sheet with no unprintable margins (the sheet is
// the drawing area). Each job becomes a new PDF file in OutputFolder(), named after the job and
// the time it started ("Name 2026-12-22 10.15.30.pdf", then "... (2).pdf" and so on); no file is
// ever overwritten. The file appears complete at EndDoc or not at all.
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
    void SetOutputFile(const QString& path) { outputFile_ = path; }
    const QString& OutputFile() const { return outputFile_; }

    // The file the last job was written to, empty before the first.
    const QString& LastFile() const { return lastFile_; }

  protected:
    std::unique_ptr<JobFile> CreateJobFile() override;
    void Deliver(JobFile& file, const JobTicket& ticket) override;

  private:
    QString outputFile_;  // the exact file of every job, when set
    QString folder_;      // the folder of the job being drawn
    QString lastFile_;
};

}  // namespace impaginatore::host
