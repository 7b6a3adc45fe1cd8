// Fuzz target: text printing. Each input becomes settings, a surface and a text (FuzzCase.h),
// printed once on an on-screen object and once on the printer. Checks:
// - the only host errors are an overflow that the margins cause (in their conversion to twips,
//   or in justifying a line on a box they made so wide that it would take more than 65,536
//   added spaces); anything else, and any sanitizer report, is a finding;
// - nothing is printed exactly when the text box cannot hold one space across or one line down;
// - unless justified, the printed lines with the consumed break spaces and the CR LFs give back
//   the text exactly, and no line but a single character is wider than LineWidth;
// - justified lines are the left-aligned lines with spaces added after their own spaces only,
//   each paragraph's last line left as it is when DoNotGiustifyLastLine is set;
// - the printer prints the same lines as the object, each where the page-break rule puts it,
//   with no page left empty;
// - now and then the surface fails at a chosen Print: its device error ends the call there.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "fuzz/FuzzCase.h"
#include "fuzz/FuzzChecks.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore::fuzzing {
namespace {

using testing::LineCollector;
using testing::LinePrinter;

struct Printed {
    bool raised = false;  // an allowed overflow ended the call
    std::vector<std::u32string> lines;
    float lineWidth = 0;
    double boxWidth = 0;       // ScaleWidth - LeftOffset - RightOffset
    bool boxTooSmall = false;  // narrower than a space or lower than a line, in 32-bit floats
};

// Whether an overflow raised by the print call is one the margins explain.
bool OverflowAllowed(const FuzzCase& c, const Printed& printed) {
    if (MarginOverflows(c))
        return true;
    // Justification divides the free width, at most the box's width, by a space at least 1
    // wide, and refuses to add more than 65,536 spaces to a line.
    return c.align == 3 && !(std::fabs(printed.boxWidth) < 65536.0);
}

template <typename Print>
Printed PrintCase(const FuzzCase& c, Impaginatore& engine, LineCollector& surface, const char* call,
                  Print print) {
    Printed printed;
    try {
        if (!print())
            Finding(c, std::string(call) + " returned false with no document open");
    } catch (const HostError& error) {
        printed.raised = true;
        if (error.Code() != ErrorCode::Overflow)
            UnexpectedError(c, call, error);
    }
    printed.lines = surface.Lines();
    printed.lineWidth = EngineProbe::LineWidth(engine);
    printed.boxWidth = static_cast<double>(surface.ScaleWidth()) - EngineProbe::LeftOffset(engine) -
                       EngineProbe::RightOffset(engine);
    printed.boxTooSmall =
        surface.ScaleWidth() - EngineProbe::LeftOffset(engine) - EngineProbe::RightOffset(engine) <
            surface.TextWidth(U" ") ||
        surface.ScaleHeight() - EngineProbe::TopOffset(engine) - EngineProbe::BottomOffset(engine) <
            surface.TextHeight(U"A");
    if (printed.raised && !OverflowAllowed(c, printed))
        Finding(c, std::string(call) + " raised an overflow the margins do not explain");
    return printed;
}

// Whether `justified` is `line` with spaces added after some of its spaces. Inside a run of
// spaces any split is the same text, so the added spaces are matched after the run's last one.
bool OnlySpacesAdded(const std::u32string& line, const std::u32string& justified) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (j >= justified.size() || justified[j] != line[i])
            return false;
        ++j;
        const bool endsARun = line[i] == U' ' && (i + 1 == line.size() || line[i + 1] != U' ');
        while (endsARun && j < justified.size() && justified[j] == U' ')
            ++j;
    }
    return j == justified.size();
}

// Where the printer put each line: the first at the top margin of page 1, each next one where
// the previous one's advance and the line spacing leave CurrentY, unless its bottom would then
// lie strictly below PageBottom: then at the top margin of the next page.
void CheckPages(const FuzzCase& c, Impaginatore& engine, const LinePrinter& printer) {
    const std::vector<int>& pages = printer.LinePages();
    const std::vector<float>& tops = printer.Tops();
    const float topOffset = EngineProbe::TopOffset(engine);
    const float pageBottom = EngineProbe::PageBottom(engine);
    const float height = c.lineHeight;
    int page = 1;
    float y = topOffset;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (y + height > pageBottom) {
            ++page;
            y = topOffset;
        }
        if (pages[i] != page || !(tops[i] == y))
            Finding(c, "line " + std::to_string(i) + " went to page " + std::to_string(pages[i]) +
                           " at " + std::to_string(tops[i]) + ", not page " + std::to_string(page) +
                           " at " + std::to_string(y));
        const float below = tops[i] + height;  // the Print's own advance
        y = static_cast<float>(static_cast<double>(below) +
                               static_cast<double>(height) * (c.interlinea - 1.0));
    }
    if (page != printer.Pages())
        Finding(c, "the printer has " + std::to_string(printer.Pages()) + " pages for " +
                       std::to_string(page) + " pages of lines");
}

