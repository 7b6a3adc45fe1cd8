// The measuring hint: the engine announces each paragraph before measuring views into it. A
// surface that answers those widths from running sums must give the same lines and the same
// page counts as one that offers only the contract's members and measures every view afresh.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore {
namespace {

using testing::LineCollector;

// Whole-number widths per character, so that a difference of running sums is exactly the sum
// over the view, whatever the order of addition.
float WidthOf(char32_t c) {
    return c == U' '   ? 60.0F
           : c == U'i' ? 40.0F
           : c == U'm' ? 170.0F
           : c == U'W' ? 2500.0F
                       : 100.0F;
}

// Answers the widths of views into the announced text from running sums; everything else is a
// contract-only collector's. Records how the engine used the hint.
class SummingSurface : public Surface {
  public:
    explicit SummingSurface(LineCollector& plain) : plain_(plain) {}

    void BeginMeasuring(std::u32string_view text) override {
        EXPECT_FALSE(hinting_) << "hints do not nest";
        hinting_ = true;
        hinted_ = text;
        sums_.assign(1, 0);
        for (char32_t c : text)
            sums_.push_back(sums_.back() + static_cast<int64_t>(WidthOf(c)));
        ++hints_;
    }
    void EndMeasuring() noexcept override { hinting_ = false; }

    float TextWidth(std::u32string_view text) override {
        if (hinting_ && !text.empty() && text.data() >= hinted_.data() &&
            text.data() + text.size() <= hinted_.data() + hinted_.size()) {
            const auto first = static_cast<size_t>(text.data() - hinted_.data());
            ++summed_;
            return static_cast<float>(sums_[first + text.size()] - sums_[first]);
        }
        return plain_.TextWidth(text);
    }

    void RefusePrint() { refusePrint_ = true; }
    int Hints() const { return hints_; }
    int Summed() const { return summed_; }
    bool Hinting() const { return hinting_; }

    float CurrentX() const override { return plain_.CurrentX(); }
    void SetCurrentX(float x) override { plain_.SetCurrentX(x); }
    float CurrentY() const override { return plain_.CurrentY(); }
    void SetCurrentY(float y) override { plain_.SetCurrentY(y); }
    float ScaleWidth() const override { return plain_.ScaleWidth(); }
    float ScaleHeight() const override { return plain_.ScaleHeight(); }
    int ScaleMode() const override { return plain_.ScaleMode(); }
    float TextHeight(std::u32string_view text) override { return plain_.TextHeight(text); }
    void Print(std::u32string_view text) override {
        if (refusePrint_)
            throw HostError(ErrorCode::DeviceError, "the device refuses the line");
        plain_.Print(text);
    }
    void PaintPicture(const Picture& p, float x, float y) override { plain_.PaintPicture(p, x, y); }
    std::shared_ptr<StdFont> Font() const override { return plain_.Font(); }
    void SetFont(std::shared_ptr<StdFont> font) override { plain_.SetFont(std::move(font)); }
    int32_t ForeColor() const override { return plain_.ForeColor(); }
    void SetForeColor(int32_t colour) override { plain_.SetForeColor(colour); }

  protected:
    double PixelsPerInch() const override { return 1440; }

    bool hinting_ = false;
    std::u32string_view hinted_;
    std::vector<int64_t> sums_;

  private:
    LineCollector& plain_;
    int hints_ = 0;
    int summed_ = 0;
    bool refusePrint_ = false;
};

// Also answers each line's search for its break space from the same sums, for views into the
// announced text.
class AnsweringSurface final : public SummingSurface {
  public:
    using SummingSurface::SummingSurface;

    std::optional<std::size_t> LastSpaceThatFits(std::u32string_view text, float width) override {
        if (!hinting_ || text.empty() || text.data() < hinted_.data() ||
            text.data() + text.size() > hinted_.data() + hinted_.size()) {
            return std::nullopt;
        }
        ++answers_;
        const auto first = static_cast<size_t>(text.data() - hinted_.data());
        size_t fitting = std::u32string_view::npos;
        for (size_t at = text.find(U' '); at != std::u32string_view::npos;
             at = text.find(U' ', at + 1)) {
            if (static_cast<float>(sums_[first + at] - sums_[first]) > width)
                break;
            fitting = at;
        }
        return fitting;
    }

    int Answers() const { return answers_; }

