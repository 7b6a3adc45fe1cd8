#pragma once

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <impaginatore/host/printing/JobFile.h>
#include <impaginatore/host/printing/SurfacePainting.h>
#include <impaginatore/host/printing/TwipSurface.h>

namespace impaginatore::host {

// How a job's sheets are printed on both sides, as a device's Print dialog offers it.
enum class Sides {
    DeviceDefault,  // as the device prints unless told (its own default, or the user's options)
    OneSided,
    LongEdge,   // both sides, turned on the long edge (a book in portrait)
    ShortEdge,  // both sides, turned on the short edge (a calendar in portrait)
};

// Pages `first` to `last` of a job, counted from 1; `last` is kLastPage for "to the end".
struct PageRange {
    static constexpr int kLastPage = 2147483647;
    int first = 1;
    int last = 1;
    bool operator==(const PageRange&) const = default;
};

// The choices for a job that a device makes when it prints it, beyond copies and sheet. Each
// left unset is the device's own default. The built-in PDF printer writes only the pages in
// `pages` into its file and draws it in grey when `colour` is false; two-sided printing and
// collation mean nothing to a file, and it keeps them only to hand them back.
struct JobChoices {
    Sides sides = Sides::DeviceDefault;
    std::optional<bool> colour;    // true in colour, false in shades of grey
    std::optional<bool> collate;   // copies collated (1 2 3, 1 2 3) or page by page (1 1, 2 2)
    std::vector<PageRange> pages;  // the pages to print, in order; empty for every page
    bool operator==(const JobChoices&) const = default;
};

// Options for a device in its own words, name and value (a CUPS queue's "job-priority" = "80").
using DeviceOptions = std::vector<std::pair<std::string, std::string>>;

// What a finished job carries to the device.
struct JobTicket {
    QString title;       // the job's name
    QDateTime started;   // when its first output was made, local time
    QPageSize pageSize;  // the sheet of its first page
    int copies = 1;
    int pages = 0;  // the pages in its file
    JobChoices choices;
    DeviceOptions deviceOptions;
};

// A printer on Qt: each job is drawn into a PDF file (pdf::PdfJob) in twips, laid out on the
// measuring device of 1440 dpi, where one device pixel is one twip, and handed to the device
// when it ends. The drawing area is the sheet's printable area;
// positions are in twips from its top-left corner (ScaleMode 1).
//
// The job starts at the first output (Print, PaintPicture or NewPage) and ends at EndDoc; a
// later output starts a new job. Every fault of the device, of the job file or of its delivery
// raises HostError(DeviceError) with a message naming the printer, from the call that meets it;
// after a failed output, EndDoc raises it again and sends nothing, so a caller that went on
// (the engine ignores errors while it places a picture) cannot end up reporting a success.
// Font, colour, orientation and copies stay as set from job to job, like the settings of a
// system printer. Text is measured (TwipSurface) on a PDF device of the job's resolution, job or
// not, so that it measures the same before the job starts as on its pages, and as on a preview.
class PrinterSurface : public TwipSurface {
  public:
    static constexpr int kResolution = TwipMetrics::kResolution;

    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    // The printable area of the sheet in the orientation set last, in twips.
    float ScaleWidth() const override;
    float ScaleHeight() const override;

    // Draws the text with its top at CurrentY, its tabs advancing to the stops of TabStops.h,
    // then moves down one line spacing to the left edge.
    void Print(std::u32string_view text) override;
    // A line without tabs in the face of the last line drawn, of characters drawn before, is
    // drawn with its spaces widened as it stands; any other prints the widened copy.
    void PrintWidened(std::u32string_view line, const Widening& widening) override;
    // Draws the picture at its natural size (HIMETRIC * 1440 / 2540 twips).
    void PaintPicture(const Picture& picture, float x, float y) override;

    void NewPage() override;
    void EndDoc() override;
    int16_t Orientation() const override { return orientation_; }
    // 1 portrait or 2 landscape; other values raise HostError(InvalidArgument). Pages begun
    // afterwards take it; the page being drawn keeps its own.
    void SetOrientation(int16_t orientation) override;
    int16_t Copies() const override { return copies_; }
    // At least 1; Copies() at EndDoc applies to the whole job when it is delivered.
    void SetCopies(int16_t copies) override;
    std::string DeviceName() const override { return deviceName_; }

    // The sheet of a page begun now (PageLayout()'s): the device's default one until
    // SetPageSize. Its unprintable margins stay the device's whatever the sheet.
    QPageSize PageSize() const { return PageLayout().pageSize(); }
    // The unprintable margins of a page begun now, in points, in the orientation set last
    // (PageLayout()'s): where the drawing area lies on the sheet.
    QMarginsF UnprintableMargins() const { return PageLayout().margins(QPageLayout::Point); }
    // Pages begun afterwards take this sheet, as they take the orientation; the page being
    // drawn keeps its own. An invalid size, or one that the margins leave no room on, raises
    // HostError(InvalidArgument). A printer whose settings live elsewhere sets it there.
    virtual void SetPageSize(const QPageSize& size);

