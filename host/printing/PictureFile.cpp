#include "host/printing/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "host/printing/JpegEnd.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
constexpr double kHimetricPerMetre = 100000.0;
constexpr double kDotsPerMetreAt96Dpi = 96.0 / 0.0254;

// Rows converted at a time when a picture's pixels are not stored as the engine holds them.
constexpr int kStripRows = 64;

// Qt's decoders refuse images above 128 MiB (a 5,800 x 5,800 picture), ordinary scans included.
// While a picture is read their limit is raised to what the largest picture takes at 8 bytes a
// pixel (16-bit PNG samples).
constexpr int kDecoderLimitMiB = static_cast<int>(kMaxPicturePixels * 8 >> 20);

[[noreturn]] void Fail(ErrorCode code, const std::string& message) {
    throw HostError(code, message);
}

class RaisedAllocationLimit {
  public:
    RaisedAllocationLimit() : saved_(QImageReader::allocationLimit()) {
        if (saved_ != 0 && saved_ < kDecoderLimitMiB)
            QImageReader::setAllocationLimit(kDecoderLimitMiB);
    }
    ~RaisedAllocationLimit() { QImageReader::setAllocationLimit(saved_); }
    RaisedAllocationLimit(const RaisedAllocationLimit&) = delete;
    RaisedAllocationLimit& operator=(const RaisedAllocationLimit&) = delete;

  private:
    int saved_;
};

// Qt gives a loaded image the screen's default resolution when the file records none, so a
// resolution equal to that default is taken as "none recorded".
bool IsQtDefaultResolution(const QImage& image) {
    const QImage fresh(1, 1, QImage::Format_ARGB32);
    return image.dotsPerMeterX() == fresh.dotsPerMeterX() &&
           image.dotsPerMeterY() == fresh.dotsPerMeterY();
}

// Qt turns a resolution recorded in dots per inch (JPEG) into whole dots per metre, truncated:
// 72 dpi comes back as 2834. A value within one dot per metre of a whole number of dots per inch
// is taken as that resolution.
double RecordedDotsPerMetre(int dotsPerMetre) {
    const double wholeDpi = std::round(dotsPerMetre * 0.0254) / 0.0254;
    return std::abs(wholeDpi - dotsPerMetre) < 1.0 ? wholeDpi : dotsPerMetre;
}

int32_t ToHimetric(int pixels, double dotsPerMetre) {
    const double himetric = std::round(pixels * kHimetricPerMetre / dotsPerMetre);
    if (!(himetric <= std::numeric_limits<int32_t>::max())) {
        Fail(ErrorCode::InvalidPicture, "the picture is too large");
    }
    return static_cast<int32_t>(himetric);
}

bool TooManyPixels(QSize size) {
    return static_cast<int64_t>(size.width()) * size.height() > kMaxPicturePixels;
}

// "has W x H pixels, more than ..." for a message about `size`.
std::string TooManyPixelsReason(QSize size) {
    return "has " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
           " pixels, more than the " + std::to_string(kMaxPicturePixels) + " a picture may have";
}

// A QImage over `pixels`' own buffer: what is drawn or decoded into it lands there.
QImage ImageOver(PixelImage& pixels, QImage::Format format) {
    return QImage(reinterpret_cast<uchar*>(pixels.argb.data()), pixels.widthPixels,
                  pixels.heightPixels, static_cast<qsizetype>(pixels.widthPixels) * 4, format);
}

std::shared_ptr<PixelImage> NewPixels(QSize size) {
    auto pixels = std::make_shared<PixelImage>();
    pixels->widthPixels = size.width();
    pixels->heightPixels = size.height();
    pixels->argb.resize(static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()));
    return pixels;
}

// Format_RGB32 is 0xffRRGGBB by Qt's word; its first byte is made sure of.
void MakeOpaque(PixelImage& pixels) {
    for (uint32_t& pixel : pixels.argb)
        pixel |= 0xFF000000u;
}

// `image`'s pixels as the engine holds them (straight ARGB), converted a strip of rows at a
// time, so that no second copy of the whole picture is made.
void CopyPixels(const QImage& image, PixelImage& pixels) {
    const auto rowBytes = static_cast<size_t>(image.width()) * 4;
    const bool direct =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
    for (int top = 0; top < image.height(); top += kStripRows) {
        const int rows = std::min(kStripRows, image.height() - top);
        const QImage strip =
            direct ? image
                   : image.copy(0, top, image.width(), rows).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rows; ++y) {
            std::memcpy(pixels.argb.data() + static_cast<size_t>(top + y) * image.width(),
                        strip.constScanLine(direct ? top + y : y), rowBytes);
        }
    }
    if (image.format() == QImage::Format_RGB32)
        MakeOpaque(pixels);
}

struct Decoded {
    std::shared_ptr<PixelImage> pixels;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    bool dpiRecorded = false;
};

