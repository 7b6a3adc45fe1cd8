#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>

#include "surface/StdFont.h"

class QBuffer;
class QPdfWriter;

namespace impaginatore::host {

// Text measured in twips, the same on every surface of the host: on a PDF device of 1440 dots
// per inch (one device pixel is one twip), the printers' own kind of device, never on the
// screen, whose coarse pixels make text measure about 0.5% narrower. The printers and the
// on-screen picture boxes both measure through this, so a text breaks into the same lines on a
// preview as on paper.
class TwipMetrics {
  public:
    static constexpr int kResolution = 1440;  // dots per inch: one device pixel is one twip

    TwipMetrics();
    ~TwipMetrics();
    TwipMetrics(const TwipMetrics&) = delete;
    TwipMetrics& operator=(const TwipMetrics&) = delete;

    // The Qt font and its metrics for `font`, rebuilt when the font object is another one or
    // has changed since the last call. The references stay valid until the next call.
    const QFontMetricsF& Metrics(const std::shared_ptr<StdFont>& font);
    const QFont& Font(const std::shared_ptr<StdFont>& font);

    // Advance width of DeviceText(text), in twips.
    float TextWidth(const std::shared_ptr<StdFont>& font, std::u32string_view text);
    // The font's line spacing in twips: the height of one line, whatever the text.
    float LineSpacing(const std::shared_ptr<StdFont>& font);

  private:
    void Refresh(const std::shared_ptr<StdFont>& font);

    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> device_;
    // The object last measured, held so that a new object at the same address is not taken for
    // it.
    std::shared_ptr<StdFont> cachedFont_;
    uint64_t cachedRevision_ = 0;
    QFont qfont_;
    std::optional<QFontMetricsF> metrics_;
};

}  // namespace impaginatore::host
