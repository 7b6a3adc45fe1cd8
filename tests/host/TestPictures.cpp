#include "tests/host/TestPictures.h"

#include "host/PictureFile.h"

namespace impaginatore::testing {

Picture ColourBlocks(int blockPixels) {
    QImage image(4 * blockPixels, 2 * blockPixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000 | kBlockColours[y / blockPixels][x / blockPixels]);
    }
    constexpr double kDotsPerMetre = 96 / 0.0254;
    return host::PictureFromImage(image, kDotsPerMetre, kDotsPerMetre);
}

}  // namespace impaginatore::testing
