// Writes a picture of the size asked for, the same pixels on every machine, for the big-picture
// benchmark: "photo" is smooth colour waves with noise of -6 to 6 in each channel, as a
// photograph or a scan has; "flat" is a few large blocks of colour, as a chart or a drawing has.
//
//     impaginatore-picture photo|flat WIDTH HEIGHT FILE.(png|jpg)

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "photo") != 0 && std::strcmp(argv[1], "flat") != 0)) {
        std::fprintf(stderr, "usage: impaginatore-picture photo|flat WIDTH HEIGHT FILE\n");
        return 2;
    }
    const bool photo = std::strcmp(argv[1], "photo") == 0;
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "impaginatore-picture: the size is two whole numbers above 0\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!photo) {
                const int block = (x * 4 / width) + 4 * (y * 3 / height);
                row[x] = qRgb(40 + 50 * (block % 4), 200 - 60 * (block / 4), 120);
                continue;
            }
            int channels[] = {128 + int(90 * std::sin(x * 0.0013 + y * 0.0007)),
                              128 + int(80 * std::cos(y * 0.0011 - x * 0.0004)),
                              100 + int(60 * std::sin((x + y) * 0.0009))};
            for (int& channel : channels) {
                state = state * 1664525u + 1013904223u;
                channel = std::clamp(channel + int((state >> 24) % 13) - 6, 0, 255);
            }
            row[x] = qRgb(channels[0], channels[1], channels[2]);
        }
    }
    // 300 dpi, as a scan records it; JPEG at quality 90, PNG at Qt's quick compression.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const bool jpeg = QByteArray(argv[4]).endsWith(".jpg");
    if (!image.save(QString::fromLocal8Bit(argv[4]), jpeg ? "JPEG" : "PNG", jpeg ? 90 : 80)) {
        std::fprintf(stderr, "impaginatore-picture: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