  private:
    int answers_ = 0;
};

std::shared_ptr<LineCollector> Collector() {
    auto surface = std::make_shared<LineCollector>(1200, 4000);
    for (char32_t c : std::u32string(U" imW"))
        surface->SetCharWidth(c, WidthOf(c));
    return surface;
}

// Words short and over-long, runs of spaces, CR LF, lone CR and LF, characters wider than a line.
std::u32string GenerateText(std::mt19937& random) {
    static const std::u32string kPieces[] = {
        U"casa", U"mi", U"immenso", U"aaaaaaaaaaaaaaaaa", U" ", U"  ", U"\r\n", U"\r", U"\n", U"W"};
    std::u32string text;
    const unsigned pieces = random() % 60;
    for (unsigned i = 0; i < pieces; ++i)
        text += kPieces[random() % std::size(kPieces)];
    return text;
}

struct Outcome {
    std::vector<std::u32string> lines;
    std::vector<std::pair<bool, int32_t>> counts;  // GetNextPageForObject from several starts
};

Outcome PrintAndCount(Impaginatore& engine, const std::shared_ptr<Surface>& surface,
                      LineCollector& plain, std::u32string_view text) {
    Outcome outcome;
    plain.Clear();
    EXPECT_TRUE(engine.PrintTextToObject(text, surface));
    outcome.lines = plain.Lines();
    for (int32_t start : {1, 2, 7, 30}) {
        int32_t lastChar = -5;
        const bool counted = engine.GetNextPageForObject(text, start, lastChar, surface);
        outcome.counts.emplace_back(counted, lastChar);
    }
    return outcome;
}

TEST(MeasuringHint, SummedWidthsGiveTheSameLinesAndCountsAsAContractOnlySurface) {
    testing::FakeHost host;
    Impaginatore engine(host);
    engine.RightMargin = 100;  // lines of 1100 units
    engine.DownMargin = 3200;  // room for a few lines, so counts end inside the text
    const auto plain = Collector();
    const auto hintedPlain = Collector();
    const auto summing = std::make_shared<SummingSurface>(*hintedPlain);
    std::mt19937 random(31);

    for (int round = 0; round < 3000; ++round) {
        const std::u32string text = GenerateText(random);
        engine.Align = round % 5;  // left, right, centred, justified, and no placement
        engine.DoNotGiustifyLastLine = round % 2 == 0;
        engine.Interlinea = 1 + round % 2;
        const Outcome expected = PrintAndCount(engine, plain, *plain, text);
        const Outcome hinted = PrintAndCount(engine, summing, *hintedPlain, text);
        ASSERT_EQ(expected.lines, hinted.lines) << "round " << round;
        ASSERT_EQ(expected.counts, hinted.counts) << "round " << round;
        ASSERT_FALSE(summing->Hinting()) << "every hint is withdrawn";
    }
    // The sums really answered: paragraphs were announced and views measured from them.
    EXPECT_GT(summing->Hints(), 10000);
    EXPECT_GT(summing->Summed(), 100000);
}

// A surface that answers each line's break space in one call, for the views it can, breaks
// the same lines and counts the same pages as one that is asked the width of every prefix.
TEST(MeasuringHint, AnsweredBreakSpacesGiveTheSameLinesAndCountsAsMeasuredPrefixes) {
    testing::FakeHost host;
    Impaginatore engine(host);
    engine.RightMargin = 100;  // lines of 1100 units
    engine.DownMargin = 3200;
    const auto plain = Collector();
    const auto answeredPlain = Collector();
    const auto answering = std::make_shared<AnsweringSurface>(*answeredPlain);
    std::mt19937 random(32);

    for (int round = 0; round < 3000; ++round) {
        const std::u32string text = GenerateText(random);
        engine.Align = round % 5;
        engine.DoNotGiustifyLastLine = round % 2 == 1;
        engine.Interlinea = 1 + round % 3;
        const Outcome expected = PrintAndCount(engine, plain, *plain, text);
        const Outcome answered = PrintAndCount(engine, answering, *answeredPlain, text);
        ASSERT_EQ(expected.lines, answered.lines) << "round " << round;
        ASSERT_EQ(expected.counts, answered.counts) << "round " << round;
    }
    // The breaker took the answers, for printing and for counting alike.
    EXPECT_GT(answering->Answers(), 10000);
}

// A surface call that raises inside a paragraph still withdraws the hint, and the error
// reaches the caller unchanged.
TEST(MeasuringHint, IsWithdrawnWhenTheSurfaceRaises) {
    testing::FakeHost host;
    Impaginatore engine(host);
    const auto plain = Collector();
    const auto summing = std::make_shared<SummingSurface>(*plain);
    summing->RefusePrint();
    EXPECT_THROW(engine.PrintTextToObject(U"uno due tre", summing), HostError);
    EXPECT_EQ(1, summing->Hints());
    EXPECT_FALSE(summing->Hinting());
}

}  // namespace
}  // namespace impaginatore
