#pragma once

// A surface for engine tests: characters of known width, a fixed line height, and a readable
// log of every call that changes something, such as
//     print 1134,1701 "testo"
//     newpage
// so that a failing test shows what the engine did.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "surface/Surface.h"

namespace impaginatore::testing {

// One Print call: where it drew, on which page, and what.
struct PrintedLine {
    float x = 0;
    float y = 0;
    int page = 1;
    std::u32string text;
};

// One PaintPicture call.
struct PaintedPicture {
    float x = 0;
    float y = 0;
    int page = 1;
    int32_t widthHimetric = 0;
    int32_t heightHimetric = 0;
};

class RecordingSurface : public Surface {
  public:
    RecordingSurface(float scaleWidth, float scaleHeight);

    // ---- Configuration. ----
    void SetCharWidth(float width) { charWidth_ = width; }  // every character not in the table
    void SetCharWidth(char32_t c, float width) { widths_[c] = width; }
    void SetLineHeight(float height) { lineHeight_ = height; }
    // TextHeight while `font` is the surface's font; others use the plain line height.
    void SetLineHeightForFont(const StdFont* font, float height) { heightByFont_[font] = height; }
    void SetScaleSize(float width, float height) { width_ = width, height_ = height; }
    void SetScaleMode(int code) { scaleMode_ = code; }
    void SetPixelsPerInch(double dpi) { dpi_ = dpi; }
    // The named member ("PaintPicture", "Print", "TextWidth", ...) raises a device error.
    void Refuse(const std::string& member) { refused_.insert(member); }

    // ---- What the engine did. ----
    const std::vector<std::string>& Log() const { return log_; }
    std::string LogText() const;  // the log, one entry a line
    const std::vector<PrintedLine>& Printed() const { return printed_; }
    const std::vector<PaintedPicture>& Pictures() const { return pictures_; }
    int TextWidthCalls() const { return textWidthCalls_; }
    int TextHeightCalls() const { return textHeightCalls_; }
    int Page() const { return page_; }
    void ClearLog();

    // ---- The surface. ----
    float CurrentX() const override { return x_; }
    void SetCurrentX(float x) override;
    float CurrentY() const override { return y_; }
    void SetCurrentY(float y) override;
    float ScaleWidth() const override { return width_; }
    float ScaleHeight() const override { return height_; }
    int ScaleMode() const override { return scaleMode_; }
    float TextWidth(std::u32string_view text) override;
    float TextHeight(std::u32string_view text) override;
    void Print(std::u32string_view text) override;
    void PaintPicture(const Picture& picture, float x, float y) override;
    std::shared_ptr<StdFont> Font() const override { return font_; }
    void SetFont(std::shared_ptr<StdFont> font) override;
    int32_t ForeColor() const override { return colour_; }
    void SetForeColor(int32_t colour) override;

  protected:
    double PixelsPerInch() const override { return dpi_; }
    void Record(std::string entry) { log_.push_back(std::move(entry)); }
    void Check(const std::string& member) const;
    void MoveTo(float x, float y) { x_ = x, y_ = y; }  // without a log entry

    float width_;
    float height_;
    int page_ = 1;

  private:
    float LineHeightNow() const;

    float x_ = 0;
    float y_ = 0;
    int scaleMode_ = 1;
    double dpi_ = 1440;
    float charWidth_ = 100;
    float lineHeight_ = 240;
    std::map<char32_t, float> widths_;
    std::map<const StdFont*, float> heightByFont_;
    std::shared_ptr<StdFont> font_;
    int32_t colour_ = 0;
    std::set<std::string> refused_;
    std::vector<std::string> log_;
    std::vector<PrintedLine> printed_;
    std::vector<PaintedPicture> pictures_;
    int textWidthCalls_ = 0;
    int textHeightCalls_ = 0;
};

// An on-screen object: no pages, no job, and the printer-only members fail as the contract says.
class FakeObject : public RecordingSurface {
  public:
    using RecordingSurface::RecordingSurface;
};

// A printer: pages, jobs, orientation (which swaps the sheet's width and height), copies.
class FakePrinter : public RecordingSurface {
  public:
    FakePrinter(std::string name, float scaleWidth, float scaleHeight);

    void NewPage() override;
    void EndDoc() override;
    int16_t Orientation() const override { return orientation_; }
    void SetOrientation(int16_t orientation) override;
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override;
    std::string DeviceName() const override { return name_; }

    int JobsEnded() const { return jobsEnded_; }

  private:
    std::string name_;
    int16_t orientation_ = 1;
    int16_t copies_ = 1;
    int jobsEnded_ = 0;
};

// Text as UTF-8, for logs and failure messages.
std::string Utf8(std::u32string_view text);

// The texts of the surface's Print calls in order, as UTF-8.
std::vector<std::string> PrintedTexts(const RecordingSurface& surface);

// Where a printed line went: its page and its top.
struct Placed {
    int page;
    float y;
    bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placed& placed);

// The page and top of every line printed on `surface`, in order.
std::vector<Placed> Placements(const RecordingSurface& surface);

}  // namespace impaginatore::testing
