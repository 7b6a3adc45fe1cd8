/*
 * Turns drawing calls in twips into PDF page content and, at the end, into the shared objects that
 * the pages refer to. Drawing appends operators to page_ between BeginPage and EndPage, which
 * hands the content to the writer and adds a page object. The colour, font and size last set are
 * remembered so that unchanged state is not written again, and must stay in step with what the
 * content has really set. Fonts and pictures are kept for the whole job under resource names,
 * which Finish gathers into one dictionary whose id was reserved at the start.
 */
#include "pdf/PdfJob.h"

#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <string_view>

#include "pdf/ColourGlyph.h"
#include "pdf/FaceNames.h"
#include "pdf/OutlineFont.h"
#include "pdf/PdfImage.h"

namespace impaginatore::host::pdf {

namespace {
// BeginPage's matrix spells the same ratio out as 0.05, so the two must agree.
constexpr double kPointsPerTwip = 1.0 / 20;

// `image` in shades of grey (qGray of each pixel), its transparency kept.
QImage GreyOf(const QImage& image) {
    // This format is not premultiplied, so qGray sees the true colours of translucent pixels and
    // the alpha goes back unchanged. Its pixels are 32 bits wide, which the cast to QRgb below
    // relies on.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qGray(row[x]);
            row[x] = qRgba(level, level, level, qAlpha(row[x]));
        }
    }
    return grey;
}

// Few enough that FontOf can search them one by one and erase from the front of a vector.
constexpr size_t kRecentFaces = 4;
// The least room a character of the text layer has, in ems of its size.
constexpr double kLayerSpacing = 0.2;

// The sign is written apart from the digits, so an offset of less than an hour keeps it: -30
// minutes gives -00'30', and -210 minutes gives -03'30'.
std::string DateOf(const QDateTime& time) {
    // D:YYYYMMDDHHmmSS+HH'mm'
    const int offset = time.offsetFromUtc() / 60;
    const int hours = std::abs(offset) / 60;
    const int minutes = std::abs(offset) % 60;
    return time.toString(QStringLiteral("'D:'yyyyMMddHHmmss")).toStdString() +
           (offset < 0 ? '-' : '+') + QString::asprintf("%02d'%02d'", hours, minutes).toStdString();
}
}  // namespace

// Both ids are reserved before anything is drawn because each page object names its parent and its
// resources, while those two objects can only be written in Finish. writer_ is declared before the
// ids, so it exists when they are reserved.
PdfJob::PdfJob(QIODevice& device, int compression, PdfWriter::Threading threading)
    : writer_(device, compression, threading),
      pagesId_(writer_.Reserve()),
      resourcesId_(writer_.Reserve()) {
    page_.Bytes().reserve(1 << 16);
}

PdfJob::~PdfJob() = default;

// Call EndPage before beginning another page: what is still in page_ is cleared here, not written.
void PdfJob::BeginPage(const QPageLayout& layout) {
    const QRectF sheet = layout.fullRectPoints();
    // The printable area's corner in twips from the sheet's, as the printers measure it.
    const QRect printable = layout.paintRectPixels(1440);
    mediaBox_ = "[0 0 ";
    AppendNumber(mediaBox_, sheet.width());
    mediaBox_ += ' ';
    AppendNumber(mediaBox_, sheet.height());
    mediaBox_ += ']';
    page_.Clear();
    // From here on a unit is one twip and the origin is the printable area's top-left; y still
    // grows upwards, so positions below it are negative.
    page_.Bytes() += "q 0.05 0 0 0.05 ";
    AppendNumber(page_.Bytes(), printable.left() * kPointsPerTwip);
    page_.Bytes() += ' ';
    // The origin's height from the sheet's bottom edge: on a sheet 842 points high whose printable
    // area starts 360 twips down, 842 - 360 / 20 = 824.
    AppendNumber(page_.Bytes(), sheet.height() - printable.top() * kPointsPerTwip);
    page_.Bytes() += " cm\n";
    // A new content stream starts with black fill and no font, whatever the page before had set.
    // Keeping the old values would make SetColour or BeginText leave out an operator that this
    // page needs.
    colour_ = QColor(Qt::black);
    currentFont_ = nullptr;
    currentSize_ = 0;
    silent_ = false;
    pageOpen_ = true;
}

