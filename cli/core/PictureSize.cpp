/*
 * Settles the size at which a job's picture prints, in HIMETRIC, and replaces the job's picture
 * when that differs from its present size. SizePicture measures the text box from the engine's
 * margins and scales, so these must be set before it is called; FitPicture does the arithmetic
 * without touching the job. The string returned is a warning, empty when there is nothing to tell.
 */
#include "cli/core/PictureSize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace impaginatore::cli {

namespace {

// A size in HIMETRIC written in centimetres, as the warning gives it: "17.0 x 8.5 cm".
std::string Centimetres(double width, double height) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f x %.1f cm", width / 1000, height / 1000);
    return text;
}

}  // namespace

PictureFit FitPicture(double naturalWidth, double naturalHeight, std::optional<double> width,
                      std::optional<double> height, double roomWidth, double roomHeight) {
    PictureFit fit{naturalWidth, naturalHeight};
    if (width && height) {
        fit = {*width, *height};
    } else if (width) {
        fit = {*width, naturalHeight * *width / naturalWidth};
    } else if (height) {
        fit = {naturalWidth * *height / naturalHeight, *height};
    }
    // The tighter side decides, and the 1.0 keeps a small picture from being enlarged: 20000 x
    // 10000 in a room of 17000 x 25000 gives 0.85, so 17000 x 8500.
    const double scale = std::min({1.0, roomWidth / fit.width, roomHeight / fit.height});
    if (scale < 1) {
        fit.width *= scale;
        fit.height *= scale;
        fit.shrunk = true;
    }
    return fit;
}

std::string SizePicture(Job& job, const Options& options, Impaginatore& engine) {
    if (!job.picture)
        return {};
    const Picture& picture = *job.picture;
    const int32_t unit = engine.ScalaMargini;
    // The text box in twips, as the engine measures its lines and its page's room.
    const float boxWidth = engine.ScaleWidth() - engine.ScaleX(engine.LeftMargin, unit, kTwips) -
                           engine.ScaleX(engine.RightMargin, unit, kTwips);
    const float boxHeight = engine.ScaleHeight() - engine.ScaleY(engine.TopMargin, unit, kTwips) -
                            engine.ScaleY(engine.DownMargin, unit, kTwips);
    // Whole HIMETRIC rounded down, so that the picture the surface scales back never exceeds it.
    const double roomWidth = std::floor(engine.ScaleX(boxWidth, kTwips, kHimetric));
    const double roomHeight = std::floor(engine.ScaleY(boxHeight, kTwips, kHimetric));
    if (roomWidth < 1 || roomHeight < 1)
        return {};  // no text box: CheckRoom refuses such margins
    PictureFit fit = FitPicture(picture.Width(), picture.Height(), options.pictureWidth,
                                options.pictureHeight, roomWidth, roomHeight);
    if (fit.shrunk) {
        // Scaling in floating point can land a hair over the room; the room is whole, so a clamped
        // side cannot round past it.
        fit.width = std::min(fit.width, roomWidth);
        fit.height = std::min(fit.height, roomHeight);
    }
    // A very thin picture can shrink to a side that rounds to 0, hence the minimum of 1.
    const auto width = static_cast<int32_t>(std::max(1.0, std::round(fit.width)));
    const auto height = static_cast<int32_t>(std::max(1.0, std::round(fit.height)));
    if (width != picture.Width() || height != picture.Height())
        job.picture = Picture(picture.Pixels(), width, height, picture.Jpeg());
    // A picture shrunk from its natural size is no surprise to report: only a size asked for and
    // not obeyed is.
    if (!fit.shrunk || (!options.pictureWidth && !options.pictureHeight))
        return {};
    const char* option = options.pictureWidth ? "--picture-width" : "--picture-height";
    return std::string(option) + ": the picture does not fit the text box (" +
           Centimetres(roomWidth, roomHeight) + "); printed at " + Centimetres(width, height);
}

}  // namespace impaginatore::cli
