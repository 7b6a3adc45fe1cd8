/*
 * Static one-line forwarders that read, and in a few cases change or run, members of the engine
 * passed in. The probe keeps no state, so each call sees the engine as it stands at that moment.
 * Private members are within reach only while Impaginatore names this struct as a friend.
 */
#pragma once

// Test access to the engine's private geometry and document flags, so tests can check the
// offsets and flags that the public operations only show indirectly.

#include "engine/Impaginatore.h"

namespace impaginatore {

struct EngineProbe {
    static float LeftOffset(const Impaginatore& e) { return e.LeftOffset; }
    static float RightOffset(const Impaginatore& e) { return e.RightOffset; }
    static float TopOffset(const Impaginatore& e) { return e.TopOffset; }
    static float BottomOffset(const Impaginatore& e) { return e.BottomOffset; }
    static float LineWidth(const Impaginatore& e) { return e.LineWidth; }
    static float PageBottom(const Impaginatore& e) { return e.PageBottom; }
    // Refers to the engine's own pointer, so it follows a later SetSurface and must not outlive
    // the engine.
    static const SurfacePtr& Surface(const Impaginatore& e) { return e.Surface; }
    static bool IsPrinter(const Impaginatore& e) { return e.IsPrinter; }
    static bool DocumentOpen(const Impaginatore& e) { return e.DocumentOpen; }
    static bool ContinueBelow(const Impaginatore& e) { return e.ContinueBelow; }
    static bool HasPrinted(const Impaginatore& e) { return e.HasPrinted; }
    static double DialogFlags(const Impaginatore& e) { return e.DialogFlags; }

    static void SetContinueBelow(Impaginatore& e, bool value) { e.ContinueBelow = value; }
    // Replaces only the pointer; offsets the engine already holds stay as they were.
    static void SetSurface(Impaginatore& e, SurfacePtr surface) { e.Surface = std::move(surface); }
    static void ConvertMargins(Impaginatore& e) { e.ConvertMargins(); }
    static void ApplySettings(Impaginatore& e) { e.ApplySettings(); }
};

}  // namespace impaginatore