// Does nothing when no page is open, so Finish can call it whether or not the last page was ended.
void PdfJob::EndPage() {
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    // An open span has to be closed inside the content stream that opened it, before the final Q.
    EndSilentGlyphs();
    page_.Bytes() += "Q\n";
    // The id comes back at once, though a worker may still have the content to compress. The
    // writer leaves page_ emptied for the next page.
    const int contents = writer_.WritePage(page_);
    std::string page = "<</Type/Page/Parent ";
    AppendInt(page, pagesId_);
    page += " 0 R/MediaBox";
    page += mediaBox_;
    page += "/Resources ";
    AppendInt(page, resourcesId_);
    page += " 0 R/Contents ";
    AppendInt(page, contents);
    page += " 0 R>>";
    pageIds_.push_back(writer_.WriteObject(page));
}

// The grey is worked out before the comparison, so different colours with the same grey write one
// operator. Pure red (255, 0, 0) becomes 255 * 11 / 32 = 87 in all three components. Only the fill
// colour is set, and alpha is not written.
void PdfJob::SetColour(const QColor& wanted) {
    const QColor colour =
        grey_ ? QColor(qGray(wanted.rgb()), qGray(wanted.rgb()), qGray(wanted.rgb())) : wanted;
    if (colour == colour_)
        return;
    colour_ = colour;
    std::string components;
    AppendNumber(components, colour.redF());
    components += ' ';
    AppendNumber(components, colour.greenF());
    components += ' ';
    AppendNumber(components, colour.blueF());
    page_.Bytes() += components;
    page_.Bytes() += " rg\n";
}

// Looks first among the recent faces, then by identity, which also finds the font made for the
// same file at another size. The reference stays good for the whole job, since fonts_ owns each
// font through a pointer and drops none. A new font only reserves its object id here; Finish
// writes it.
PdfFont& PdfJob::FontOf(const QRawFont& face) {
    for (const auto& [known, font] : recentFaces_) {
        if (known == face)
            return *font;
    }
    std::unique_ptr<PdfFont>& font = fonts_[FaceIdentity(face)];
    if (!font) {
        ++fontCount_;
        font = std::make_unique<PdfFont>(face, fontCount_, writer_.Reserve());
    }
    // The face added first goes, even if it was found again since: a hit does not move it. The
    // entry only points to the font, so fonts_ still has it.
    if (recentFaces_.size() == kRecentFaces)
        recentFaces_.erase(recentFaces_.begin());
    recentFaces_.emplace_back(face, font.get());
    return *font;
}

// Writes y as given: callers negate it, because the content's y grows upwards.
void PdfJob::AppendPoint(double x, double y) {
    AppendNumber(page_.Bytes(), x, 2);
    page_.Bytes() += ' ';
    AppendNumber(page_.Bytes(), y, 2);
}

void PdfJob::BeginText(const PdfFont& font, double size) {
    page_.Bytes() += "BT\n";
    // Font and size outlast ET, so they are set again only when they change. Code that sets
    // another font on the page must reset currentFont_, as DrawTextLayer does.
    if (&font != currentFont_ || size != currentSize_) {
        page_.Bytes() += '/';
        page_.Bytes() += font.ResourceName();
        page_.Bytes() += ' ';
        AppendNumber(page_.Bytes(), size, 2);
        page_.Bytes() += " Tf\n";
        currentFont_ = &font;
        currentSize_ = size;
    }
}

PageContent::Glyph* PdfJob::BeginGlyphs(const PdfFont& font, double size, size_t count) {
    // Taken before BeginText, which adds bytes and may change the current font and size.
    beforeGlyphs_ = {page_.Bytes().size(), currentFont_, currentSize_};
    BeginText(font, size);
    return page_.AddRun(size / 1000, /*slant=*/false, /*exact=*/false, count);
}

