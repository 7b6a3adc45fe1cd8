#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include <impaginatore/host/printing/TwipMetrics.h>
#include <impaginatore/surface/SurfaceBase.h>

namespace impaginatore::host {

// What the host's own surfaces, the printers and the picture boxes, share: they measure in
// twips (ScaleMode 1), and measure text with the printers' metrics (TwipMetrics: 1440 dots per
// inch, unhinted advances) in the font they keep, so that a text breaks into the same lines at
// the same twip positions on each of them. Only the drawing differs.
class TwipSurface : public SurfaceBase {
  public:
    int ScaleMode() const override { return kTwips; }

    // Advance width of the text in the current font, as a printer measures it. A tab advances
    // to the next stop from the text's start (TabStops.h); other control characters count as
    // spaces.
    float TextWidth(std::u32string_view text) override;
    // The font's line spacing: the height of one line, whatever the text.
    float TextHeight(std::u32string_view text) override;
    // Widths of views into an announced text come from running sums (TwipMetrics).
    void BeginMeasuring(std::u32string_view text) override { metrics_.BeginMeasuring(text); }
    void EndMeasuring() noexcept override { metrics_.EndMeasuring(); }
    // From the same sums, for views into the announced text.
    std::optional<std::size_t> LastSpaceThatFits(std::u32string_view text, float width) override {
        return metrics_.LastSpaceThatFits(CurrentFont(), text, width);
    }

    // Raises HostError(InvalidArgument) for a null font: there is nothing to measure with.
    void SetFont(std::shared_ptr<StdFont> font) override;

  protected:
    // `kind` names the surface in the error for a null font ("a printer", "a picture box"). The
    // font is the host's default until one is set.
    explicit TwipSurface(const char* kind);

    TwipMetrics& Metrics() { return metrics_; }
    // After a line is drawn: one line spacing of the current font down, to the left edge.
    void AdvanceLine();

  private:
    const char* kind_;
    TwipMetrics metrics_;
};

}  // namespace impaginatore::host
