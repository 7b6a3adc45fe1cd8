#pragma once

#include <QImage>

#include "host/pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// Writes `image` as an image XObject of 8-bit RGB samples, with a soft mask of its alpha when
// any pixel is not opaque, and returns its object id. The samples are compressed at the
// writer's level.
int WriteImage(PdfWriter& writer, const QImage& image);

}  // namespace impaginatore::host::pdf