void PdfJob::DropGlyphs() {
    page_.DropLastRun();
    page_.Bytes().resize(beforeGlyphs_.bytes);
    // The bytes cut off may have held the Tf operator. Were the font and size not put back too,
    // the next BeginText could take them as set and leave the operator out.
    currentFont_ = beforeGlyphs_.font;
    currentSize_ = beforeGlyphs_.size;
}

void PdfJob::DrawGlyphs(PdfFont& font, const QRawFont& face, const quint32* glyphs,
                        const QPointF* positions, qsizetype count, QPointF origin,
                        Synthesis synthesis, bool exact) {
    const double size = face.pixelSize();  // twips
    if (count == 0 || size <= 0)
        return;
    // The shapes are drawn before BeginText because paths and pictures may not stand inside a text
    // object.
    if (font.EmbeddedForm() == PdfFont::Form::kPaths)
        DrawOutlines(face, glyphs, positions, count, origin);
    else if (font.EmbeddedForm() == PdfFont::Form::kPictures)
        DrawGlyphPictures(font, face, glyphs, positions, count, origin);
    BeginText(font, size);
    if (font.DrawnByJob()) {
        // The text of glyphs drawn above, invisible, so that it can still be copied.
        page_.Bytes() += "3 Tr\n";
        AppendText(font, size, glyphs, positions, count, origin, false, exact);
        // The rendering mode outlasts ET: without this, later text would be invisible too.
        page_.Bytes() += "0 Tr\n";
        page_.Bytes() += "ET\n";
        return;
    }
    AppendText(font, size, glyphs, positions, count, origin, synthesis.slant, exact);
    if (synthesis.bold) {
        // Emboldened as Qt does it: the glyphs again, a line's thickness to the left, marked
        // as no text so that they copy once.
        if (!silent_)
            page_.Bytes() += "/Span<</ActualText()>>BDC\n";
        AppendText(font, size, glyphs, positions, count, origin - QPointF(face.lineThickness(), 0),
                   synthesis.slant, exact);
        // Within silent glyphs no span was opened here, and this operator would end the outer one
        // too early.
        if (!silent_)
            page_.Bytes() += "EMC\n";
    }
    page_.Bytes() += "ET\n";
}

// The flag keeps spans from nesting: a second call does nothing, and one EndSilentGlyphs closes
// the span. Both calls belong outside a text object, since BT and ET must pair up within a span.
void PdfJob::BeginSilentGlyphs() {
    if (silent_)
        return;
    page_.Bytes() += "/Span<</ActualText()>>BDC\n";
    silent_ = true;
}

void PdfJob::EndSilentGlyphs() {
    if (!silent_)
        return;
    page_.Bytes() += "EMC\n";
    silent_ = false;
}

