#include "host/printing/PrinterSurface.h"

#include <QStringList>
#include <map>
#include <utility>

#include "host/printing/DeviceText.h"
#include "host/printing/SimpleGlyphs.h"
#include "pdf/LineText.h"
#include "pdf/PdfJob.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
// libdeflate's level for the job's pages, fonts and pictures: the fastest one, which makes files
// smaller than zlib's fastest in less time (figures in bench/README.md).
constexpr int kCompression = 1;

// What a request for bold or italic adds to a face that is not bold or italic itself, as Qt
// emboldens and slants such faces on screen.
pdf::Synthesis SynthesisFor(const QFont& font, const pdf::PdfFont& face) {
    return {font.weight() >= QFont::DemiBold && !face.FaceIsBold(),
            font.style() != QFont::StyleNormal && !face.FaceIsItalic()};
}

// Whether page `page` (from 1) is in `ranges`; no ranges at all hold every page.
bool IsChosen(const std::vector<PageRange>& ranges, int page) {
    if (ranges.empty())
        return true;
    for (const PageRange& range : ranges) {
        if (page >= range.first && page <= range.last)
            return true;
    }
    return false;
}

// Ranges as a print dialog writes them: "1-2, 5".
QString RangesText(const std::vector<PageRange>& ranges) {
    QStringList parts;
    for (const PageRange& range : ranges) {
        if (range.first == range.last)
            parts << QString::number(range.first);
        else if (range.last == PageRange::kLastPage)
            parts << QStringLiteral("%1-").arg(range.first);
        else
            parts << QStringLiteral("%1-%2").arg(range.first).arg(range.last);
    }
    return parts.join(QStringLiteral(", "));
}
}  // namespace

// Members in this order so that the document goes before its file.
struct PrinterSurface::Job {
    std::unique_ptr<JobFile> file;
    std::unique_ptr<pdf::PdfJob> pdf;
    JobTicket ticket;
    std::vector<PageRange> written;  // the pages that go into the file; empty for all
    int page = 1;                    // the page being drawn, from 1, written or not
    bool pageWritten = false;        // whether that page is in the file
    // The simple glyphs of each PDF font met, and those of the font being measured: found
    // when a line in it is first drawn from its glyph run, for as long as the measured font
    // stays the same (its generation). No table when that font's lines are not drawn so.
    std::map<const pdf::PdfFont*, SimpleGlyphs> simpleGlyphs;
    uint64_t simpleGeneration = 0;
    SimpleGlyphs* simple = nullptr;
    double simpleSize = 0;  // the face's pixel size, in twips
};

PrinterSurface::PrinterSurface(std::string deviceName, const QPageLayout& portrait)
    : TwipSurface("a printer"),
      deviceName_(std::move(deviceName)),
      portrait_(portrait),
      jobName_(QStringLiteral("Impaginatore")) {}

PrinterSurface::~PrinterSurface() = default;

void PrinterSurface::Fail(const QString& what) const {
    throw HostError(ErrorCode::DeviceError, QStringLiteral("printer \"%1\": %2")
                                                .arg(QString::fromStdString(DeviceName()), what)
                                                .toStdString());
}

QString PrinterSurface::WithFileError(const QString& what) const {
    // The PDF writer only says that it failed; the job file knows why (a full disk, say). Its
    // buffered bytes are flushed again so that the error names the system's reason; when none
    // are left, the reason of the write that failed stands.
    if (!job_ || !job_->file)
        return what;
    JobFile& file = *job_->file;
    if (file.error() == QFileDevice::NoError && file.flush())
        return what;
    QString reason = file.errorString();
    file.unsetError();
    if (!file.flush())
        reason = file.errorString();
    return what + QStringLiteral(": ") + reason;
}