    // The choices the next delivered job carries (taken at EndDoc, like the copies). Ranges
    // that do not start at 1 or later or end before they start raise
    // HostError(InvalidArgument).
    const JobChoices& Choices() const { return choices_; }
    void SetChoices(const JobChoices& choices);

    // Options the next delivered job carries to the device as they are (taken at EndDoc),
    // after every other and so over those of the same names: a CUPS queue's job options, as
    // lp -o gives them. The built-in PDF printer has none and ignores them.
    const DeviceOptions& JobDeviceOptions() const { return deviceOptions_; }
    void SetJobDeviceOptions(DeviceOptions options) { deviceOptions_ = std::move(options); }

    // The name a job is given (its title, and the PDF printer's file name).
    const QString& JobName() const { return jobName_; }
    void SetJobName(const QString& name) { jobName_ = name; }
    bool JobOpen() const { return job_ != nullptr; }

  protected:
    // `portrait` is the sheet and its unprintable margins in portrait orientation.
    PrinterSurface(std::string deviceName, const QPageLayout& portrait);

    double PixelsPerInch() const override { return kResolution; }

    // Raises the device error for this printer when it cannot take a job now (first output
    // and again at delivery).
    virtual void CheckReady() {}
    // An open, empty file for the job's PDF. Raises the device error when it cannot be made.
    virtual std::unique_ptr<JobFile> CreateJobFile() = 0;
    // Hands the finished PDF (complete, its QFile closed, its descriptor still open) to the
    // device. Raises the device error when the device does not take it.
    virtual void Deliver(JobFile& file, const JobTicket& ticket) = 0;

    // The sheet, its unprintable margins and its orientation for a page begun now: the sheet
    // given at construction turned to Orientation(). A printer whose settings live elsewhere
    // (an application's QPrinter) reads them here; ScaleWidth, ScaleHeight and every page of a
    // job come from this.
    virtual QPageLayout PageLayout() const;

    // Whether the job being started is drawn in shades of grey (pdf::PdfJob::SetGrey); asked
    // after CreateJobFile. No, unless a printer is set to print in grey.
    virtual bool DrawsInGrey() const { return false; }

    // The pages of a job started now that go into its file, in document order; empty for every
    // page. Every page, unless a printer's file is its output (a queue is sent every page and
    // prints the ranges itself). A job of which no page is in them fails at EndDoc with the
    // device error, and nothing is delivered.
    virtual std::vector<PageRange> PagesWritten() const { return {}; }

    // The title of a job started now; JobName() unless a printer has one of its own.
    virtual QString JobTitle() const { return jobName_; }

    // The device error: "printer "<DeviceName()>": <what>".
    [[noreturn]] void Fail(const QString& what) const;
    // `what`, followed by the job file's error when writing it failed.
    QString WithFileError(const QString& what) const;

  private:
    struct Job;

    void StartJobIfNeeded();
    // Begins the job's current page in its PDF when it is one of the pages written.
    void BeginPageIfWritten();
    // Starts the job if needed and draws on it, unless its current page is left out of the file;
    // a fault is remembered for EndDoc and rethrown.
    template <typename Draw>
    void Output(Draw&& draw);
    // The same for a step between pages, run whether the current page is written or not.
    template <typename Step>
    void OutputStep(Step&& step);
    const QImage& ImageOf(const Picture& picture);
    // PageLayout()'s printable area in twips, kept with the layout it was worked out for.
    const QRect& PaintRect() const;
    // Draws text without tabs with the start of its baseline at `origin`; `advance` is the
    // width it was measured to take, which an underline spans, or nothing when it was not
    // measured: then it is measured only if the text is drawn shaped.
    void DrawPiece(std::u32string_view text, QPointF origin, std::optional<double> advance);
    // Draws `text` (widened by `widening`, when given) from the table of simple glyphs of the
    // face the last line was drawn in; false, with nothing drawn, when it cannot be drawn so.
    bool DrawSimple(std::u32string_view text, QPointF origin, const Widening* widening);
    // Text that the cached advances do not place, or underlined or struck out: shaped by Qt
    // with its fallback faces, as QPainter::drawText would draw it.
    void DrawShaped(std::u32string_view text, QPointF baseline, double advance);

    std::string deviceName_;
    QPageLayout portrait_;
    QString jobName_;
    int16_t orientation_ = 1;
    int16_t copies_ = 1;
    JobChoices choices_;
    DeviceOptions deviceOptions_;

    // The last picture drawn, kept so that one picture drawn many times is wrapped once (the PDF
    // embeds each picture once per job anyway). The QImage reads the pixels in place.
    std::shared_ptr<const PixelImage> cachedPixels_;
    QImage cachedImage_;

    mutable std::optional<QPageLayout> paintRectOf_;
    mutable QRect paintRect_;

    std::unique_ptr<Job> job_;
    // The first fault met by an output since the last EndDoc. EndDoc raises it instead of
    // sending a job that lacks some of its output.
    std::optional<std::string> failure_;
};

}  // namespace impaginatore::host
