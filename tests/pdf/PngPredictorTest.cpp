// PNG's predictors as the printers' PDF pictures use them: whatever filter each row takes, a
// reader that undoes it gets the samples back, and a row that repeats the one above is predicted
// exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "pdf/PngPredictor.h"

namespace impaginatore::testing {
namespace {

using host::pdf::PredictRows;

// What a reader does with /Predictor 15: each row's filter undone against the samples already
// decoded. Records the filters met in `filters`; fails on an unknown one.
std::string Unpredicted(const std::string& rows, size_t rowBytes, size_t bpp,
                        std::set<int>* filters) {
    std::string out;
    for (size_t at = 0; at + rowBytes + 1 <= rows.size(); at += rowBytes + 1) {
        const int filter = static_cast<uint8_t>(rows[at]);
        filters->insert(filter);
        const size_t start = out.size();
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= bpp ? static_cast<uint8_t>(out[start + i - bpp]) : 0;
            const int up = start > 0 ? static_cast<uint8_t>(out[start + i - rowBytes]) : 0;
            const int upLeft =
                start > 0 && i >= bpp ? static_cast<uint8_t>(out[start + i - rowBytes - bpp]) : 0;
            int prediction = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    prediction = left;
                    break;
                case 2:
                    prediction = up;
                    break;
                case 3:
                    prediction = (left + up) / 2;
                    break;
                case 4: {
                    const int p = left + up - upLeft;
                    const int pa = std::abs(p - left), pb = std::abs(p - up),
                              pc = std::abs(p - upLeft);
                    prediction = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                    break;
                }
                default:
                    ADD_FAILURE() << "filter " << filter;
                    return out;
            }
            out += static_cast<char>(static_cast<uint8_t>(rows[at + 1 + i]) + prediction);
        }
    }
    return out;
}

// Samples of many kinds in one picture: noise, ramps across and down, flat runs, and edges.
std::string Samples(size_t rowBytes, size_t rows, uint32_t seed) {
    std::string samples;
    uint32_t state = seed;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t i = 0; i < rowBytes; ++i) {
            state = state * 1664525u + 1013904223u;
            int value = 0;
            switch ((r + seed) % 5) {
                case 0:
                    value = static_cast<int>(state >> 24);
                    break;  // noise
                case 1:
                    value = static_cast<int>(i * 7 + r);
                    break;  // a ramp across
                case 2:
                    value = static_cast<int>(r * 40 + (state >> 30));
                    break;  // down, noisy
                case 3:
                    value = i < rowBytes / 2 ? 250 : 3;
                    break;  // an edge
                default:
                    value = static_cast<int>((i * i + r * 3) ^ (state >> 29));  // curves
            }
            samples += static_cast<char>(value);
        }
    }
    return samples;
}

TEST(PngPredictor, ReadersGetTheSamplesBack) {
    struct Row {
        const char* why;
        size_t width;  // pixels
        size_t bpp;    // bytes a pixel
        size_t rows;
    };
    const Row rows[] = {
        {"one grey pixel", 1, 1, 1},
        {"one colour pixel: no pixel to the left", 1, 3, 4},
        {"a column", 1, 1, 30},
        {"one row: nothing above", 40, 3, 1},
        {"grey", 37, 1, 25},
        {"colour", 23, 3, 25},
        {"a wide colour picture", 300, 3, 20},
    };
    std::set<int> filters;
    for (const Row& row : rows) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(row.why) + ", seed " + std::to_string(seed));
            const size_t rowBytes = row.width * row.bpp;
            const std::string samples = Samples(rowBytes, row.rows, seed);
            const std::string predicted = PredictRows(samples, rowBytes, row.bpp);
            ASSERT_EQ(row.rows * (rowBytes + 1), predicted.size());
            EXPECT_EQ(samples, Unpredicted(predicted, rowBytes, row.bpp, &filters));
        }
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4}), filters) << "every filter was undone";
}

TEST(PngPredictor, ARowLikeTheOneAboveIsPredictedExactly) {
    const size_t rowBytes = 30;
    std::string samples = Samples(rowBytes, 1, 5);  // noise
    samples += samples + samples;
    const std::string predicted = PredictRows(samples, rowBytes, 3);
    for (size_t row = 1; row < 3; ++row) {
        SCOPED_TRACE(row);
        const size_t at = row * (rowBytes + 1);
        EXPECT_EQ(2, predicted[at]) << "predicted from above";
        EXPECT_EQ(std::string(rowBytes, '\0'), predicted.substr(at + 1, rowBytes));
    }
}

}  // namespace
}  // namespace impaginatore::testing