QPageLayout PrinterSurface::PageLayout() const {
    if (orientation_ == 1)
        return portrait_;
    // The sheet turned a quarter clockwise: its left edge goes to the top.
    const QMarginsF m = portrait_.margins(QPageLayout::Point);
    return QPageLayout(portrait_.pageSize(), QPageLayout::Landscape,
                       QMarginsF(m.bottom(), m.left(), m.top(), m.right()), QPageLayout::Point);
}

const QRect& PrinterSurface::PaintRect() const {
    // Justification asks the width at every line. A layout that is the one last asked (most
    // often a copy of it, which compares equal at once) has the same area.
    QPageLayout layout = PageLayout();
    if (!paintRectOf_ || !(layout == *paintRectOf_)) {
        paintRect_ = layout.paintRectPixels(kResolution);
        paintRectOf_ = std::move(layout);
    }
    return paintRect_;
}

float PrinterSurface::ScaleWidth() const {
    return static_cast<float>(PaintRect().width());
}

float PrinterSurface::ScaleHeight() const {
    return static_cast<float>(PaintRect().height());
}

void PrinterSurface::SetOrientation(int16_t orientation) {
    if (orientation != 1 && orientation != 2) {
        throw HostError(ErrorCode::InvalidArgument,
                        "orientation must be 1 (portrait) or 2 (landscape), not " +
                            std::to_string(orientation));
    }
    orientation_ = orientation;  // the job's next page takes it
}

void PrinterSurface::SetPageSize(const QPageSize& size) {
    if (!size.isValid())
        throw HostError(ErrorCode::InvalidArgument, "the page size is not a valid sheet");
    const QMarginsF margins = portrait_.margins(QPageLayout::Point);
    const QSizeF sheet = size.size(QPageSize::Point);
    if (margins.left() + margins.right() >= sheet.width() ||
        margins.top() + margins.bottom() >= sheet.height()) {
        throw HostError(ErrorCode::InvalidArgument,
                        "the sheet " + size.name().toStdString() +
                            " leaves no room inside the printer's margins");
    }
    portrait_ = QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Point);
}

void PrinterSurface::SetChoices(const JobChoices& choices) {
    for (const PageRange& range : choices.pages) {
        if (range.first < 1 || range.last < range.first) {
            throw HostError(ErrorCode::InvalidArgument,
                            "a page range must run from page 1 or later forwards, not " +
                                std::to_string(range.first) + "-" + std::to_string(range.last));
        }
    }
    choices_ = choices;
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
    job->pdf = std::make_unique<pdf::PdfJob>(*job->file, kCompression);
    job->pdf->SetGrey(DrawsInGrey());
    job->written = PagesWritten();
    job->ticket.title = JobTitle();
    job->ticket.pageSize = PageLayout().pageSize();
    job->ticket.started = QDateTime::currentDateTime();
    job_ = std::move(job);
    BeginPageIfWritten();
}

void PrinterSurface::BeginPageIfWritten() {
    // A page left out is never begun: what is drawn on it is dropped before it reaches the PDF,
    // so its fonts and pictures add nothing to the file.
    job_->pageWritten = IsChosen(job_->written, job_->page);
    if (!job_->pageWritten)
        return;
    job_->pdf->BeginPage(PageLayout());
    ++job_->ticket.pages;
}

template <typename Step>
void PrinterSurface::OutputStep(Step&& step) {
    try {
        StartJobIfNeeded();
        try {
            step();
        } catch (const pdf::PdfWriteError&) {
            Fail(WithFileError(QStringLiteral("cannot write the job")));
        }
    } catch (const HostError& error) {
        if (!failure_)
            failure_ = error.what();
        throw;
    }
}

template <typename Draw>
void PrinterSurface::Output(Draw&& draw) {
    OutputStep([&] {
        if (job_->pageWritten)
            draw();
    });
}

