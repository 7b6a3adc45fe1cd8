#include "host/PrinterSurface.h"

#include <QPainter>
#include <QPdfWriter>
#include <utility>

#include "host/DeviceText.h"
#include "host/FontConversion.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
void SetUpPdfDevice(QPdfWriter& device, const QPageLayout& layout) {
    device.setResolution(PrinterSurface::kResolution);
    device.setPageLayout(layout);
}
}  // namespace

// Members in this order so that the painter ends before the writer goes, and the writer before
// its file.
struct PrinterSurface::Job {
    std::unique_ptr<QTemporaryFile> file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    JobTicket ticket;
};

PrinterSurface::PrinterSurface(std::string deviceName, const QPageLayout& portrait)
    : deviceName_(std::move(deviceName)),
      portrait_(portrait),
      jobName_(QStringLiteral("Impaginatore")),
      font_(NewDefaultStdFont()) {}

PrinterSurface::~PrinterSurface() = default;

void PrinterSurface::Fail(const QString& what) const {
    throw HostError(ErrorCode::DeviceError, QStringLiteral("printer \"%1\": %2")
                                                .arg(QString::fromStdString(deviceName_), what)
                                                .toStdString());
}

QString PrinterSurface::WithFileError(const QString& what) const {
    // The PDF writer only says that it failed; the job file knows why (a full disk, say). Its
    // buffered bytes are flushed again so that the error names the system's reason.
    if (!job_ || !job_->file)
        return what;
    QTemporaryFile& file = *job_->file;
    if (file.error() == QFileDevice::NoError && file.flush())
        return what;
    file.unsetError();
    file.flush();
    return what + QStringLiteral(": ") + file.errorString();
}

QPageLayout PrinterSurface::OrientedLayout() const {
    if (orientation_ == 1)
        return portrait_;
    // The sheet turned a quarter clockwise: its left edge goes to the top.
    const QMarginsF m = portrait_.margins(QPageLayout::Point);
    return QPageLayout(portrait_.pageSize(), QPageLayout::Landscape,
                       QMarginsF(m.bottom(), m.left(), m.top(), m.right()), QPageLayout::Point);
}

float PrinterSurface::ScaleWidth() const {
    return static_cast<float>(OrientedLayout().paintRectPixels(kResolution).width());
}

float PrinterSurface::ScaleHeight() const {
    return static_cast<float>(OrientedLayout().paintRectPixels(kResolution).height());
}

float PrinterSurface::TextWidth(std::u32string_view text) {
    return metrics_.TextWidth(font_, text);
}

float PrinterSurface::TextHeight(std::u32string_view) {
    return metrics_.LineSpacing(font_);
}

void PrinterSurface::SetFont(std::shared_ptr<StdFont> font) {
    if (!font) {
        throw HostError(ErrorCode::InvalidArgument, "a printer needs a font object, not nothing");
    }
    font_ = std::move(font);
}

void PrinterSurface::SetForeColor(int32_t colour) {
    foreColor_ = colour;
}

void PrinterSurface::SetOrientation(int16_t orientation) {
    if (orientation != 1 && orientation != 2) {
        throw HostError(ErrorCode::InvalidArgument,
                        "orientation must be 1 (portrait) or 2 (landscape), not " +
                            std::to_string(orientation));
    }
    orientation_ = orientation;
    if (job_) {
        // The PDF device takes a new layout from its next page on.
        job_->writer->setPageLayout(OrientedLayout());
    }
}

void PrinterSurface::SetCopies(int16_t copies) {
    if (copies < 1) {
        throw HostError(ErrorCode::InvalidArgument,
                        "copies must be at least 1, not " + std::to_string(copies));
    }
    copies_ = copies;
}