// Decodes `bytes` (a file named `name`, as the messages give it). A picture stored as 32-bit
// pixels (JPEG colour, most PNGs) is decoded straight into the picture's own buffer; any other
// into Qt's image of its own format, then converted a strip at a time.
Decoded Decode(const std::string& bytes, const std::string& name) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);  // the picture as stored, like its recorded size
    const QSize announced = reader.size();
    if (announced.isValid() && TooManyPixels(announced)) {
        Fail(ErrorCode::InvalidPicture,
             "cannot read the picture " + name + ": it " + TooManyPixelsReason(announced));
    }
    const QImage::Format format = reader.imageFormat();
    Decoded decoded;
    QImage image;
    if (announced.isValid() && !announced.isEmpty() &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)) {
        decoded.pixels = NewPixels(announced);
        image = ImageOver(*decoded.pixels, format);
    }
    const RaisedAllocationLimit limit;  // for a decoder that makes an image of its own after all
    const bool read = reader.read(&image);
    const QString reason = reader.errorString();
    if (!read && !announced.isValid()) {
        Fail(ErrorCode::InvalidPicture,
             "cannot read the picture " + name + ": " + reason.toStdString());
    }
    // Qt hands back what it decoded of a file whose data stops or goes wrong (a PNG), or
    // decodes it whole with grey for what is missing (a JPEG cut short).
    const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
    if (!read || image.isNull() || (announced.isValid() && image.size() != announced) ||
        (jpeg && !JpegReachesEnd(bytes))) {
        Fail(ErrorCode::InvalidPicture, "the picture " + name + " is cut short or damaged");
    }
    if (TooManyPixels(image.size())) {
        Fail(ErrorCode::InvalidPicture,
             "cannot read the picture " + name + ": it " + TooManyPixelsReason(image.size()));
    }
    if (!decoded.pixels ||
        image.constBits() != reinterpret_cast<const uchar*>(decoded.pixels->argb.data())) {
        decoded.pixels = NewPixels(image.size());
        CopyPixels(image, *decoded.pixels);
    } else if (image.format() == QImage::Format_RGB32) {
        MakeOpaque(*decoded.pixels);
    }
    decoded.dpiRecorded =
        !IsQtDefaultResolution(image) && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0;
    decoded.dotsPerMeterX = image.dotsPerMeterX();
    decoded.dotsPerMeterY = image.dotsPerMeterY();
    return decoded;
}

Picture PictureOf(const Decoded& decoded, std::shared_ptr<std::string> bytes) {
    const double dpmX =
        decoded.dpiRecorded ? RecordedDotsPerMetre(decoded.dotsPerMeterX) : kDotsPerMetreAt96Dpi;
    const double dpmY =
        decoded.dpiRecorded ? RecordedDotsPerMetre(decoded.dotsPerMeterY) : kDotsPerMetreAt96Dpi;
    const int32_t width = ToHimetric(decoded.pixels->widthPixels, dpmX);
    const int32_t height = ToHimetric(decoded.pixels->heightPixels, dpmY);
    // A JPEG's bytes are kept beside its pixels: they are the very bytes decoded.
    if (!bytes->starts_with("\xFF\xD8\xFF"))  // a JPEG's start-of-image marker, then another
        bytes.reset();
    return Picture(decoded.pixels, width, height, std::move(bytes));
}
}  // namespace

Picture PictureFromImage(const QImage& image, double dotsPerMeterX, double dotsPerMeterY) {
    if (image.isNull()) {
        Fail(ErrorCode::InvalidPicture, "the picture has no pixels");
    }
    if (!(dotsPerMeterX > 0) || !(dotsPerMeterY > 0)) {
        Fail(ErrorCode::InvalidPicture, "the picture's resolution is not positive");
    }
    if (TooManyPixels(image.size())) {
        Fail(ErrorCode::InvalidPicture, "the picture " + TooManyPixelsReason(image.size()));
    }
    const std::shared_ptr<PixelImage> pixels = NewPixels(image.size());
    CopyPixels(image, *pixels);
    const int32_t width = ToHimetric(image.width(), dotsPerMeterX);
    const int32_t height = ToHimetric(image.height(), dotsPerMeterY);
    return Picture(pixels, width, height);
}

Picture LoadPicture(const QString& path) {
    const std::string name = path.toStdString();
    if (!QFileInfo::exists(path)) {
        Fail(ErrorCode::FileNotFound, "picture file not found: " + name);
    }
    // The file is read once and decoded from memory, so that a JPEG's bytes kept beside its
    // pixels are the very bytes decoded.
    QFile file(path);
    auto bytes = std::make_shared<std::string>();
    if (file.open(QIODevice::ReadOnly)) {
        bytes->resize(static_cast<size_t>(file.size()));
        if (file.read(bytes->data(), file.size()) != file.size())
            bytes->clear();
    }
    if (bytes->empty() && file.error() != QFileDevice::NoError) {
        Fail(ErrorCode::InvalidPicture,
             "cannot read the picture " + name + ": " + file.errorString().toStdString());
    }
    const Decoded decoded = Decode(*bytes, name);
    return PictureOf(decoded, std::move(bytes));
}

Picture LoadPictureFromPath(const std::filesystem::path& path) {
    const std::string& name = path.native();
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            Fail(ErrorCode::FileNotFound, "picture file not found: " + name);
        Fail(ErrorCode::InvalidPicture,
             "cannot read the picture " + name + ": " + std::strerror(error));
    }
    auto bytes = std::make_shared<std::string>();
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes->reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            Fail(ErrorCode::InvalidPicture,
                 "cannot read the picture " + name + ": " + std::strerror(error));
        }
        bytes->append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    const Decoded decoded = Decode(*bytes, name);
    return PictureOf(decoded, std::move(bytes));
}

}  // namespace impaginatore::host
