#pragma once

#include <cstdint>
#include <string>

namespace impaginatore {

// The host's standard font object. It is shared, never copied: the engine, the surfaces and the
// caller hold the same object through std::shared_ptr, so a change made by one is seen by all at
// their next use. Revision() grows with every change, so a surface may cache what it derives
// from the font and notice when the caller edits it.
class StdFont {
  public:
    static constexpr int16_t kNormalWeight = 400;
    static constexpr int16_t kBoldWeight = 700;

    StdFont() = default;
    StdFont(std::string name, double sizeInPoints) : name_(std::move(name)), size_(sizeInPoints) {}

    const std::string& Name() const { return name_; }  // face name, UTF-8
    void SetName(std::string name) { name_ = std::move(name), ++revision_; }

    double Size() const { return size_; }  // in points
    void SetSize(double points) { size_ = points, ++revision_; }

    // Bold and Weight are two views of one value: setting Bold sets the weight to 700 or 400,
    // and a weight of 600 or more reads as bold.
    bool Bold() const { return weight_ >= 600; }
    void SetBold(bool bold) { SetWeight(bold ? kBoldWeight : kNormalWeight); }
    int16_t Weight() const { return weight_; }
    void SetWeight(int16_t weight) { weight_ = weight, ++revision_; }

    bool Italic() const { return italic_; }
    void SetItalic(bool italic) { italic_ = italic, ++revision_; }

    bool Underline() const { return underline_; }
    void SetUnderline(bool underline) { underline_ = underline, ++revision_; }

    bool Strikethrough() const { return strikethrough_; }
    void SetStrikethrough(bool strike) { strikethrough_ = strike, ++revision_; }

    int16_t Charset() const { return charset_; }  // 0 is ANSI
    void SetCharset(int16_t charset) { charset_ = charset, ++revision_; }

    uint64_t Revision() const { return revision_; }

  private:
    std::string name_;
    double size_ = 0.0;
    int16_t weight_ = kNormalWeight;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
    int16_t charset_ = 0;
    uint64_t revision_ = 0;
};

}  // namespace impaginatore
