#include "host/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <limits>
#include <memory>

#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
constexpr double kHimetricPerMetre = 100000.0;
constexpr double kDotsPerMetreAt96Dpi = 96.0 / 0.0254;

[[noreturn]] void Fail(ErrorCode code, const QString& message) {
    throw HostError(code, message.toStdString());
}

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
}  // namespace

Picture PictureFromImage(const QImage& image, double dotsPerMeterX, double dotsPerMeterY) {
    if (image.isNull()) {
        Fail(ErrorCode::InvalidPicture, "the picture has no pixels");
    }
    if (!(dotsPerMeterX > 0) || !(dotsPerMeterY > 0)) {
        Fail(ErrorCode::InvalidPicture, "the picture's resolution is not positive");
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto pixels = std::make_shared<PixelImage>();
    pixels->widthPixels = argb.width();
    pixels->heightPixels = argb.height();
    pixels->argb.resize(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(row, row + argb.width(),
                  pixels->argb.begin() + static_cast<ptrdiff_t>(y) * argb.width());
    }
    const int32_t width = ToHimetric(argb.width(), dotsPerMeterX);
    const int32_t height = ToHimetric(argb.height(), dotsPerMeterY);
    return Picture(std::move(pixels), width, height);
}

Picture LoadPicture(const QString& path) {
    if (!QFileInfo::exists(path)) {
        Fail(ErrorCode::FileNotFound, QStringLiteral("picture file not found: %1").arg(path));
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
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);  // the picture as stored, like its recorded size
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : reader.errorString();
        Fail(ErrorCode::InvalidPicture,
             QStringLiteral("cannot read the picture %1: %2").arg(path, reason));
    }
    const bool dpiRecorded =
        !IsQtDefaultResolution(image) && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0;
    const Picture decoded =
        dpiRecorded ? PictureFromImage(image, RecordedDotsPerMetre(image.dotsPerMeterX()),
                                       RecordedDotsPerMetre(image.dotsPerMeterY()))
                    : PictureFromImage(image, kDotsPerMetreAt96Dpi, kDotsPerMetreAt96Dpi);
    if (!bytes->starts_with("\xFF\xD8\xFF"))  // a JPEG's start-of-image marker, then another
        return decoded;
    return Picture(decoded.Pixels(), decoded.Width(), decoded.Height(), std::move(bytes));
}

}  // namespace impaginatore::host