void PrinterSurface::StartJobIfNeeded() {
    if (job_)
        return;
    CheckReady();
    auto job = std::make_unique<Job>();
    job->file = CreateJobFile();
    job->writer = std::make_unique<QPdfWriter>(job->file.get());
    SetUpPdfDevice(*job->writer, OrientedLayout());
    job->writer->setTitle(jobName_);
    job->writer->setCreator(QStringLiteral("Impaginatore"));
    if (!job->painter.begin(job->writer.get())) {
        Fail(QStringLiteral("cannot start drawing the job"));
    }
    job->ticket.title = jobName_;
    job->ticket.started = QDateTime::currentDateTime();
    job->ticket.pages = 1;
    job_ = std::move(job);
}

template <typename Draw>
void PrinterSurface::Output(Draw&& draw) {
    try {
        StartJobIfNeeded();
        draw();
    } catch (const HostError& error) {
        if (!failure_)
            failure_ = error.what();
        throw;
    }
}

void PrinterSurface::Print(std::u32string_view text) {
    const QFontMetricsF& metrics = metrics_.Metrics(font_);
    const QFont& font = metrics_.Font(font_);
    // Glyphs placed by the cached advances when they measure this text, so the PDF writer does
    // not shape the line again; else the text as the device measures it.
    const std::optional<QGlyphRun> run = metrics_.GlyphRun(font_, text);
    Output([&] {
        QPainter& painter = job_->painter;
        painter.setPen(DecodeColour(foreColor_));
        // Both place the baseline: the text's top is one ascent above it.
        const QPointF baseline(currentX_, currentY_ + metrics.ascent());
        if (run) {
            painter.drawGlyphRun(baseline, *run);
        } else {
            painter.setFont(font);
            painter.drawText(baseline, DeviceText(text));
        }
    });
    currentY_ += static_cast<float>(metrics.lineSpacing());
    currentX_ = 0;
}

const QImage& PrinterSurface::ImageOf(const Picture& picture) {
    const std::shared_ptr<const PixelImage>& pixels = picture.Pixels();
    if (pixels != cachedPixels_) {
        cachedImage_ = ImageOfPicture(picture);
        cachedPixels_ = pixels;
    }
    return cachedImage_;
}

void PrinterSurface::PaintPicture(const Picture& picture, float x, float y) {
    // Width and Height raise the host's error for an empty picture, before any job starts.
    const double width = picture.Width() * kTwipsPerHimetric;
    const double height = picture.Height() * kTwipsPerHimetric;
    const QImage& image = ImageOf(picture);  // raises for pixels that do not match, before a job
    Output([&] { job_->painter.drawImage(QRectF(x, y, width, height), image); });
}

void PrinterSurface::NewPage() {
    Output([&] {
        if (!job_->writer->newPage()) {
            Fail(WithFileError(QStringLiteral("cannot start a new page")));
        }
        ++job_->ticket.pages;
    });
    currentX_ = 0;
    currentY_ = 0;
}

void PrinterSurface::EndDoc() {
    currentX_ = 0;
    currentY_ = 0;
    // The job ends here whatever happens next: a later output starts a new one.
    const std::unique_ptr<Job> job = std::move(job_);
    if (const std::optional<std::string> failure = std::exchange(failure_, std::nullopt)) {
        // Output of this job was lost, even if its caller went on (the engine ignores errors
        // while it places a picture): the job is not sent, and EndDoc says so.
        throw HostError(ErrorCode::DeviceError, *failure + "; the job was not printed");
    }
    if (!job)
        return;  // nothing was output: there is no job to send
    if (!job->painter.end()) {
        Fail(QStringLiteral("cannot finish drawing the job: %1").arg(job->file->errorString()));
    }
    job->writer.reset();
    QTemporaryFile& file = *job->file;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        Fail(QStringLiteral("cannot write the job file %1: %2")
                 .arg(file.fileName(), file.errorString()));
    }
    file.close();
    job->ticket.copies = copies_;
    Deliver(file, job->ticket);
}

}  // namespace impaginatore::host
