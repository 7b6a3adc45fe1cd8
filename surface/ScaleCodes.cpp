/*
 * Converts lengths between scale codes by way of twips: the source's factor multiplies, the
 * target's divides.
 */
#include "surface/ScaleCodes.h"

#include <string>

#include "surface/HostError.h"

namespace impaginatore {

double TwipsPerUnit(int code, Axis axis, double pixelsPerInch) {
    switch (code) {
        case kTwips:
            return 1.0;
        case kPoints:
            return 20.0;
        case kPixels:
            // The negated comparison refuses NaN as well as zero and negatives.
            if (!(pixelsPerInch > 0.0)) {
                throw HostError(ErrorCode::InvalidArgument,
                                "pixels need a positive device resolution");
            }
            return kTwipsPerInch / pixelsPerInch;
        case kCharacters:
            return axis == Axis::Horizontal ? 120.0 : 240.0;
        case kInches:
            return kTwipsPerInch;
        case kMillimetres:
            return kTwipsPerInch / 25.4;
        case kCentimetres:
            return kTwipsPerInch / 2.54;
        case kHimetric:
            return kTwipsPerInch / 2540.0;
        default:
            throw HostError(ErrorCode::InvalidArgument,
                            "invalid scale code " + std::to_string(code));
    }
}

float ConvertScale(float value, std::optional<int> from, std::optional<int> to, int ownScale,
                   Axis axis, double pixelsPerInch) {
    const int fromCode = from.value_or(kHimetric);
    const int toCode = to.value_or(ownScale);
    // Both factors are looked up before the equality test, so an invalid code, or pixels without a
    // positive resolution, raises even when the two scales are the same.
    const double fromTwips = TwipsPerUnit(fromCode, axis, pixelsPerInch);
    const double toTwips = TwipsPerUnit(toCode, axis, pixelsPerInch);
    if (fromCode == toCode)
        return value;
    // For example, 2 inches to points: 2 * 1440 / 20 = 144. Narrowing before the division would
    // round twice.
    return static_cast<float>(static_cast<double>(value) * fromTwips / toTwips);
}

}  // namespace impaginatore