void PdfJob::DrawTextLayer(const std::vector<LayerText>& pieces) {
    if (pieces.empty())
        return;
    if (!textLayer_)
        textLayer_ = std::make_unique<TextLayerFont>(1, writer_.Reserve());
    page_.Bytes() += "BT\n3 Tr\n";
    // Size 0 forces the font to be set for the first piece drawn, as piece sizes are above 0. 100
    // percent is the scaling in force on entry, which the reset at the end keeps true.
    double size = 0;
    double scaling = 100;
    for (const LayerText& piece : pieces) {
        // Counted in code points, so a surrogate pair takes one share of the room, not two.
        const QList<uint> characters =
            QString::fromUtf16(piece.text.data(), static_cast<qsizetype>(piece.text.size()))
                .toUcs4();
        if (characters.isEmpty() || piece.size <= 0)
            continue;
        // Glyphs of no width (a mark alone) still give their characters some room.
        const double width = std::max(piece.right - piece.left, piece.size / kLeastRoom) /
                             static_cast<double>(characters.size());
        // Readers take characters closer than a tenth of their size for text drawn twice: many
        // on little room (a letter under a stack of marks) are drawn smaller.
        const double pieceSize = std::min(piece.size, width / kLayerSpacing);
        // For a piece of size 240 with no width and three characters, the room is 240 / 4 = 60, so
        // each gets 20 and the size drops to min(240, 20 / 0.2) = 100.
        if (pieceSize != size) {
            page_.Bytes() += '/';
            page_.Bytes() += textLayer_->ResourceName();
            page_.Bytes() += ' ';
            AppendNumber(page_.Bytes(), pieceSize, 2);
            page_.Bytes() += " Tf\n";
            size = pieceSize;
        }
        // Each character's advance stretched to its share of the room.
        const double wanted = std::round(width / (size * TextLayerFont::kAdvance / 1000) * 10000);
        // The scaling is held in whole hundredths of a percent, the precision written: a ratio of
        // 0.83333 gives 8333, so 83.33. Rounding first keeps tiny differences from writing the
        // operator again.
        if (wanted / 100 != scaling) {
            scaling = wanted / 100;
            AppendNumber(page_.Bytes(), scaling, 2);
            page_.Bytes() += " Tz\n";
        }
        // Not piece.right, since a narrow piece was widened: the characters must fill the room
        // they were given.
        const double end = piece.left + width * static_cast<double>(characters.size());
        for (qsizetype i = 0; i < characters.size(); ++i) {
            // Characters stay in reading order and only their places are reversed. With left 0 and
            // three characters of 20, right-to-left text lands at 40, 20 and 0.
            const double x = piece.rightToLeft ? end - width * static_cast<double>(i + 1)
                                               : piece.left + width * static_cast<double>(i);
            // Each character gets its own absolute position, so rounding in the advances does not
            // add up along the piece.
            page_.Bytes() += "1 0 0 1 ";
            AppendNumber(page_.Bytes(), x, 2);
            page_.Bytes() += ' ';
            AppendNumber(page_.Bytes(), -piece.y, 2);
            page_.Bytes() += " Tm<";
            AppendHex16(page_.Bytes(), textLayer_->Code(characters[i]));
            page_.Bytes() += ">Tj\n";
        }
    }
    // Scaling and rendering mode outlast the text object, and the page's other text counts on
    // their defaults.
    page_.Bytes() += "100 Tz 0 Tr\nET\n";
    currentFont_ = nullptr;  // the text layer's font is set now
}

void PdfJob::AppendText(PdfFont& font, double size, const quint32* glyphs, const QPointF* positions,
                        qsizetype count, QPointF origin, bool slant, bool exact) {
    // The glyphs' codes and widths are read here, where the font is, and their text operators
    // written when the page is (PageContent::Render).
    const uint32_t space = font.SpaceGlyph();
    // The run holds exactly `count` records, and the loop must fill them all.
    PageContent::Glyph* at = page_.AddRun(size / 1000, slant, exact, static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i, ++at) {
        const uint32_t glyph = glyphs[i];
        // Fonts are written at the end with only the glyphs used, so each glyph drawn has to be
        // reported here.
        font.Use(glyph);
        // y still grows downwards in these records, unlike in the path operators, where it is
        // negated.
        at->x = origin.x() + positions[i].x();
        at->y = origin.y() + positions[i].y();
        at->width = font.Width(glyph);
        at->code = font.Code(glyph);
        at->space = glyph == space;
    }
}

