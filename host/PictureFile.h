#pragma once

#include <QImage>
#include <QString>

#include "surface/Picture.h"

namespace impaginatore::host {

// Loads a picture from a JPEG or PNG file, or from a Qt resource (":/..."). Its HIMETRIC size
// comes from the image's own resolution, 96 dpi when the file records none.
// Raises HostError(FileNotFound) when there is no such file and HostError(InvalidPicture), with
// the reader's reason, when the file is not a picture Qt can read.
Picture LoadPicture(const QString& path);

// A picture of `image`'s pixels, `dotsPerMeterX`/`dotsPerMeterY` wide and high per metre.
// Raises HostError(InvalidPicture) for a null image or a resolution that is not positive.
Picture PictureFromImage(const QImage& image, double dotsPerMeterX, double dotsPerMeterY);

}  // namespace impaginatore::host
