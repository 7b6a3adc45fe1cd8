// The tool's stand-ins for the printer (the page counter, the preview) must measure exactly as
// the printer does, the measuring hint included: without it a long paragraph costs the square of
// its length on the stand-in while the printer itself stays linear.

#include <gtest/gtest.h>

#include "cli/core/CountingSurface.h"
#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::cli {
namespace {

// A fake printer that records the hints it is given.
class HintedPrinter : public testing::FakePrinter {
  public:
    using FakePrinter::FakePrinter;
    void BeginMeasuring(std::u32string_view text) override { hinted.emplace_back(text); }
    void EndMeasuring() noexcept override { ++ended; }
    std::vector<std::u32string> hinted;
    int ended = 0;
};

TEST(CountingSurface, MeasuresWithThePrinterHintIncludedAndDrawsNothingOnIt) {
    testing::FakeHost host;
    auto printer = std::make_shared<HintedPrinter>("Hinted", 1000, 1000);
    printer->SetCharWidth(100);
    auto counter = std::make_shared<CountingSurface>(printer);
    Impaginatore engine(host);

    ASSERT_TRUE(engine.DocumentStartToObject(counter));
    ASSERT_TRUE(engine.DocumentPrintText(U"uno due tre quattro\r\ncinque"));
    ASSERT_TRUE(engine.DocumentEnd());

    EXPECT_EQ((std::vector<std::u32string>{U"uno due tre quattro", U"cinque"}), printer->hinted);
    EXPECT_EQ(2, printer->ended);
    EXPECT_TRUE(printer->Printed().empty()) << printer->LogText();
    // "uno due" / "tre" / "quattro" / "cinque": four lines of the printer's height.
    EXPECT_EQ(4 * 240, counter->CurrentY());
    EXPECT_EQ(1, counter->Pages());
}

}  // namespace
}  // namespace impaginatore::cli