void PdfJob::DrawOutlines(const QRawFont& face, const quint32* glyphs, const QPointF* positions,
                          qsizetype count, QPointF origin) {
    // A face that cannot be embedded still draws: each glyph as its outline, filled. The
    // outlines are taken at the size of the font's units and scaled, as the embedded forms
    // are: at small pixel sizes the face's outlines may come fitted to pixels.
    QRawFont units = face;
    // Changes only this copy of the face; the caller's keeps its size.
    units.setPixelSize(kOutlineUnitsPerEm);
    QTransform scale;
    scale.scale(face.pixelSize() / kOutlineUnitsPerEm, face.pixelSize() / kOutlineUnitsPerEm);
    for (qsizetype i = 0; i < count; ++i) {
        const QPainterPath path = scale.map(units.pathForGlyph(glyphs[i]));
        const QPointF at = origin + positions[i];
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            AppendPoint(at.x() + element.x, -(at.y() + element.y));
            if (element.isMoveTo()) {
                page_.Bytes() += " m\n";
            } else if (element.isLineTo()) {
                page_.Bytes() += " l\n";
            } else if (element.isCurveTo()) {
                // Qt stores a curve as one CurveTo element followed by two data elements. All
                // three points go before the operator, and the loop then skips the two already
                // used.
                for (int c = 1; c <= 2; ++c) {
                    const QPainterPath::Element control = path.elementAt(e + c);
                    page_.Bytes() += ' ';
                    AppendPoint(at.x() + control.x, -(at.y() + control.y));
                }
                page_.Bytes() += " c\n";
                e += 2;
            }
        }
        // A glyph without an outline, such as a space, gets no fill operator, as there is no path
        // to fill.
        if (path.elementCount() > 0)
            page_.Bytes() += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    }
}

void PdfJob::DrawGlyphPictures(const PdfFont& font, const QRawFont& face, const quint32* glyphs,
                               const QPointF* positions, qsizetype count, QPointF origin) {
    const double em = face.pixelSize();
    for (qsizetype i = 0; i < count; ++i) {
        // The key leaves the size out: the box is in ems, so one picture serves all sizes of the
        // font. A glyph that draws nothing keeps its entry with an empty name, so it is not tried
        // again.
        auto [known, fresh] = glyphPictures_.try_emplace({&font, glyphs[i]});
        WrittenGlyph& picture = known->second;
        if (fresh) {
            const GlyphPicture drawn = PictureOfGlyph(face, glyphs[i]);
            if (!drawn.image.isNull()) {
                picture.name = "G" + std::to_string(glyphPictureIds_.size() + 1);
                picture.box = drawn.box;
                glyphPictureIds_.emplace_back(
                    picture.name, WriteImage(writer_, grey_ ? GreyOf(drawn.image) : drawn.image));
            }
        }
        if (picture.name.empty())
            continue;
        const QPointF at = origin + positions[i];
        // With an em of 240, a box whose top is at -0.8 and whose height is 1 starts 192 twips
        // above the baseline and is 240 high.
        PlacePicture(picture.name,
                     QRectF(at.x() + picture.box.x() * em, at.y() + picture.box.y() * em,
                            picture.box.width() * em, picture.box.height() * em));
    }
}

void PdfJob::DrawFrame(const QRectF& rect, double thickness) {
    // When the lines would meet there is no inside left to spare, and the inner rectangle would
    // have no size or a negative one. A rectangle 50 high with lines of 25 is simply filled.
    if (rect.width() <= 2 * thickness || rect.height() <= 2 * thickness) {
        FillRect(rect);
        return;
    }
    // The rectangle and the one inside it, filled by the even-odd rule.
    AppendPoint(rect.left(), -rect.bottom());
    page_.Bytes() += ' ';
    AppendPoint(rect.width(), rect.height());
    page_.Bytes() += " re ";
    AppendPoint(rect.left() + thickness, -rect.bottom() + thickness);
    page_.Bytes() += ' ';
    AppendPoint(rect.width() - 2 * thickness, rect.height() - 2 * thickness);
    page_.Bytes() += " re f*\n";
}

void PdfJob::PlacePicture(const std::string& name, const QRectF& rect) {
    // A picture fills the unit square: scaled to the rectangle, its bottom-left corner first.
    page_.Bytes() += "q ";
    AppendNumber(page_.Bytes(), rect.width(), 2);
    page_.Bytes() += " 0 0 ";
    AppendNumber(page_.Bytes(), rect.height(), 2);
    page_.Bytes() += ' ';
    AppendPoint(rect.left(), -rect.bottom());
    page_.Bytes() += " cm/";
    page_.Bytes() += name;
    page_.Bytes() += " Do Q\n";
}

