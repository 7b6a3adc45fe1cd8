/*
 * Turns rows of raw samples into filtered rows, each led by a byte naming its filter. PredictRows
 * copies the whole rows and hands them to PredictRowsInPlace, which runs each row through the
 * functions of kFilters, keeps every result in a trial buffer and writes back the one with the
 * smallest sum. Bytes after the last whole row are dropped.
 */
#include "pdf/PngPredictor.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace impaginatore::host::pdf {

namespace {
// The order matters: a value is the index into kFilters and trials, and also the type byte written
// before the row.
enum FilterType { kNone, kSub, kUp, kAverage, kPaeth, kFilterTypes };

// Ties go to left, then above. With left 10, above 20 and aboveLeft 12 the estimate is 18, at
// distances 8, 2 and 6, so above is returned.
int Paeth(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return left;
    return toAbove <= toAboveLeft ? above : aboveLeft;
}

// Writes `row` through filter `Type` into `out`, `above` being the row before it (zeros for the
// first), and returns the sum of the magnitudes of the bytes written, read as signed.
template <int Type>
uint64_t Filter(const uint8_t* row, const uint8_t* above, size_t size, size_t bpp, uint8_t* out) {
    uint64_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = above[i];
        int prediction = 0;
        if constexpr (Type == kSub)
            prediction = left;
        else if constexpr (Type == kUp)
            prediction = up;
        else if constexpr (Type == kAverage)
            prediction = (left + up) / 2;
        else if constexpr (Type == kPaeth)
            prediction = Paeth(left, up, i >= bpp ? above[i - bpp] : 0);
        // The difference wraps modulo 256: a sample of 3 predicted as 5 is stored as 254, which
        // read as signed is -2 and adds 2 to the sum.
        const auto value = static_cast<uint8_t>(row[i] - prediction);
        out[i] = value;
        sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(value)));
    }
    return sum;
}

using FilterFunction = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, size_t, uint8_t*);
constexpr std::array<FilterFunction, kFilterTypes> kFilters = {
    Filter<kNone>, Filter<kSub>, Filter<kUp>, Filter<kAverage>, Filter<kPaeth>};
}  // namespace

std::string PredictRows(std::string_view samples, size_t rowBytes, size_t bytesPerPixel) {
    std::string rows;
    if (rowBytes == 0)
        return rows;
    // Room for the type bytes too, so that the resize in PredictRowsInPlace need not reallocate.
    rows.reserve(samples.size() / rowBytes * (rowBytes + 1));
    rows.assign(samples.substr(0, samples.size() / rowBytes * rowBytes));
    PredictRowsInPlace(rows, rowBytes, bytesPerPixel);
    return rows;
}

void PredictRowsInPlace(std::string& samples, size_t rowBytes, size_t bytesPerPixel) {
    if (rowBytes == 0) {
        samples.clear();
        return;
    }
    const size_t rows = samples.size() / rowBytes;
    samples.resize(rows * (rowBytes + 1));
    // Row r goes to r * (rowBytes + 1), past the end of row r - 1, which it is filtered against.
    const std::vector<uint8_t> zeros(rowBytes, 0);
    std::array<std::vector<uint8_t>, kFilterTypes> trials;
    trials.fill(std::vector<uint8_t>(rowBytes));
    // Taken after the resize, which may move the buffer.
    auto* data = reinterpret_cast<uint8_t*>(samples.data());
    for (size_t r = rows; r-- > 0;) {
        const uint8_t* row = data + r * rowBytes;
        const uint8_t* above = r > 0 ? row - rowBytes : zeros.data();
        size_t best = 0;
        uint64_t bestSum = UINT64_MAX;
        for (size_t type = 0; type < kFilterTypes; ++type) {
            const uint64_t sum =
                kFilters[type](row, above, rowBytes, bytesPerPixel, trials[type].data());
            // Strictly less, so on equal sums the lower type stays.
            if (sum < bestSum) {
                best = type;
                bestSum = sum;
            }
        }
        uint8_t* at = data + r * (rowBytes + 1);
        *at = static_cast<uint8_t>(best);
        // The filters could not write here directly: this place overlaps the row they read.
        std::memcpy(at + 1, trials[best].data(), rowBytes);
    }
}

}  // namespace impaginatore::host::pdf
