#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>

#include <impaginatore/surface/Picture.h>

namespace impaginatore::host {

// The most pixels a picture may have: 2^28, 16,384 x 16,384 (1 GiB as the engine holds them).
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// Loads a picture from a JPEG or PNG file, or from a Qt resource (":/..."). Its HIMETRIC size
// comes from the image's own resolution, 96 dpi when the file records none. Pictures larger than
// Qt's own limit for images load too, up to kMaxPicturePixels, decoded straight into the
// picture's pixels where the file stores 32-bit ones (JPEG colour, most PNGs).
// Raises HostError(FileNotFound) when there is no such file, and HostError(InvalidPicture) when
// the file is not a picture Qt can read (with the reader's reason), has more pixels than that,
// or is cut short or damaged so that Qt decodes only part of it.
Picture LoadPicture(const QString& path);

// The same for a file named by its bytes as the system spells them, UTF-8 or not (a QString
// cannot hold every such name); the messages give the name as those bytes.
Picture LoadPictureFromPath(const std::filesystem::path& path);

// A picture of `image`'s pixels, `dotsPerMeterX`/`dotsPerMeterY` wide and high per metre.
// Raises HostError(InvalidPicture) for a null image, a resolution that is not positive or more
// pixels than kMaxPicturePixels.
Picture PictureFromImage(const QImage& image, double dotsPerMeterX, double dotsPerMeterY);

}  // namespace impaginatore::host
