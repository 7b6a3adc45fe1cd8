#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <optional>

#include <impaginatore/host/printing/SurfacePainting.h>
#include <impaginatore/host/printing/TwipSurface.h>

namespace impaginatore::host {

// An on-screen printable object: a widget the engine prints on, used as a print preview.
//
// It measures in twips (ScaleMode 1) at the screen's resolution: ScaleWidth and ScaleHeight are
// its client area in twips, or the page set with SetPageSize. What is drawn on it is kept in a
// backing image, repainted on every expose and kept when the widget grows (and when it shrinks
// and grows again); Clear() wipes it.
//
// Text is measured with the printers' metrics (TwipMetrics: 1440 dots per inch, unhinted
// advances) and only the drawing is scaled to the screen, so a text breaks into the same lines at
// the same twip positions here as on paper. The printer-only members (NewPage, EndDoc,
// Orientation, Copies, DeviceName) raise HostError(MemberNotSupported).
//
// The engine holds surfaces by std::shared_ptr: a PictureBox is owned by one, and a container
// that would delete its children must hand it back first (PreviewWindow does, with its pages).
class PictureBox : public QWidget, public TwipSurface {
  public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The client area in twips, or the page when one is set.
    float ScaleWidth() const override;
    float ScaleHeight() const override;

    // Draws the text with its top at CurrentY, its tabs advancing to the stops of TabStops.h,
    // then moves down one line spacing to the left edge.
    void Print(std::u32string_view text) override;
    // Draws the picture at its natural size (HIMETRIC * 1440 / 2540 twips).
    void PaintPicture(const Picture& picture, float x, float y) override;

    // Wipes everything drawn and moves the current position to the top-left corner.
    void Clear();

    // Makes the box a page of `widthTwips` by `heightTwips`: ScaleWidth and ScaleHeight report
    // exactly that size (a printer's printable area, say, which is seldom a whole number of
    // screen pixels), and the widget is fixed to the whole pixels that cover it. Raises
    // HostError(InvalidArgument) for a size that is not positive.
    void SetPageSize(float widthTwips, float heightTwips);

    // What has been drawn, in device pixels (the widget's size times its pixel ratio, or more).
    const QImage& Backing() const { return backing_; }
    // Twips per inch over the screen's dots per inch: a twip length divided by this is pixels.
    double TwipsPerPixelX() const { return kTwipsPerInch / logicalDpiX(); }
    double TwipsPerPixelY() const { return kTwipsPerInch / logicalDpiY(); }

  protected:
    double PixelsPerInch() const override { return logicalDpiX(); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Grows the backing image to cover the widget, keeping what it holds.
    void EnsureBacking();
    // Runs `draw` with a painter on the backing image whose units are twips.
    template <typename Draw>
    void DrawInTwips(Draw&& draw);

    std::optional<QSizeF> page_;  // in twips
    QImage backing_;
};

}  // namespace impaginatore::host
