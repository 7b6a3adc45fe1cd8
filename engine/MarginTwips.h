#pragma once

// The engine's conversion of a margin into twips, for callers that reason about margins in
// twips (the sheet's unprintable border, say) and must land exactly where the engine will.

#include <cstdint>

#include <impaginatore/surface/ScaleCodes.h>

namespace impaginatore {

// The whole twips that a margin of `margin` in the unit code `scalaMargini` (ScalaMargini's
// codes) stands for along `axis`, exactly as the engine converts its four margins: centimetres
// are 567 twips and millimetres 56.7, characters 120 across and twice the rounded width down;
// codes without a margin factor give 0. A result that does not fit 32 bits raises the host's
// overflow error (HostError).
float MarginInTwips(float margin, int32_t scalaMargini, Axis axis);

}  // namespace impaginatore
