#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <impaginatore/surface/JustifiedLine.h>
#include <impaginatore/surface/Picture.h>
#include <impaginatore/surface/ScaleCodes.h>
#include <impaginatore/surface/StdFont.h>

namespace impaginatore {

// What the engine draws on: the printer, or an on-screen printable object used as a preview.
// Positions and sizes are 32-bit floats in the surface's scale (ScaleMode); the engine's margins
// are in twips, so a surface it prints on measures in twips.
//
// Text is UTF-32, one element per character. Measurement takes views so that the engine can
// measure prefixes of a paragraph without copying them.
//
// The printer-only members (NewPage, EndDoc, Orientation, Copies, DeviceName) raise
// HostError(MemberNotSupported) unless a printer overrides them, so an on-screen object used
// where a printer is expected fails exactly at that call.
class Surface {
  public:
    virtual ~Surface() = default;

    // The point at which the next Print or PaintPicture draws.
    virtual float CurrentX() const = 0;
    virtual void SetCurrentX(float x) = 0;
    virtual float CurrentY() const = 0;
    virtual void SetCurrentY(float y) = 0;

    // Size of the drawable area, in the surface's scale.
    virtual float ScaleWidth() const = 0;
    virtual float ScaleHeight() const = 0;
    virtual int ScaleMode() const = 0;

    // Size of `text` in the current font. TextHeight("A") is the height of one line.
    virtual float TextWidth(std::u32string_view text) = 0;
    virtual float TextHeight(std::u32string_view text) = 0;

    // Optional help for measurement. The engine announces a text before it measures many views
    // into it (one paragraph being wrapped or counted) and withdraws it afterwards; `text` stays
    // valid and unchanged until EndMeasuring. A surface may use the hint to answer TextWidth of
    // views into that text faster, but every answer must stay exactly what TextWidth gives
    // without it, for every view and any font. The defaults do nothing, so a surface that
    // offers only the members above works unchanged. EndMeasuring must not throw.
    virtual void BeginMeasuring(std::u32string_view text);
    virtual void EndMeasuring() noexcept;

    // Optional help for line breaking: the widths of many prefixes of `text` at once. Takes the
    // spaces (U+0020) of `text` from the left and stops at the first one whose preceding text is
    // wider than `width` (TextWidth(text.substr(0, i)) > width, the empty text measuring 0),
    // and answers the index of the last space before it, or npos when there is none. Nothing
    // when the surface does not answer (the default); the caller then measures each prefix with
    // TextWidth. An answer must be exactly what those TextWidth calls would give.
    virtual std::optional<std::size_t> LastSpaceThatFits(std::u32string_view text, float width);

    // `value` converted from scale `from` to scale `to`; an omitted `from` is HIMETRIC, an
    // omitted `to` is the surface's own scale. Goes through ConvertScale with PixelsPerInch().
    virtual float ScaleX(float value, std::optional<int> from = std::nullopt,
                         std::optional<int> to = std::nullopt);
    virtual float ScaleY(float value, std::optional<int> from = std::nullopt,
                         std::optional<int> to = std::nullopt);

    // Draws `text` at CurrentX/CurrentY, then moves to the start of the next line: CurrentY grows
    // by the height of the printed line and CurrentX returns to the left edge (0).
    virtual void Print(std::u32string_view text) = 0;
    // Prints `line` justified: as Print prints it with the spaces of `widening` added
    // (WidenSpaces). The default prints that widened copy; a surface may draw the line so
    // without making one, to the same result.
    virtual void PrintWidened(std::u32string_view line, const Widening& widening);

    // Draws `picture` at its natural size with its top-left corner at (x, y). The current
    // position does not move.
    virtual void PaintPicture(const Picture& picture, float x, float y) = 0;

    // The surface keeps the font object by reference: later text uses it as it is then.
    virtual std::shared_ptr<StdFont> Font() const = 0;
    virtual void SetFont(std::shared_ptr<StdFont> font) = 0;

    // Colour as the host encodes it: red + 256 * green + 65536 * blue.
    virtual int32_t ForeColor() const = 0;
    virtual void SetForeColor(int32_t colour) = 0;

    // Printer only: later output goes on a new page.
    virtual void NewPage();
    // Printer only: ends the print job and releases it to the device.
    virtual void EndDoc();
    // Printer only: 1 portrait, 2 landscape. Later pages, and ScaleWidth/ScaleHeight read
    // afterwards, take that orientation.
    virtual int16_t Orientation() const;
    virtual void SetOrientation(int16_t orientation);
    // Printer only.
    virtual int16_t Copies() const;
    virtual void SetCopies(int16_t copies);
    // Printer only: the device's name, UTF-8.
    virtual std::string DeviceName() const;

  protected:
    // Dots per inch of the device, used for the pixel scale code.
    virtual double PixelsPerInch() const = 0;
};

}  // namespace impaginatore
