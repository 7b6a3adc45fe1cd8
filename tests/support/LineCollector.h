#pragma once

// A lean on-screen object for tests that print many lines or very long ones: widths from a
// per-character table, a fixed line height, and only the printed texts kept (no log), so that
// thousands of texts print in a fraction of a second. LinePrinter, below, is the same as a
// printer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "surface/HostError.h"
#include "surface/SurfaceBase.h"

namespace impaginatore::testing {

class LineCollector : public SurfaceBase {
  public:
    LineCollector(float scaleWidth, float scaleHeight) : width_(scaleWidth), height_(scaleHeight) {
        widths_.fill(100);
    }

    // ---- Configuration. ----
    void SetScaleSize(float width, float height) { width_ = width, height_ = height; }
    void SetCharWidth(char32_t c, float width) {
        if (c < widths_.size())
            widths_[c] = width;
        else
            otherWidth_ = width;
    }
    // Every character `width` wide, measured from the length alone, so that measuring a long
    // paragraph costs nothing per character.
    void SetUniformWidth(float width) { uniformWidth_ = width; }
    void SetLineHeight(float height) { lineHeight_ = height; }
    // From the `count`-th Print call on (counted from now), Print raises the device error and
    // draws nothing; 0 turns this off.
    void FailPrintFrom(int count) { failFrom_ = count, prints_ = 0; }

    // ---- What the engine did. ----
    const std::vector<std::u32string>& Lines() const { return lines_; }
    const std::vector<float>& Tops() const { return tops_; }  // CurrentY of each line printed
    void Clear() { lines_.clear(), tops_.clear(); }

    // ---- The surface. ----
    float ScaleWidth() const override { return width_; }
    float ScaleHeight() const override { return height_; }
    int ScaleMode() const override { return 1; }
    float TextWidth(std::u32string_view text) override {
        if (uniformWidth_ > 0)
            return uniformWidth_ * static_cast<float>(text.size());
        float width = 0;
        for (char32_t c : text)
            width += c < widths_.size() ? widths_[c] : otherWidth_;
        return width;
    }
    float TextHeight(std::u32string_view) override { return lineHeight_; }
    void Print(std::u32string_view text) override {
        if (failFrom_ > 0 && ++prints_ >= failFrom_)
            throw HostError(ErrorCode::DeviceError, "the test surface fails to print");
        lines_.emplace_back(text);
        tops_.push_back(CurrentY());
        MoveToNextLine(lineHeight_);
    }
    void PaintPicture(const Picture&, float, float) override {}  // text tests draw no picture

  protected:
    double PixelsPerInch() const override { return 1440; }

  private:
    float width_;
    float height_;
    float lineHeight_ = 240;
    std::array<float, 128> widths_{};
    float otherWidth_ = 100;
    float uniformWidth_ = 0;
    std::vector<std::u32string> lines_;
    std::vector<float> tops_;
    int failFrom_ = 0;
    int prints_ = 0;
};

// A lean printer: the collector's widths and lines, plus pages (counted, with the page each
// printed line went on), jobs, orientation and copies. Orientation is stored; it does not swap
// the sheet.
class LinePrinter final : public LineCollector {
  public:
    using LineCollector::LineCollector;

    const std::vector<int>& LinePages() const { return linePages_; }  // one entry per line
    int Pages() const { return page_; }
    int JobsEnded() const { return jobsEnded_; }

    void Print(std::u32string_view text) override {
        LineCollector::Print(text);
        linePages_.push_back(page_);
    }
    void NewPage() override {
        ++page_;
        MoveToPageTop();
    }
    void EndDoc() override { ++jobsEnded_; }
    int16_t Orientation() const override { return orientation_; }
    void SetOrientation(int16_t orientation) override { orientation_ = orientation; }
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override { copies_ = copies; }
    std::string DeviceName() const override { return "Line Printer"; }

  private:
    std::vector<int> linePages_;
    int page_ = 1;
    int jobsEnded_ = 0;
    int16_t orientation_ = 1;
    int16_t copies_ = 1;
};

}  // namespace impaginatore::testing
