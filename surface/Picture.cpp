/*
 * Holds a picture's shared pixels, optional JPEG bytes and size, and guards both size getters with
 * one check for emptiness.
 */
#include "surface/Picture.h"

#include "surface/HostError.h"

namespace impaginatore {

namespace {
// Only null pixels count as empty, so a picture built without them throws even if given a size or
// JPEG bytes.
void RequireImage(const Picture& picture) {
    if (picture.IsEmpty()) {
        throw HostError(ErrorCode::InvalidArgument, "the picture is empty: it has no size");
    }
}
}  // namespace

Picture::Picture(std::shared_ptr<const PixelImage> pixels, int32_t widthHimetric,
                 int32_t heightHimetric, std::shared_ptr<const std::string> jpeg)
    : pixels_(std::move(pixels)),
      jpeg_(std::move(jpeg)),
      widthHimetric_(widthHimetric),
      heightHimetric_(heightHimetric) {}

int32_t Picture::Width() const {
    RequireImage(*this);
    return widthHimetric_;
}

int32_t Picture::Height() const {
    RequireImage(*this);
    return heightHimetric_;
}

}  // namespace impaginatore
