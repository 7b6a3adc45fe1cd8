#pragma once

#include <string>
#include <string_view>

namespace impaginatore::host::pdf {

// Rows of 8-bit samples as PNG's predictors encode them, for a stream that /FlateDecode with
// /DecodeParms<</Predictor 15 ...>> reads back: each row of `rowBytes` bytes is led by the type
// of the filter it went through (0 none, 1 sub, 2 up, 3 average, 4 Paeth), each sample then
// given as its difference from the prediction of its neighbours left (`bytesPerPixel` bytes
// back), above and above left. Each row takes the filter whose bytes, read as signed, add up to
// the least in magnitude: small differences that deflate well.
std::string PredictRows(std::string_view samples, size_t rowBytes, size_t bytesPerPixel);

// The same in `samples` itself, which grows by a byte a row: from the last row up, each row's
// filtered bytes go where no row still to be read lies. With that room reserved beforehand no
// copy of the samples is made.
void PredictRowsInPlace(std::string& samples, size_t rowBytes, size_t bytesPerPixel);

}  // namespace impaginatore::host::pdf