// A fresh engine for each print call: a call that raises leaves its document open, and the
// next one-call operation on the same engine would return false.
struct Session {
    explicit Session(const FuzzCase& c) { Apply(c, engine); }
    testing::FakeHost host;
    Impaginatore engine{host};
};

void CheckText(const FuzzCase& c) {
    Session first(c);
    Impaginatore& engine = first.engine;

    // On an object, left aligned: the lines give back the text.
    auto object = std::make_shared<LineCollector>(0, 0);
    Apply(c, *object);
    engine.Align = 0;
    const Printed left = PrintCase(c, engine, *object, "PrintTextToObject",
                                   [&] { return engine.PrintTextToObject(c.text, object); });
    if (left.raised)
        return;  // the margins overflowed before anything was printed
    if (left.lines.empty() != left.boxTooSmall)
        Finding(c, left.boxTooSmall ? "lines printed in a text box too small for them"
                                    : "nothing printed in a text box that has room");
    std::vector<LineEnd> ends;
    if (!left.lines.empty()) {
        const std::string broken =
            GivesBackTheText(c.text, left.lines, *object, left.lineWidth, ends);
        if (!broken.empty())
            Finding(c, "left-aligned lines: " + broken);
    }

    // The case's own alignment on a fresh object: the same lines, widened only by justification.
    Session second(c);
    auto aligned = std::make_shared<LineCollector>(0, 0);
    Apply(c, *aligned);
    const Printed own = PrintCase(c, second.engine, *aligned, "PrintTextToObject",
                                  [&] { return second.engine.PrintTextToObject(c.text, aligned); });
    if (!own.raised) {
        if (own.lines.size() != left.lines.size())
            Finding(c, "the alignment changed the number of lines");
        for (std::size_t i = 0; i < own.lines.size(); ++i) {
            const bool keep = c.align != 3 ||
                              (ends[i] == LineEnd::Paragraph && c.doNotJustifyLastLine) ||
                              std::count(left.lines[i].begin(), left.lines[i].end(), U' ') == 0;
            if (keep ? own.lines[i] != left.lines[i]
                     : !OnlySpacesAdded(left.lines[i], own.lines[i]))
                Finding(c, "line " + std::to_string(i) + " " + Visible(own.lines[i]) +
                               " is not the left-aligned line " + Visible(left.lines[i]) +
                               (keep ? " as it is" : " with spaces added"));
        }
    }

    // On the printer: the same lines as on the object, on pages that never go back.
    Session third(c);
    auto printer = std::make_shared<LinePrinter>(0, 0);
    Apply(c, *printer);
    third.host.SetPrinter(printer);
    const Printed paged = PrintCase(c, third.engine, *printer, "PrintText",
                                    [&] { return third.engine.PrintText(c.text); });
    if (paged.raised != own.raised)
        Finding(c, "the printer and the object disagree on raising an overflow");
    if (paged.raised)
        return;
    if (paged.lines != own.lines)
        Finding(c, "the printer printed other lines than the object");
    if (printer->JobsEnded() != 1)
        Finding(c, "PrintText did not end exactly one job");
    CheckPages(c, third.engine, *printer);

    // A surface that fails part-way: its device error reaches the caller unchanged, after the
    // lines before the failing one.
    if (c.seed >> 4 == 15) {
        const int failingPrint = (c.seed & 15) + 1;
        Session fourth(c);
        auto failing = std::make_shared<LineCollector>(0, 0);
        Apply(c, *failing);
        failing->FailPrintFrom(failingPrint);
        bool raised = false;
        try {
            fourth.engine.PrintTextToObject(c.text, failing);
        } catch (const HostError& error) {
            if (error.Code() != ErrorCode::DeviceError)
                UnexpectedError(c, "PrintTextToObject on a failing surface", error);
            raised = true;
        }
        const auto before = std::min(own.lines.size(), static_cast<std::size_t>(failingPrint - 1));
        if (raised != (own.lines.size() >= static_cast<std::size_t>(failingPrint)) ||
            failing->Lines() !=
                std::vector<std::u32string>(own.lines.begin(), own.lines.begin() + before))
            Finding(c, "a surface failing at print " + std::to_string(failingPrint) +
                           " did not stop the call there with its error");
    }
}

}  // namespace
}  // namespace impaginatore::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace impaginatore::fuzzing;
    CheckText(Decode(data, size));
    return 0;
}