void PrinterSurface::Print(std::u32string_view text) {
    const double ascent = Metrics().Ascent(CurrentFont());
    // A text without tabs is one piece at the baseline, and its width is asked only when it is
    // drawn shaped: most lines are drawn from the cached advances, which place the glyphs
    // without a separate measurement of the line.
    const bool tabbed = Metrics().HasTab(text);
    const std::vector<TwipMetrics::Piece> pieces =
        tabbed ? Metrics().Pieces(CurrentFont(), text) : std::vector<TwipMetrics::Piece>();
    Output([&] {
        job_->pdf->SetColour(DecodeColour(ForeColor()));
        // The baseline: the text's top is one ascent above it.
        const QPointF baseline(CurrentX(), CurrentY() + ascent);
        if (!tabbed) {
            DrawPiece(text, baseline, std::nullopt);
            return;
        }
        for (const TwipMetrics::Piece& piece : pieces) {
            const QPointF origin = baseline + QPointF(piece.x, 0);
            // A tab is drawn as a space where it starts, so that the text copies with whitespace
            // between the words it parts however little it advances; the next piece is placed at
            // the stop anyway.
            if (piece.tab)
                DrawPiece(U" ", origin, piece.width);
            else
                DrawPiece(piece.text, origin, piece.width);
        }
    });
    AdvanceLine();
}

void PrinterSurface::PrintWidened(std::u32string_view line, const Widening& widening) {
    if (Metrics().HasTab(line) || line.size() + widening.Added() >= AdvanceTable::kItemLength) {
        TwipSurface::PrintWidened(line, widening);
        return;
    }
    const double ascent = Metrics().Ascent(CurrentFont());
    Output([&] {
        job_->pdf->SetColour(DecodeColour(ForeColor()));
        const QPointF baseline(CurrentX(), CurrentY() + ascent);
        if (!DrawSimple(line, baseline, &widening))
            DrawPiece(WidenSpaces(line, widening), baseline, std::nullopt);
    });
    AdvanceLine();
}

bool PrinterSurface::DrawSimple(std::u32string_view text, QPointF origin,
                                const Widening* widening) {
    Job& job = *job_;
    const uint64_t generation = Metrics().FontGeneration(CurrentFont());
    if (!job.simple || job.simpleGeneration != generation)
        return false;
    return widening ? job.simple->Draw(*job.pdf, Metrics(), generation, job.simpleSize, text,
                                       origin, *widening)
                    : job.simple->Draw(*job.pdf, Metrics(), generation, job.simpleSize, text,
                                       origin);
}

void PrinterSurface::DrawPiece(std::u32string_view text, QPointF origin,
                               std::optional<double> advance) {
    pdf::PdfJob& pdf = *job_->pdf;
    Job& job = *job_;
    // Most lines: simple characters in the face the last line was drawn in, straight from the
    // cached advances and glyphs.
    if (DrawSimple(text, origin, nullptr))
        return;
    const uint64_t generation = Metrics().FontGeneration(CurrentFont());
    // Glyphs placed by the cached advances when they measure this text, so the text is not
    // shaped again; else the text as the device shapes it.
    const std::optional<QGlyphRun> run = Metrics().GlyphRun(CurrentFont(), text);
    // The width for an underline, measured as the line was when the caller had not.
    const auto shaped = [&] {
        DrawShaped(text, origin,
                   advance ? *advance : Metrics().Pieces(CurrentFont(), text).front().width);
    };
    if (!run) {
        shaped();
        return;
    }
    const QRawFont face = run->rawFont();
    pdf::PdfFont& font = pdf.FontOf(face);
    const QList<quint32> glyphs = run->glyphIndexes();
    // One glyph per character: each glyph copies as the character it was drawn for, unless it
    // copies as another already (a no-break space drawn as a space): then the text is drawn as
    // shaped, with its text beside the glyphs.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const char16_t unit = AdvanceTable::SimpleUnit(text[static_cast<size_t>(i)]);
        if (!font.TakeText(glyphs[i], std::u16string_view(&unit, 1))) {
            shaped();
            return;
        }
    }
    const QList<QPointF> positions = run->positions();
    const pdf::Synthesis synthesis = SynthesisFor(Metrics().Font(CurrentFont()), font);
    pdf.DrawGlyphs(font, face, glyphs.constData(), positions.constData(), glyphs.size(), origin,
                   synthesis);
    // The next lines in this font are drawn from its table of simple glyphs, when the PDF
    // draws its glyphs as text (not as outlines or pictures), neither emboldened nor slanted.
    if (job.simpleGeneration != generation) {
        job.simpleGeneration = generation;
        const bool simple = (font.EmbeddedForm() == pdf::PdfFont::Form::kTrueType ||
                             font.EmbeddedForm() == pdf::PdfFont::Form::kCff) &&
                            !synthesis.bold && !synthesis.slant && face.pixelSize() > 0;
        job.simple = simple ? &job.simpleGlyphs.try_emplace(&font, font).first->second : nullptr;
        job.simpleSize = face.pixelSize();
    }
}

