/*
 * Answers measuring calls from configured widths and heights, and turns drawing calls into log
 * entries and lists of printed lines and pictures. Each surface operation calls Check first, so a
 * refused one throws before it changes the position, a counter or the log. Position, page and font
 * are shared state: Print reads all three, and the printer's NewPage and EndDoc move the page that
 * later lines are filed under.
 */
#include "tests/support/RecordingSurface.h"

#include <iomanip>
#include <sstream>

#include "surface/HostError.h"

namespace impaginatore::testing {

namespace {
std::string Number(float value) {
    std::ostringstream out;
    // The default six significant digits would round 11906.25 to one decimal; eight keep it, and
    // whole values still print without a point.
    out << std::setprecision(8) << value;
    return out.str();
}
}  // namespace

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The top five bits, then the low six: U+00E8 becomes 0xC3 0xA8.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "page " << placed.page << " y " << placed.y;
}

std::vector<Placed> Placements(const RecordingSurface& surface) {
    std::vector<Placed> placed;
    for (const auto& line : surface.Printed())
        placed.push_back({line.page, line.y});
    return placed;
}

std::vector<std::string> PrintedTexts(const RecordingSurface& surface) {
    std::vector<std::string> texts;
    for (const PrintedLine& line : surface.Printed())
        texts.push_back(Utf8(line.text));
    return texts;
}

RecordingSurface::RecordingSurface(float scaleWidth, float scaleHeight)
    : width_(scaleWidth), height_(scaleHeight) {}

std::string RecordingSurface::LogText() const {
    std::string text;
    for (const std::string& entry : log_)
        text += entry + "\n";
    return text;
}

// Clears only what was recorded; position, page, font, refusals and configured sizes stay, so a
// test can clear between two steps.
void RecordingSurface::ClearLog() {
    log_.clear();
    printed_.clear();
    pictures_.clear();
    textWidthCalls_ = 0;
    textHeightCalls_ = 0;
}

void RecordingSurface::Check(const std::string& member) const {
    // The match is on the exact text each member passes, so a name spelled otherwise refuses
    // nothing.
    if (refused_.count(member)) {
        throw HostError(ErrorCode::DeviceError, "the test surface refuses " + member);
    }
}

void RecordingSurface::SetCurrentX(float x) {
    Check("CurrentX");
    x_ = x;
    Record("x " + Number(x));
}

void RecordingSurface::SetCurrentY(float y) {
    Check("CurrentY");
    y_ = y;
    Record("y " + Number(y));
}

float RecordingSurface::TextWidth(std::u32string_view text) {
    Check("TextWidth");
    ++textWidthCalls_;
    float width = 0;
    // With 'a' set to 50 and the default at 100, "aab" measures 200; an empty text measures 0.
    for (char32_t c : text) {
        auto found = widths_.find(c);
        width += found != widths_.end() ? found->second : charWidth_;
    }
    return width;
}

float RecordingSurface::LineHeightNow() const {
    // Looked up by the font object's address, so another font with the same name and size gets the
    // plain line height.
    auto found = heightByFont_.find(font_.get());
    return found != heightByFont_.end() ? found->second : lineHeight_;
}

float RecordingSurface::TextHeight(std::u32string_view) {
    Check("TextHeight");
    ++textHeightCalls_;
    return LineHeightNow();
}

void RecordingSurface::Print(std::u32string_view text) {
    Check("Print");
    // Logged before the move, so the entry shows where the text was drawn. From 1134,1701 with a
    // height of 240 the position becomes 0,1941, with no x or y entry for that step.
    Record("print " + Number(x_) + "," + Number(y_) + " \"" + Utf8(text) + "\"");
    printed_.push_back({x_, y_, page_, std::u32string(text)});
    y_ += LineHeightNow();
    x_ = 0;
}

void RecordingSurface::PaintPicture(const Picture& picture, float x, float y) {
    Check("PaintPicture");
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    Record("picture " + Number(x) + "," + Number(y));
    pictures_.push_back({x, y, page_, w, h});
}

void RecordingSurface::SetFont(std::shared_ptr<StdFont> font) {
    Check("Font");
    font_ = std::move(font);
    // Reads font_ because the parameter has been moved from; a null font is accepted and logged as
    // "(none)".
    Record("font " + (font_ ? font_->Name() : std::string("(none)")));
}

void RecordingSurface::SetForeColor(int32_t colour) {
    Check("ForeColor");
    colour_ = colour;
    Record("forecolor " + std::to_string(colour));
}

FakePrinter::FakePrinter(std::string name, float scaleWidth, float scaleHeight)
    : RecordingSurface(scaleWidth, scaleHeight), name_(std::move(name)) {}

void FakePrinter::NewPage() {
    Check("NewPage");
    Record("newpage");
    ++page_;
    // Back to the top left without log entries, so any x or y entry after "newpage" comes from the
    // caller.
    MoveTo(0, 0);
}

void FakePrinter::EndDoc() {
    Check("EndDoc");
    Record("enddoc");
    ++jobsEnded_;
    // The next job counts its pages from 1 again; the position is left where it was.
    page_ = 1;
}

void FakePrinter::SetOrientation(int16_t orientation) {
    Check("Orientation");
    Record("orientation " + std::to_string(orientation));
    const bool wasLandscape = orientation_ == 2;
    const bool landscape = orientation == 2;
    // Swaps only on a change to or from 2: a sheet of 11906 by 16838 becomes 16838 by 11906, and
    // setting 2 again leaves it so. Any other code counts as upright.
    if (wasLandscape != landscape)
        std::swap(width_, height_);
    orientation_ = orientation;
}

void FakePrinter::SetCopies(int16_t copies) {
    Check("Copies");
    Record("copies " + std::to_string(copies));
    copies_ = copies;
}

}  // namespace impaginatore::testing