// The operator takes the lower-left corner, which is the rectangle's bottom, negated. With top 100
// and height 40 it starts at -140 and reaches up to -100.
void PdfJob::FillRect(const QRectF& rect) {
    AppendPoint(rect.left(), -rect.bottom());
    page_.Bytes() += ' ';
    AppendPoint(rect.width(), rect.height());
    page_.Bytes() += " re f\n";
}

void PdfJob::DrawImage(const Picture& picture, const QImage& image, const QRectF& rect) {
    const std::shared_ptr<const PixelImage>& pixels = picture.Pixels();
    const WrittenImage* written = nullptr;
    for (const WrittenImage& known : images_) {
        // Neither owner ordering before the other means the same control block. The weak pointer
        // keeps that block from being reused after the pixels are gone, so a later picture cannot
        // match by address. Null pointers would all compare equal, hence the last test: a picture
        // without pixels is written each time.
        if (!known.pixels.owner_before(pixels) && !pixels.owner_before(known.pixels) && pixels) {
            written = &known;
            break;
        }
    }
    if (!written) {
        // A grey job writes the picture's grey pixels, not its JPEG file's colours.
        const int id = grey_ ? WriteImage(writer_, GreyOf(image))
                             : WriteImage(writer_, image, picture.Jpeg().get());
        images_.push_back({pixels, id, "Im" + std::to_string(images_.size() + 1)});
        // Taken after push_back, which may move the elements.
        written = &images_.back();
    }
    PlacePicture(written->name, rect);
}

void PdfJob::Finish(const QString& title, const QDateTime& created) {
    // The last page has to be ended before the fonts are written and the page ids are listed.
    EndPage();
    std::string resources = "<</ProcSet[/PDF/Text/ImageB/ImageC/ImageI]/Font<<";
    for (const auto& [identity, font] : fonts_) {
        font->Write(writer_);
        resources += '/';
        resources += font->ResourceName();
        resources += ' ';
        AppendInt(resources, font->ObjectId());
        resources += " 0 R";
    }
    if (textLayer_) {
        textLayer_->Write(writer_);
        resources += '/';
        resources += textLayer_->ResourceName();
        resources += ' ';
        AppendInt(resources, textLayer_->ObjectId());
        resources += " 0 R";
    }
    resources += ">>/XObject<<";
    for (const WrittenImage& image : images_) {
        resources += '/';
        resources += image.name;
        resources += ' ';
        AppendInt(resources, image.id);
        resources += " 0 R";
    }
    // Pictures and glyph pictures share one dictionary, and their prefixes, Im and G, keep the
    // names apart.
    for (const auto& [name, id] : glyphPictureIds_) {
        resources += '/';
        resources += name;
        resources += ' ';
        AppendInt(resources, id);
        resources += " 0 R";
    }
    resources += ">>>>";
    // Fills the id that the page objects already refer to, so one dictionary serves them all.
    writer_.WriteObject(resources, resourcesId_);

    std::string pages = "<</Type/Pages/Kids[";
    for (size_t i = 0; i < pageIds_.size(); ++i) {
        if (i > 0)
            pages += ' ';
        AppendInt(pages, pageIds_[i]);
        pages += " 0 R";
    }
    pages += "]/Count ";
    // The tree is flat, so the count of pages is the number of kids.
    AppendInt(pages, static_cast<int64_t>(pageIds_.size()));
    pages += ">>";
    writer_.WriteObject(pages, pagesId_);

    std::string catalog = "<</Type/Catalog/Pages ";
    AppendInt(catalog, pagesId_);
    catalog += " 0 R>>";
    const int root = writer_.WriteObject(catalog);

    std::string info = "<</Title ";
    AppendTextString(info, title);
    info += "/Creator(Impaginatore)/Producer(Impaginatore)/CreationDate(" + DateOf(created) + ")>>";
    const int infoId = writer_.WriteObject(info);
    // Must come last: it waits for the queued objects, raises a worker's failure if there was one,
    // and writes the cross-reference table from the offsets.
    writer_.Finish(root, infoId);
}

}  // namespace impaginatore::host::pdf
