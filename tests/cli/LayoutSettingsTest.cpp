// The layout driver changes the caller's engine settings for a while (margins in twips for a
// header or footer, the room beside a picture, no bottom margin for a page's piece, a going-on
// paragraph justified to its end); a job that fails part way through, by the printer's error or
// by an edge its margin refuses, leaves them as the caller set them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Layout.h"
#include "cli/core/PieceDecoding.h"
#include "engine/Impaginatore.h"
#include "tests/cli/NumberedWords.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::cli {
namespace {

using testing::FakeHost;
using testing::FakePrinter;
using testing::PrintedLine;

// A printer that raises its device error on the line `fails` picks, and prints every other.
class FailingPrinter : public FakePrinter {
  public:
    using FakePrinter::FakePrinter;
    std::function<bool(std::u32string_view)> fails;
    void Print(std::u32string_view text) override {
        if (fails && fails(text))
            throw HostError(ErrorCode::DeviceError, "the printer stopped");
        FakePrinter::Print(text);
    }
};

// The settings the driver changes, to compare the engine's before and after.
struct Settings {
    float left, right, top, down;
    int32_t unit, align, interlinea;
    bool doNotJustifyLast;
    bool operator==(const Settings&) const = default;
};

Settings Of(const Impaginatore& engine) {
    return {engine.LeftMargin, engine.RightMargin,          engine.TopMargin,
            engine.DownMargin, engine.ScalaMargini,         engine.Align,
            engine.Interlinea, engine.DoNotGiustifyLastLine};
}

std::string Describe(const Settings& s) {
    return "margins " + std::to_string(s.left) + "," + std::to_string(s.right) + "," +
           std::to_string(s.top) + "," + std::to_string(s.down) + " unit " +
           std::to_string(s.unit) + " align " + std::to_string(s.align) + " interlinea " +
           std::to_string(s.interlinea) + " last line " +
           (s.doNotJustifyLast ? "left" : "justified");
}

struct Outcome {
    std::string error;  // what the job raised; empty when it printed
    std::vector<PrintedLine> printed;
    Settings before{}, after{};
};

struct JobRow {
    const char* why;
    std::u32string header, footer;
    bool pictureBeside = false;
    // The line the printer fails on, chosen from the lines a run without failure printed;
    // none for a job that fails by itself.
    std::function<std::function<bool(std::u32string_view)>(const std::vector<PrintedLine>&)> failAt;
};

// Characters 100 twips wide and lines 240 high; margins of 1.5 cm at the sides and 2 cm at the
// top and bottom (room for four lines of header or footer), justified text with the last lines
// of paragraphs left unjustified, double spacing.
Outcome Drive(const JobRow& row, const std::function<bool(std::u32string_view)>& fails) {
    FakeHost host;
    auto printer = std::make_shared<FailingPrinter>("Failing Printer", testing::kPrinterWidth,
                                                    testing::kPrinterHeight);
    printer->SetCharWidth(100);
    printer->SetLineHeight(240);
    host.SetPrinter(printer);
    Impaginatore engine(host);
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = 1.5f;
    engine.TopMargin = engine.DownMargin = 2;
    engine.Align = 3;
    engine.DoNotGiustifyLastLine = true;
    engine.Interlinea = 2;

    Job job;
    job.files.push_back({"body.txt", EncodedInput(testing::NumberedWords(1000))});
    job.header = row.header;
    job.footer = row.footer;
    if (row.pictureBeside) {
        // Two inches across and one down.
        job.picture =
            Picture(std::make_shared<PixelImage>(PixelImage{1, 1, {0xFF000000}}), 5080, 2540);
        job.pictureBeside = true;
    }

    Outcome run;
    run.before = Of(engine);
    engine.DocumentStart();
    printer->fails = fails;
    LayoutDriver driver(engine, *printer);
    try {
        driver.Print(job);
    } catch (const Failure& failure) {
        run.error = failure.what();
    } catch (const HostError& error) {
        run.error = error.what();
    }
    run.after = Of(engine);
    printer->fails = nullptr;
    engine.DocumentEnd();
    run.printed = printer->Printed();
    return run;
}

// The line that starts with `first`, whatever spaces justification widened it with.
std::function<bool(std::u32string_view)> LineStartingWith(std::u32string first) {
    return [first](std::u32string_view text) {
        return text.starts_with(first) && text.size() > first.size() && text[first.size()] == U' ';
    };
}

std::u32string FirstWord(const PrintedLine& line) {
    return line.text.substr(0, line.text.find(U' '));
}

TEST(LayoutSettingsTest, AJobThatFailsPartWayLeavesTheEnginesSettingsAsTheyWere) {
    const std::vector<JobRow> rows = {
        {"the printer fails on the second page's header", U"HEAD %p", U"", false,
         [](const std::vector<PrintedLine>&) {
             return [](std::u32string_view text) { return text == U"HEAD 2"; };
         }},
        {"the printer fails on the first page's footer", U"", U"FOOT %p", false,
         [](const std::vector<PrintedLine>&) {
             return [](std::u32string_view text) { return text == U"FOOT 1"; };
         }},
        {"a header needs more lines than its margin holds", std::u32string(500, U'x'), U"", false,
         nullptr},
        // The first page's last line begins a paragraph that goes on: printed with no bottom
        // margin and justified to its end.
        {"the printer fails on the last line of the first page, between a header and a footer",
         U"HEAD %p", U"FOOT %p", false,
         [](const std::vector<PrintedLine>& lines) {
             const PrintedLine* last = nullptr;
             for (const PrintedLine& line : lines) {
                 if (line.page == 1 && line.text.starts_with(U"w"))
                     last = &line;
             }
             EXPECT_NE(nullptr, last) << "no body line on the first page";
             return LineStartingWith(last ? FirstWord(*last) : U"");
         }},
        {"the printer fails on the text beside the picture", U"", U"", true,
         [](const std::vector<PrintedLine>&) { return LineStartingWith(U"w1"); }},
    };
    for (const JobRow& row : rows) {
        SCOPED_TRACE(row.why);
        std::function<bool(std::u32string_view)> fails;
        if (row.failAt) {
            const Outcome whole = Drive(row, nullptr);
            ASSERT_EQ("", whole.error) << "the job prints without the printer's failure";
            fails = row.failAt(whole.printed);
        }
        const Outcome run = Drive(row, fails);
        EXPECT_NE("", run.error) << "the job did not fail";
        EXPECT_EQ(run.before, run.after) << Describe(run.after) << ", " << run.error;
    }
}

}  // namespace
}  // namespace impaginatore::cli
