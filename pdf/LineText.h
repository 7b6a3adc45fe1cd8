#pragma once

#include <QPointF>

#include "pdf/PdfJob.h"
#include "pdf/ShapedLine.h"

namespace impaginatore::host::pdf {

// What the font asked for, which a face that is not bold or italic itself gets by synthesis.
struct RequestedStyle {
    bool bold = false;
    bool italic = false;
};

// Draws a shaped line on the job's page with the start of its baseline at `origin`: every glyph
// where Qt places it, and the line's text as it was written. Clusters are drawn in the order the
// text reads, right-to-left ones too, so that readers which take text in drawing order get it
// as written; each cluster whose glyphs copy as its text draws them alone, and any other has
// its glyphs copy as nothing and its text drawn invisibly over them (PdfJob::DrawTextLayer),
// from its right end when it reads right to left, so that readers which order text by position
// get it as written too.
void DrawShapedLine(PdfJob& job, const ShapedLine& line, QPointF origin, RequestedStyle style);

}  // namespace impaginatore::host::pdf