void PrinterSurface::DrawShaped(std::u32string_view text, QPointF baseline, double advance) {
    pdf::PdfJob& pdf = *job_->pdf;
    const QFont& qfont = Metrics().Font(CurrentFont());
    const pdf::ShapedLine line(DeviceText(text), qfont, Metrics().Device());
    pdf::DrawShapedLine(pdf, line, baseline,
                        {qfont.weight() >= QFont::DemiBold, qfont.style() != QFont::StyleNormal});
    // Underline and strike-out as Qt draws them: bars of the font's line width across the
    // piece's advance (a tab's reaches its stop), below the baseline and a third of the ascent
    // above it.
    const QFontMetricsF& metrics = Metrics().Metrics(CurrentFont());
    const qreal thickness = metrics.lineWidth();
    const auto bar = [&](qreal centre) {
        pdf.FillRect(
            QRectF(baseline.x(), baseline.y() + centre - thickness / 2, advance, thickness));
    };
    if (qfont.underline())
        bar(metrics.underlinePos());
    if (qfont.strikeOut())
        bar(-metrics.strikeOutPos());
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
    Output([&] { job_->pdf->DrawImage(picture, image, QRectF(x, y, width, height)); });
}

void PrinterSurface::NewPage() {
    OutputStep([&] {
        try {
            job_->pdf->EndPage();  // nothing when the page was left out
            ++job_->page;
            BeginPageIfWritten();
        } catch (const pdf::PdfWriteError&) {
            Fail(WithFileError(QStringLiteral("cannot start a new page")));
        }
    });
    MoveToPageTop();
}

void PrinterSurface::EndDoc() {
    MoveToPageTop();
    // The job ends here whatever happens next: a later output starts a new one.
    const std::unique_ptr<Job> job = std::move(job_);
    if (const std::optional<std::string> failure = std::exchange(failure_, std::nullopt)) {
        // Output of this job was lost, even if its caller went on (the engine ignores errors
        // while it places a picture): the job is not sent, and EndDoc says so.
        throw HostError(ErrorCode::DeviceError, *failure + "; the job was not printed");
    }
    if (!job)
        return;  // nothing was output: there is no job to send
    if (job->ticket.pages == 0) {
        // A PDF needs a page: the job is dropped, and its file with it.
        Fail(QStringLiteral("no page of the job is in the chosen pages %1")
                 .arg(RangesText(job->written)));
    }
    try {
        job->pdf->Finish(job->ticket.title, job->ticket.started);
    } catch (const pdf::PdfWriteError&) {
        Fail(QStringLiteral("cannot finish drawing the job: %1").arg(job->file->errorString()));
    }
    job->pdf.reset();
    JobFile& file = *job->file;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        Fail(QStringLiteral("cannot write the job into %1: %2")
                 .arg(file.Name(), file.errorString()));
    }
    file.close();
    job->ticket.copies = Copies();
    job->ticket.choices = choices_;
    job->ticket.deviceOptions = deviceOptions_;
    Deliver(file, job->ticket);
}

}  // namespace impaginatore::host
