// Draws the window's two pictures: the sample picture (the Earth seen from space, 143 x 144
// pixels, JPEG) and the program icon (16 x 16 and 32 x 32, 16 colours, PNG). The results are
// committed beside this file; run the target `impaginatore_make_demo_pictures` to draw them again:
//     impaginatore_make_demo_pictures <output folder>
// Everything is computed from fixed seeds, so a rerun gives the same pictures.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A repeatable hash of a lattice point to [0, 1).
double Hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed;
    for (int v : {x, y, z}) {
        h ^= static_cast<uint32_t>(v) * 0x9E3779B1u;
        h = (h ^ (h >> 15)) * 0x85EBCA77u;
        h = (h ^ (h >> 13)) * 0xC2B2AE3Du;
    }
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise in three dimensions, so the sphere's surface has no seam.
double Noise(double x, double y, double z, uint32_t seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y)), zi = int(std::floor(z));
    const double fx = Smooth(x - xi), fy = Smooth(y - yi), fz = Smooth(z - zi);
    double corners[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
                corners[a][b][c] = Hash(xi + a, yi + b, zi + c, seed);
    auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    const double x00 = lerp(corners[0][0][0], corners[1][0][0], fx);
    const double x10 = lerp(corners[0][1][0], corners[1][1][0], fx);
    const double x01 = lerp(corners[0][0][1], corners[1][0][1], fx);
    const double x11 = lerp(corners[0][1][1], corners[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

double Fractal(double x, double y, double z, uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, z, seed + i);
        total += amplitude;
        x *= 2.03, y *= 2.03, z *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

QImage DrawEarth() {
    const int width = 143, height = 144;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);

    // A few stars, dim and bright.
    for (int i = 0; i < 60; ++i) {
        const int x = int(Hash(i, 1, 0, 77) * width), y = int(Hash(i, 2, 0, 77) * height);
        const int level = 90 + int(Hash(i, 3, 0, 77) * 165);
        image.setPixelColor(x, y, QColor(level, level, std::min(255, level + 20)));
    }

    const double cx = 71.0, cy = 72.5, radius = 63.0;
    const double lx = -0.55, ly = -0.45, lz = 0.70;  // light from the upper left, towards us
    const double tilt = 23.4 * kPi / 180;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const double dx = (px + 0.5 - cx) / radius, dy = (py + 0.5 - cy) / radius;
            const double d2 = dx * dx + dy * dy;
            if (d2 > 1.0) {
                // The atmosphere's glow just outside the rim.
                const double rim = std::sqrt(d2) - 1.0;
                if (rim < 0.08) {
                    const double glow = std::pow(1 - rim / 0.08, 2) * 0.7;
                    const QColor back = image.pixelColor(px, py);
                    image.setPixelColor(px, py, Mix(back, QColor(90, 150, 255), glow));
                }
                continue;
            }
            const double dz = std::sqrt(1.0 - d2);
            // Surface point in the globe's own frame: tilted axis, turned to show Africa-like
            // and ocean-like areas.
            const double yx = dx, yy = dy * std::cos(tilt) - dz * std::sin(tilt);
            const double yz = dy * std::sin(tilt) + dz * std::cos(tilt);
            const double turn = 0.6;
            const double sx = yx * std::cos(turn) + yz * std::sin(turn);
            const double sz = -yx * std::sin(turn) + yz * std::cos(turn);
            const double sy = yy;

            const double land = Fractal(sx * 1.8 + 5, sy * 1.8 + 3, sz * 1.8 + 1, 1234, 5);
            const double latitude = std::fabs(sy);
            QColor surface;
            const double iceLine = 0.86 + 0.12 * (Fractal(sx * 4, sy * 4, sz * 4, 321, 3) - 0.5);
            if (latitude > iceLine) {
                surface = QColor(225, 232, 240);  // polar ice, with a ragged edge
            } else if (land > 0.53) {
                const double dry = Fractal(sx * 3 + 9, sy * 3, sz * 3, 99, 3);
                const QColor green(46, 110, 48), desert(196, 164, 108), mountain(120, 100, 80);
                surface = Mix(green, desert, (dry - 0.4) * 3 + (0.35 - latitude));
                surface = Mix(surface, mountain, (land - 0.66) * 4);
            } else {
                const QColor deep(8, 32, 96), shallow(28, 92, 160);
                surface = Mix(deep, shallow, (land - 0.40) * 7);
            }
            const double cloud = Fractal(sx * 3.2 + 20, sy * 5.0, sz * 3.2 + 7, 555, 5);
            surface = Mix(surface, QColor(250, 250, 252), (cloud - 0.52) * 4);

            // Diffuse light with a soft terminator, a little light on the night side, and the
            // atmosphere's blue towards the rim.
            const double lambert = dx * lx + dy * ly + dz * lz;
            const double light = 0.08 + 0.92 * Smooth(std::clamp(lambert * 1.4 + 0.25, 0.0, 1.0));
            QColor lit = QColor::fromRgbF(std::min(1.0, surface.redF() * light),
                                          std::min(1.0, surface.greenF() * light),
                                          std::min(1.0, surface.blueF() * light));
            lit = Mix(lit, QColor(110, 170, 255), std::pow(1 - dz, 3) * 0.8 * light + 0.02);
            image.setPixelColor(px, py, lit);
        }
    }
    return image;
}

// A printer with a sheet coming out of it, carrying a small blue globe.
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double u = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));  // the sheet behind the printer
    painter.drawRect(QRectF(4 * u, 1 * u, 8 * u, 7 * u));
    painter.setBrush(QColor(0, 0, 255));  // the globe on the sheet
    painter.drawEllipse(QRectF(6 * u, 2 * u, 4 * u, 4 * u));
    painter.setBrush(QColor(0, 128, 0));
    painter.drawRect(QRectF(7 * u, 3 * u, 1 * u, 2 * u));
    painter.setBrush(QColor(0, 0, 0));  // body, outlined in black
    painter.drawRect(QRectF(0 * u, 6 * u, 16 * u, 8 * u));
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(QRectF(1 * u, 7 * u, 14 * u, 6 * u));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(QRectF(2 * u, 8 * u, 12 * u, 2 * u));
    painter.setBrush(QColor(255, 255, 255));  // the printed sheet in front
    painter.drawRect(QRectF(4 * u, 11 * u, 8 * u, 4 * u));
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRect(QRectF(5 * u, 12 * u, 6 * u, std::max(1.0, 0.5 * u)));
    painter.setBrush(QColor(0, 255, 0));  // power light
    painter.drawRect(QRectF(13 * u, 8 * u, 1 * u, 1 * u));
    painter.end();

    // The classic sixteen-colour palette, with transparency in place of dark magenta.
    QList<QRgb> palette = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0x00000000,
                           0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                           0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    bool ok = DrawEarth().save(out.filePath("Terra.jpg"), "JPEG", 90);
    ok = DrawIcon(16).save(out.filePath("Icona16.png"), "PNG") && ok;
    ok = DrawIcon(32).save(out.filePath("Icona32.png"), "PNG") && ok;
    if (!ok)
        std::fprintf(stderr, "could not write the pictures into %s\n", qPrintable(out.path()));
    return ok ? 0 : 1;
}
