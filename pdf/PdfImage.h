#pragma once

#include <QImage>
#include <string>

#include "pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// Writes a picture as an image XObject and returns its object id. `jpeg`, when not null, is the
// JPEG file whose decoding gave `image`: it is carried as it is (/DCTDecode) when every reader
// decodes it to those pixels (see ReadJpegHeader). Otherwise the picture's 8-bit samples are
// written, grey when every pixel is, else indexes into a palette when it has at most 256 colours,
// with a soft mask of its alpha when any pixel is not opaque; when the writer compresses they go
// through PNG's predictors (when that deflates smaller) and are deflated at its level.
int WriteImage(PdfWriter& writer, const QImage& image, const std::string* jpeg = nullptr);

}  // namespace impaginatore::host::pdf
