#pragma once

// The size impagina prints a picture at: the size --picture-width and --picture-height ask for
// (one alone keeps the picture's proportions), else the picture's own, scaled down, keeping its
// proportions, to fit the text box (the page between its four margins), so that it never runs
// past a margin or off the page.

#include <optional>
#include <string>

#include "cli/core/Layout.h"
#include "cli/core/Options.h"
#include "engine/Impaginatore.h"

namespace impaginatore::cli {

// Lengths in HIMETRIC (hundredths of a millimetre).
struct PictureFit {
    double width = 0;
    double height = 0;
    bool shrunk = false;  // scaled down to fit the room
};

// The size of a picture whose own size is `naturalWidth` x `naturalHeight` (both more than 0),
// with the width and height asked for, inside a room of `roomWidth` x `roomHeight`.
PictureFit FitPicture(double naturalWidth, double naturalHeight, std::optional<double> width,
                      std::optional<double> height, double roomWidth, double roomHeight);

// Gives `job`'s picture the size FitPicture finds in the text box of the engine's open document
// (the same pixels, and JPEG bytes, at that size). Returns a one-line warning when a size the
// options asked for was scaled down, naming the option; else an empty string.
std::string SizePicture(Job& job, const Options& options, Impaginatore& engine);

}  // namespace impaginatore::cli
