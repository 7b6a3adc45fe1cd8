#pragma once

#include <QColor>
#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PageContent.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfWriter.h"
#include "pdf/TextLayerFont.h"
#include "surface/Picture.h"

namespace impaginatore::host::pdf {

// What a request for bold or italic that the face does not meet adds to its glyphs: drawn
// twice, the second time a line's thickness to the left, and slanted.
struct Synthesis {
    bool bold = false;
    bool slant = false;
};

// A job's PDF document, drawn page by page. Positions are in twips from the top-left corner of
// the page's printable area, y growing downwards, as the printers measure; the page's content
// turns them into PDF points (1/20 twip, y growing upwards from the sheet's bottom edge).
//
// Each page's content is recorded as it is drawn (PageContent), and made into its content
// stream, compressed and written when the page ends (by the writer's worker threads while the
// next pages are drawn, see PdfWriter). What stays in memory for the
// rest of the job is only the objects' offsets, the glyphs used of each font (the fonts are
// written at the end, subset to those glyphs) and the ids of the pictures already written, so
// that a picture drawn again is not embedded again.
//
// A write the device refuses raises PdfWriteError (on the writer's worker, from a later call:
// Finish at the latest); the job is then lost.
class PdfJob {
  public:
    // `compression` is libdeflate's level (1-12) for the content, the fonts and the pictures (0:
    // none); at level 1 the pages' content streams go through ISA-L's level 1 instead, faster
    // for a few percent more bytes.
    // `threading` says where the pages are compressed and written (see PdfWriter).
    PdfJob(QIODevice& device, int compression,
           PdfWriter::Threading threading = PdfWriter::Threading::kAuto);
    ~PdfJob();
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;

    // Starts a page of `layout`'s sheet, oriented as the layout says.
    void BeginPage(const QPageLayout& layout);
    // Writes the page begun last.
    void EndPage();

    // Whether the job is drawn in shades of grey: every colour set afterwards and every picture
    // (colour glyphs included) written afterwards becomes its grey (Qt's qGray weights), as a
    // printer set to grey prints it. Set it before drawing; off unless set.
    void SetGrey(bool grey) { grey_ = grey; }

    // The colour of the text and rectangles drawn next.
    void SetColour(const QColor& colour);

    // The PDF font of a face, made at its first use. Faces that are the same font file at other
    // sizes share one.
    PdfFont& FontOf(const QRawFont& face);

    // Draws `count` glyphs of `face` (whose pixel size is the font size in twips) with their
    // origins at `origin` + positions[i]. Adjacent glyphs on one baseline become one text
    // object whose glyph spacing is adjusted wherever it differs from the font's widths: at
    // every glyph when `exact`, else at the edges of words (between spaces) and wherever the
    // difference grows visible (see PageContent::AddRun).
    void DrawGlyphs(PdfFont& font, const QRawFont& face, const quint32* glyphs,
                    const QPointF* positions, qsizetype count, QPointF origin,
                    Synthesis synthesis = {}, bool exact = false);
    // DrawGlyphs of `count` glyphs, upright and not emboldened, of a font that the job does not
    // draw itself (not DrawnByJob), at `size` twips (above 0), whose records the caller sets
    // as DrawGlyphs would (see AppendText): their origins, codes, widths and spaces, with
    // font.Use of each glyph. The text object stays open until EndGlyphs; DropGlyphs instead
    // takes back what BeginGlyphs added to the page, and nothing else may be drawn between.
    PageContent::Glyph* BeginGlyphs(const PdfFont& font, double size, size_t count);
    void EndGlyphs() { page_.Bytes() += "ET\n"; }
    void DropGlyphs();
    // Glyphs drawn between these two copy as nothing: their text is drawn apart (DrawTextLayer).
    // Spans do not nest.
    void BeginSilentGlyphs();
    void EndSilentGlyphs();

    // Text drawn invisibly over glyphs that cannot carry it themselves (a ligature drawn for
    // other characters too, a mark drawn over its letter, a box for a character no face has):
    // its characters side by side across [left, right) on the baseline at `y` (in twips), from
    // the right end when it reads right to left, at `size` twips, so that it is copied and
    // searched as written.
    // The least room a piece of the text layer has, in ems of its size: characters of glyphs
    // of no width (a mark alone) still have some.
    static constexpr double kLeastRoom = 4;
    struct LayerText {
        std::u16string_view text;
        double left;
        double right;
        double y;
        double size;
        bool rightToLeft;
    };
    void DrawTextLayer(const std::vector<LayerText>& pieces);

    void FillRect(const QRectF& rect);
    // The outline of `rect`, its lines `thickness` wide, inside it.
    void DrawFrame(const QRectF& rect, double thickness);
    // Draws `picture`, whose pixels `image` reads, scaled into `rect`. Pictures are told apart
    // by their pixels' object: one drawn again refers to the object written the first time.
    void DrawImage(const Picture& picture, const QImage& image, const QRectF& rect);

    // Writes the fonts, the page tree and the document's information, and ends the file.
    void Finish(const QString& title, const QDateTime& created);

  private:
    // Begins a text object in `font` at `size`, which it sets unless they are set already.
    void BeginText(const PdfFont& font, double size);
    void AppendText(PdfFont& font, double size, const quint32* glyphs, const QPointF* positions,
                    qsizetype count, QPointF origin, bool slant, bool exact);
    void DrawOutlines(const QRawFont& face, const quint32* glyphs, const QPointF* positions,
                      qsizetype count, QPointF origin);
    void DrawGlyphPictures(const PdfFont& font, const QRawFont& face, const quint32* glyphs,
                           const QPointF* positions, qsizetype count, QPointF origin);
    void AppendPoint(double x, double y);
    // Draws the image XObject `name` scaled into `rect`.
    void PlacePicture(const std::string& name, const QRectF& rect);

    PdfWriter writer_;
    int pagesId_;
    int resourcesId_;
    std::vector<int> pageIds_;

    // The page being drawn: its content and the state it has set.
    bool pageOpen_ = false;
    PageContent page_;
    std::string mediaBox_;
    QColor colour_;
    bool grey_ = false;
    const PdfFont* currentFont_ = nullptr;
    double currentSize_ = 0;
    bool silent_ = false;
    // What BeginGlyphs found, for DropGlyphs to put back.
    struct BeforeGlyphs {
        size_t bytes = 0;
        const PdfFont* font = nullptr;
        double size = 0;
    };
    BeforeGlyphs beforeGlyphs_;

    // Fonts by their face's identity; the last faces seen, which most lines share, by their
    // QRawFont so the identity is seldom worked out.
    std::map<std::string, std::unique_ptr<PdfFont>> fonts_;
    std::vector<std::pair<QRawFont, PdfFont*>> recentFaces_;
    int fontCount_ = 0;
    std::unique_ptr<TextLayerFont> textLayer_;  // made at first use

    struct WrittenImage {
        std::weak_ptr<const PixelImage> pixels;  // its control block tells objects apart
        int id;
        std::string name;
    };
    std::vector<WrittenImage> images_;

    // Colour glyphs as pictures, each written once: where it lies from the glyph's origin, in
    // ems, y growing downwards, or no picture when the glyph draws nothing.
    struct WrittenGlyph {
        std::string name;
        QRectF box;
    };
    std::map<std::pair<const PdfFont*, quint32>, WrittenGlyph> glyphPictures_;
    std::vector<std::pair<std::string, int>> glyphPictureIds_;
};

}  // namespace impaginatore::host::pdf
