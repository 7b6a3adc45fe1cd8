#include "pdf/PdfImage.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "pdf/JpegHeader.h"
#include "pdf/PngPredictor.h"

namespace impaginatore::host::pdf {

namespace {
constexpr size_t kMaxPalette = 256;  // colours an 8-bit index can name

std::string ImageDictionary(const QImage& image, std::string_view colourSpace) {
    std::string out = "/Type/XObject/Subtype/Image/Width ";
    AppendInt(out, image.width());
    out += "/Height ";
    AppendInt(out, image.height());
    out += "/ColorSpace";
    out += colourSpace;
    out += "/BitsPerComponent 8";
    return out;
}

// A picture's pixels as an image's samples: a grey level each when every pixel is grey, else
// an index into a palette when there are few colours, else red, green and blue; and their alpha
// when any pixel is not opaque.
struct Samples {
    std::string colourSpace;  // as the image's /ColorSpace entry is written
    int components = 0;       // samples a pixel
    std::string data;
    std::string alpha;  // empty when opaque
};

// Bytes for `image`'s samples, `components` a pixel, and the byte a row that PNG's predictors
// add in place.
size_t RoomFor(const QImage& image, int components) {
    return static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) *
               static_cast<size_t>(components) +
           static_cast<size_t>(image.height());
}

// The palette of `image`'s colours (alpha aside), as /Indexed names them, with each pixel's
// index; nothing when there are more colours than an index can name.
std::optional<Samples> Indexed(const QImage& image) {
    std::unordered_map<QRgb, uint8_t> indexes;
    std::string palette;
    Samples samples;
    samples.data.reserve(RoomFor(image, 1));
    QRgb last = 0;
    uint8_t lastIndex = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = row[x] & RGB_MASK;
            if (colour != last || indexes.empty()) {  // runs are looked up once
                const auto [at, added] =
                    indexes.try_emplace(colour, static_cast<uint8_t>(indexes.size()));
                if (added) {
                    if (indexes.size() > kMaxPalette)
                        return std::nullopt;
                    for (int shift = 20; shift >= 0; shift -= 4)
                        palette += "0123456789ABCDEF"[(colour >> shift) & 0xF];
                }
                last = colour;
                lastIndex = at->second;
            }
            samples.data += static_cast<char>(lastIndex);
        }
    }
    samples.colourSpace = "[/Indexed/DeviceRGB ";
    AppendInt(samples.colourSpace, static_cast<int64_t>(indexes.size()) - 1);
    samples.colourSpace += '<' + palette + ">]";
    samples.components = 1;
    return samples;
}

Samples SamplesOf(const QImage& image) {
    bool grey = true;
    bool opaque = true;
    for (int y = 0; y < image.height() && (grey || opaque); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            grey = grey && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    std::optional<Samples> indexed = grey ? std::nullopt : Indexed(image);
    Samples samples = indexed ? std::move(*indexed) : Samples{};
    if (!indexed) {
        samples.colourSpace = grey ? "/DeviceGray" : "/DeviceRGB";
        samples.components = grey ? 1 : 3;
        samples.data.reserve(RoomFor(image, samples.components));
        samples.data.resize(pixels * static_cast<size_t>(samples.components));
    }
    if (!opaque) {
        samples.alpha.reserve(RoomFor(image, 1));
        samples.alpha.resize(pixels);
    }
    char* sample = samples.data.data();
    char* alpha = samples.alpha.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            if (!indexed) {
                *sample++ = static_cast<char>(qRed(pixel));
                if (!grey) {
                    *sample++ = static_cast<char>(qGreen(pixel));
                    *sample++ = static_cast<char>(qBlue(pixel));
                }
            }
            if (!opaque)
                *alpha++ = static_cast<char>(qAlpha(pixel));
        }
    }
    return samples;
}

// Writes rows of `components` samples a pixel, deflated when the writer compresses: through
// PNG's predictors, or as they are when that deflates smaller (flat pictures, whose runs and
// repeats deflate better than their differences do). The rows are predicted in place, and let
// go before the stream is handed to the writer: a picture costs its samples and the two
// compressed forms, no more.
int WriteSamples(PdfWriter& writer, std::string dictionary, std::string samples, int width,
                 int components) {
    if (writer.Compression() == 0)
        return writer.WriteStream(dictionary, samples, false);
    Deflater plainDeflater(writer.Compression());
    const std::string_view plain = plainDeflater.Compress(samples);
    PredictRowsInPlace(samples, static_cast<size_t>(width) * static_cast<size_t>(components),
                       static_cast<size_t>(components));
    Deflater predictedDeflater(writer.Compression());
    const std::string_view predicted = predictedDeflater.Compress(samples);
    std::string().swap(samples);
    dictionary += "/Filter/FlateDecode";
    if (plain.size() <= predicted.size())
        return writer.WriteStream(dictionary, plain, false);
    dictionary += "/DecodeParms<</Predictor 15/Colors ";
    AppendInt(dictionary, components);
    dictionary += "/Columns ";
    AppendInt(dictionary, width);
    dictionary += ">>";
    return writer.WriteStream(dictionary, predicted, false);
}

int WriteJpeg(PdfWriter& writer, const QImage& image, const JpegHeader& header,
              std::string_view file) {
    std::string dictionary =
        ImageDictionary(image, header.components == 1 ? "/DeviceGray" : "/DeviceRGB");
    dictionary += "/Filter/DCTDecode";
    // Said outright, so that no reader guesses whether three components are YCbCr.
    if (header.components == 3)
        dictionary +=
            header.rgb ? "/DecodeParms<</ColorTransform 0>>" : "/DecodeParms<</ColorTransform 1>>";
    return writer.WriteStream(dictionary, file, false);
}
}  // namespace

int WriteImage(PdfWriter& writer, const QImage& source, const std::string* jpeg) {
    if (jpeg) {
        const std::optional<JpegHeader> header = ReadJpegHeader(*jpeg);
        if (header && header->width == source.width() && header->height == source.height())
            return WriteJpeg(writer, source, *header, *jpeg);
    }
    // Straight (not premultiplied) alpha, as a soft mask wants it.
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    Samples samples = SamplesOf(image);
    std::string dictionary = ImageDictionary(image, samples.colourSpace);
    if (!samples.alpha.empty()) {
        const int mask = WriteSamples(writer, ImageDictionary(image, "/DeviceGray"),
                                      std::move(samples.alpha), image.width(), 1);
        dictionary += "/SMask ";
        AppendInt(dictionary, mask);
        dictionary += " 0 R";
    }
    return WriteSamples(writer, std::move(dictionary), std::move(samples.data), image.width(),
                        samples.components);
}

}  // namespace impaginatore::host::pdf
