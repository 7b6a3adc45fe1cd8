#pragma once

// Whether the margins leave room to print. The engine prints nothing, and reports success, when
// its text box cannot hold one space across or one line down, or when a paragraph's first
// character is wider than the line; a caller that wants to tell its user asks this first.

#include <impaginatore/engine/Impaginatore.h>

namespace impaginatore {

// Whether one letter fits between the engine's margins on an empty page of the host's current
// printer, or of `object` when one is given, as the page-capacity query measures it. Call it
// with no document open: the query then takes that surface for its measurement. A margin too
// large for its unit raises the host's overflow error (HostError), and errors of the surface
// reach the caller, as they do from the query.
bool HasRoomForText(Impaginatore& engine, const SurfacePtr& object = nullptr);

}  // namespace impaginatore
