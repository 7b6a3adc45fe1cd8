#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace impaginatore {

// The pixels of a picture: rows from the top, each pixel 0xAARRGGBB (not premultiplied).
struct PixelImage {
    int widthPixels = 0;
    int heightPixels = 0;
    std::vector<uint32_t> argb;  // widthPixels * heightPixels values
};

// The host's picture object. Its size is two 32-bit HIMETRIC lengths (hundredths of a
// millimetre), its natural size on any surface. It carries its pixels so that a host surface can
// draw it, and, when it was loaded from a JPEG file, that file's bytes, which a surface that
// takes JPEG data (a PDF) can carry as they are. A default-constructed Picture is empty: asking it
// for its size raises the host's error, as an empty picture reference does.
class Picture {
  public:
    Picture() = default;
    // `jpeg`, when not null, is the JPEG file whose decoding (orientation not applied) gave
    // exactly `pixels`.
    Picture(std::shared_ptr<const PixelImage> pixels, int32_t widthHimetric, int32_t heightHimetric,
            std::shared_ptr<const std::string> jpeg = nullptr);

    bool IsEmpty() const { return pixels_ == nullptr; }

    // Raise HostError(InvalidArgument) when the picture is empty.
    int32_t Width() const;
    int32_t Height() const;

    // Null for an empty picture. Shared, never copied, by every copy of this Picture.
    const std::shared_ptr<const PixelImage>& Pixels() const { return pixels_; }
    // The JPEG file the pixels come from, or null (a picture made from pixels, a PNG). Shared
    // like the pixels.
    const std::shared_ptr<const std::string>& Jpeg() const { return jpeg_; }

  private:
    std::shared_ptr<const PixelImage> pixels_;
    std::shared_ptr<const std::string> jpeg_;
    int32_t widthHimetric_ = 0;
    int32_t heightHimetric_ = 0;
};

}  // namespace impaginatore
