/*
 * Turns a QImage into a PDF image XObject by one of two routes. A JPEG file whose header agrees
 * with the image goes into the PDF byte for byte; otherwise the pixels are unpacked into an RGB
 * stream, with a separate grey stream for the alpha when it is needed. Both routes start from
 * ImageDictionary and leave the brackets and /Length to PdfWriter::WriteStream, whose object id is
 * the result.
 */
#include "host/pdf/PdfImage.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/pdf/JpegHeader.h"

namespace impaginatore::host::pdf {

namespace {
std::string ImageDictionary(const QImage& image, const char* colourSpace) {
    std::string out = "/Type/XObject/Subtype/Image/Width ";
    AppendInt(out, image.width());
    out += "/Height ";
    AppendInt(out, image.height());
    out += "/ColorSpace/";
    out += colourSpace;
    out += "/BitsPerComponent 8";
    return out;
}

int WriteJpeg(PdfWriter& writer, const QImage& image, const JpegHeader& header,
              std::string_view file) {
    std::string dictionary =
        ImageDictionary(image, header.components == 1 ? "DeviceGray" : "DeviceRGB");
    dictionary += "/Filter/DCTDecode";
    // Said outright, so that no reader guesses whether three components are YCbCr.
    if (header.components == 3)
        dictionary +=
            header.rgb ? "/DecodeParms<</ColorTransform 0>>" : "/DecodeParms<</ColorTransform 1>>";
    // Not compressed again: the data is JPEG already, and WriteStream would add a second /Filter
    // entry after DCTDecode.
    return writer.WriteStream(dictionary, file, false);
}
}  // namespace

int WriteImage(PdfWriter& writer, const QImage& source, const std::string* jpeg) {
    if (jpeg) {
        const std::optional<JpegHeader> header = ReadJpegHeader(*jpeg);
        // A JPEG whose header can't be read, or whose size differs from the image's, falls through
        // to the pixel route.
        if (header && header->width == source.width() && header->height == source.height())
            return WriteJpeg(writer, source, *header, *jpeg);
    }
    // Straight (not premultiplied) alpha, as a soft mask wants it.
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    std::string rgb(pixels * 3, '\0');
    std::string alpha(pixels, '\0');
    bool opaque = true;
    size_t at = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // `at` runs on from row to row: in an image 10 wide, pixel (2, 1) is number 12, its colour
        // at bytes 36 to 38.
        for (int x = 0; x < image.width(); ++x, ++at) {
            const QRgb pixel = row[x];
            rgb[3 * at] = static_cast<char>(qRed(pixel));
            rgb[3 * at + 1] = static_cast<char>(qGreen(pixel));
            rgb[3 * at + 2] = static_cast<char>(qBlue(pixel));
            alpha[at] = static_cast<char>(qAlpha(pixel));
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    std::string dictionary = ImageDictionary(image, "DeviceRGB");
    // The mask goes out first, as the image's dictionary has to name its id.
    if (!opaque) {
        const int mask = writer.WriteStream(ImageDictionary(image, "DeviceGray"), alpha);
        dictionary += "/SMask ";
        AppendInt(dictionary, mask);
        dictionary += " 0 R";
    }
    return writer.WriteStream(dictionary, rgb);
}

}  // namespace impaginatore::host::pdf
