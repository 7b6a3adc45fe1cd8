#pragma once

// A lean printer for engine benchmarks: whole-number widths per character, a fixed line height,
// pages counted and lines only counted, so that what is measured is the engine's own work. With
// the measuring hint it answers the widths of views into the announced paragraph from running
// sums, as the host's surfaces do; without it, it offers only the contract's members.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "surface/Host.h"
#include "surface/Surface.h"

namespace impaginatore::bench {

class LeanSurface final : public Surface {
  public:
    // A4 in twips, like a printer's printable area.
    LeanSurface() { widths_.fill(100); }

    void UseHint(bool use) { useHint_ = use; }
    long Lines() const { return lines_; }
    long Pages() const { return pages_; }

    void BeginMeasuring(std::u32string_view text) override {
        if (!useHint_)
            return;
        hinted_ = text;
        sums_.assign(1, 0);
        for (char32_t c : text)
            sums_.push_back(sums_.back() + WidthOf(c));
    }
    void EndMeasuring() noexcept override { hinted_ = {}; }

    float TextWidth(std::u32string_view text) override {
        if (!hinted_.empty() && text.data() >= hinted_.data() &&
            text.data() + text.size() <= hinted_.data() + hinted_.size()) {
            const auto first = static_cast<size_t>(text.data() - hinted_.data());
            return static_cast<float>(sums_[first + text.size()] - sums_[first]);
        }
        int64_t width = 0;
        for (char32_t c : text)
            width += WidthOf(c);
        return static_cast<float>(width);
    }
    float TextHeight(std::u32string_view) override { return 253; }  // 11 pt serif, in twips

    float CurrentX() const override { return x_; }
    void SetCurrentX(float x) override { x_ = x; }
    float CurrentY() const override { return y_; }
    void SetCurrentY(float y) override { y_ = y; }
    float ScaleWidth() const override { return 11906; }
    float ScaleHeight() const override { return 16838; }
    int ScaleMode() const override { return 1; }
    void Print(std::u32string_view) override {
        ++lines_;
        y_ += 253;
        x_ = 0;
    }
    void PaintPicture(const Picture&, float, float) override {}
    std::shared_ptr<StdFont> Font() const override { return font_; }
    void SetFont(std::shared_ptr<StdFont> font) override { font_ = std::move(font); }
    int32_t ForeColor() const override { return 0; }
    void SetForeColor(int32_t) override {}
    void NewPage() override {
        ++pages_;
        y_ = 0;
    }
    void EndDoc() override {}
    int16_t Orientation() const override { return 1; }
    void SetOrientation(int16_t) override {}
    int16_t Copies() const override { return 1; }
    void SetCopies(int16_t) override {}

  protected:
    double PixelsPerInch() const override { return 1440; }

  private:
    // Roughly a serif face's proportions at 11 points, in twips.
    int64_t WidthOf(char32_t c) const {
        if (c == U' ')
            return 55;
        if (c == U'i' || c == U'l' || c == U'.' || c == U',')
            return 61;
        if (c == U'm')
            return 171;
        return c < widths_.size() ? widths_[c] : 110;
    }

    std::array<int64_t, 128> widths_{};
    bool useHint_ = true;
    std::u32string_view hinted_;
    std::vector<int64_t> sums_;
    float x_ = 0;
    float y_ = 0;
    long lines_ = 0;
    long pages_ = 1;
    std::shared_ptr<StdFont> font_ = std::make_shared<StdFont>("Serif", 11);
};

// A host whose only printer is one lean surface.
class LeanHost final : public Host {
  public:
    explicit LeanHost(std::shared_ptr<LeanSurface> printer) : printer_(std::move(printer)) {}
    std::shared_ptr<Surface> Printer() override { return printer_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}
    std::vector<std::shared_ptr<Surface>> Printers() override { return {printer_}; }
    std::shared_ptr<StdFont> NewStdFont() override {
        return std::make_shared<StdFont>("Serif", 11);
    }

  private:
    std::shared_ptr<LeanSurface> printer_;
};

}  // namespace impaginatore::bench
