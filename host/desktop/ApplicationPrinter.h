#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include <impaginatore/host/printing/PrinterSurface.h>

class QPrinter;

namespace impaginatore::host {

// A printer over a QPrinter that the application owns and has configured: the engine prints on
// it as on the host's other printers. QtHost::WrapPrinter makes one; QtHost::SetPrinter makes it
// the current printer for every engine, or an OwnPrinterHost hands it to the engines made on
// that alone.
//
// How it prints. Like every printer of the host, each job is drawn by the host's own PDF writer
// in twips and measured with the printers' metrics (TwipMetrics, 1440 dots per inch), never
// through a QPainter on the QPrinter: a QPainter would measure and place text on the QPrinter's
// own resolution, and a preview (PreviewPrinter, PictureBox) would then no longer equal the
// paper. Where the job goes is read from the QPrinter when the job starts (its first output):
//   - outputFileName() set (whatever the output format, as Qt itself prints into the file then):
//     a PDF file written exactly there, as the built-in PDF printer's SetOutputFile does: drawn
//     into a new file beside it and renamed over the name when complete, so a job that fails
//     leaves the file that was there untouched; a device or FIFO is written into;
//   - else NativeFormat with a printerName(): that CUPS queue, on the path of CupsPrinter (an
//     unnamed job file, sent at EndDoc within the waits of ServerWaits.h), with the QPrinter's
//     copies, its duplex as "sides" (none: one-sided; long side: two-sided-long-edge; short
//     side: two-sided-short-edge; auto: the queue's default) and its colour mode as
//     "print-color-mode" (color or monochrome; see below for the pages themselves);
//   - else (a PDF format without a file name, a native one without a queue): no job; the first
//     output raises the device error.
//
// What is read from the QPrinter, and when. The sheet, its margins, its orientation and whether
// it is used as a full page (fullPage(): no unprintable margins) are read at every use:
// ScaleWidth and ScaleHeight are the QPrinter's printable area now, in twips, and each page of a
// job takes the QPrinter's layout as it is when the page begins (a page being drawn keeps its
// own). The destination, the job's title (docName(), else the host's job name) and the colour
// mode are read when a job starts; copies and duplex when it is delivered. A job of a GrayScale
// QPrinter is drawn in shades of grey, text, pictures and colour glyphs alike (Qt's qGray), in
// a file and for a queue. The QPrinter's resolution plays no part: the PDF is drawn in twips,
// pictures at their natural size. Copies and duplex are a queue's business and are not written
// into a file (Qt itself keeps no duplex for its PDF format). Print ranges and collation are not
// applied: every page the engine makes is printed, and the queue makes the copies.
//
// Orientation and copies are the QPrinter's own: Orientation() and Copies() read it, and
// SetOrientation and SetCopies write into it (setPageOrientation, setCopyCount), so the
// application sees afterwards what was printed. The engine applies its own Orientation and
// Copies to the printer at DocumentStart, as on every printer: an engine made while this printer
// is current starts with the QPrinter's copies, and keeps the QPrinter's orientation when told
// `engine.Orientation = printer->Orientation()`; otherwise its Orientation (portrait unless set)
// turns the QPrinter.
//
// What the application keeps owning. The QPrinter is the application's, and must outlive this
// printer (and every engine or host holding it); it is used on the thread the host runs on, and
// must not be printed on through a QPainter while a job of this printer is open. Nothing here
// takes it over: no QPainter is opened on it, and only the two settings above are written.
//
// Errors reach the caller as HostError, as from the other printers: orientation other than 1 or
// 2 and copies below 1 raise InvalidArgument; a QPrinter with nowhere to print, a file that
// cannot be written or saved, and a queue that is missing, stopped, rejecting or unreachable
// raise DeviceError naming the printer, at the first output and again at EndDoc (which then
// sends nothing).
class ApplicationPrinter : public PrinterSurface {
  public:
    // `printer` must outlive this object; nothing is read from it yet.
    explicit ApplicationPrinter(QPrinter& printer);

    QPrinter& Printer() const { return printer_; }

    int16_t Orientation() const override;
    // 1 portrait or 2 landscape, written into the QPrinter; other values raise
    // HostError(InvalidArgument) and change nothing.
    void SetOrientation(int16_t orientation) override;
    int16_t Copies() const override;
    // At least 1, written into the QPrinter; less raises HostError(InvalidArgument).
    void SetCopies(int16_t copies) override;
    // Written into the QPrinter; a sheet it does not take raises HostError(InvalidArgument).
    void SetPageSize(const QPageSize& size) override;
    // The queue's name when the QPrinter prints on a queue, else its output file's name: those
    // of the job while one is drawn and delivered, else those the QPrinter names now.
    std::string DeviceName() const override;

    // The CUPS id of the last job sent to a queue, 0 before the first.
    int LastJobId() const { return lastJobId_; }
    // The file the last job was written to, empty before the first.
    const QString& LastFile() const { return lastFile_; }

  protected:
    QPageLayout PageLayout() const override;
    QString JobTitle() const override;
    bool DrawsInGrey() const override { return job_.grey; }
    void CheckReady() override;
    std::unique_ptr<JobFile> CreateJobFile() override;
    void Deliver(JobFile& file, const JobTicket& ticket) override;

  private:
    // Where a job started now would go, as the QPrinter says.
    struct Destination {
        std::filesystem::path file;  // the output file's bytes, or empty
        std::string queue;           // the CUPS queue, or empty
        bool grey = false;           // the QPrinter's colour mode is GrayScale
    };
    Destination CurrentDestination() const;

    QPrinter& printer_;
    Destination job_;           // where the job being drawn goes, fixed at its start
    bool jobUnderway_ = false;  // from the job's file made to its delivery's end
    int lastJobId_ = 0;
    QString lastFile_;
};

}  // namespace impaginatore::host
