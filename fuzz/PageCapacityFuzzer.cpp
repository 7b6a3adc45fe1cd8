// Fuzz target: page capacity. Each input becomes settings, a surface and a text (FuzzCase.h).
// Checks:
// - from start positions (at the top margin, or now and then below earlier output of an open
//   document) before, inside and after the text, GetNextPageForObject and
//   GetNextPage (on a printer of the same size) agree, raise only the documented host errors
//   (an overflow the margins or the room explain; an invalid argument for a start below 1) and
//   give the documented result: false and LastChar 0 past the end; false and LastChar at the
//   start when the room is lower than a line or narrower than a space; otherwise LastChar within
//   start..Len, false only when some character is wider than the line, and the whole rest when
//   Interlinea never uses up the budget;
// - counting the text one line at a time and cutting it where each count says the rest begins
//   gives back every character once, in order, and the pieces are the very lines that the
//   print path makes of the text.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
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

constexpr int32_t kUnwritten = 0x5A5A5A5A;  // LastChar before a call: shows whether it was set
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();

struct Measured {
    bool result = false;
    int32_t lastChar = kUnwritten;
    std::optional<ErrorCode> error;
    bool operator==(const Measured&) const = default;
};

template <typename Measure>
Measured Run(Measure measure) {
    Measured m;
    try {
        m.result = measure(m.lastChar);
    } catch (const HostError& error) {
        m.error = error.Code();
    }
    return m;
}

std::u32string Piece(std::u32string_view text, int64_t first, int64_t last) {
    if (last < first)
        return {};
    return std::u32string(
        text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

// The geometry the measurement used, read back from the engine after the call.
struct Room {
    float height = 0;  // PageBottom - CurrentY (the top margin: nothing printed yet)
    float lineWidth = 0;
    float boxWidth = 0;  // ScaleWidth - LeftOffset - RightOffset
};

// In 32-bit floats, left to right, as the engine computes them: with offsets of a billion twips
// the rounding decides whether a box is narrower than a space.
Room RoomOf(Impaginatore& engine, const LineCollector& surface) {
    Room room;
    room.height = EngineProbe::PageBottom(engine) - surface.CurrentY();
    room.lineWidth = EngineProbe::LineWidth(engine);
    room.boxWidth =
        surface.ScaleWidth() - EngineProbe::LeftOffset(engine) - EngineProbe::RightOffset(engine);
    return room;
}

void CheckRules(const FuzzCase& c, int32_t start, const Measured& m, const Room& room,
                LineCollector& ruler) {
    const auto length = static_cast<int32_t>(c.text.size());
    const std::string at = " from " + std::to_string(start) + ": ";
    if (m.error) {
        if (*m.error == ErrorCode::Overflow) {
            const double lineUnits =
                std::max(1.0, std::nearbyint(static_cast<double>(c.lineHeight)));
            const bool explained =
                MarginOverflows(c) ||
                !(std::fabs(std::nearbyint(static_cast<double>(room.height))) <= kInt32Max) ||
                std::nearbyint(static_cast<double>(c.lineHeight)) > kInt32Max ||
                (c.interlinea < 0 && std::nearbyint(static_cast<double>(room.height)) / lineUnits >
                                         kInt32Max - length - 2);
            if (!explained)
                Finding(c, "an overflow that neither margins nor room explain" + at);
            return;
        }
        if (*m.error == ErrorCode::InvalidArgument && start < 1)
            return;
        Finding(c, "host error " + std::to_string(static_cast<int>(*m.error)) + at);
    }
    if (length < start) {
        if (m.result || m.lastChar != 0)
            Finding(
                c, "past the end must give false and LastChar 0" + at + std::to_string(m.lastChar));
        return;
    }
    const bool cannotStart = room.height < c.lineHeight || room.boxWidth < ruler.TextWidth(U" ") ||
                             std::nearbyint(static_cast<double>(c.lineHeight)) == 0;
    if (cannotStart) {
        if (m.result || m.lastChar != start)
            Finding(c, "no room must give false and LastChar at the start" + at +
                           std::to_string(m.lastChar));
        return;
    }
    if (start < 1)
        Finding(c, "a start below 1 was counted" + at);
    if (m.lastChar < start || m.lastChar > length)
        Finding(c, "LastChar outside start..Len" + at + std::to_string(m.lastChar));
    if (!m.result) {
        bool overwide = false;
        for (std::size_t i = static_cast<std::size_t>(start - 1); i < c.text.size(); ++i)
            overwide = overwide || ruler.TextWidth(c.text.substr(i, 1)) > room.lineWidth;
        if (!overwide)
            Finding(c, "false with no character wider than the line" + at);
        return;
    }
    const double budget = std::trunc(std::nearbyint(static_cast<double>(room.height)) /
                                     std::nearbyint(static_cast<double>(c.lineHeight)));
    if (c.interlinea <= 0 && budget > 0 && m.lastChar != length)
        Finding(c, "Interlinea " + std::to_string(c.interlinea) +
                       " must count to the end of the text" + at + std::to_string(m.lastChar));
}

// One line counted with room for exactly one line.
struct CountedLine {
    std::u32string text;
    int32_t restBegins = 0;
    bool brokeAtFinalSpace = false;  // a consumed space was the text's last character
};

// Counts the text one line at a time on an object `lineWidth` wide with no margins, and cuts it
// where the rest begins: after a CR LF or a break space LastChar + 1; after a split inside a
// word LastChar. A false count there means the line's first character alone is wider than the
// line; the print path puts that character on a line of its own, so the walk does the same.
void CheckWalk(const FuzzCase& c, float lineWidth) {
    const double lineUnits = std::nearbyint(static_cast<double>(c.lineHeight));
    if (!(lineUnits >= 2 && c.lineHeight <= 1e6f) || !std::isfinite(lineWidth) || lineWidth > 1e7f)
        return;  // no room that holds exactly one line, or no whole-twip arithmetic left
    const auto roomHeight =
        static_cast<float>(lineUnits >= c.lineHeight ? lineUnits : lineUnits + 1);
    testing::FakeHost host;
    Impaginatore engine(host);
    auto oneLine = std::make_shared<LineCollector>(lineWidth, roomHeight);
    Apply(c, *oneLine);
    oneLine->SetScaleSize(lineWidth, roomHeight);
    if (lineWidth < oneLine->TextWidth(U" "))
        return;

    const std::u32string& text = c.text;
    const auto length = static_cast<int32_t>(text.size());
    const auto charAt = [&](int32_t p) { return text[static_cast<size_t>(p - 1)]; };
    std::vector<CountedLine> lines;
    std::u32string joined;
    for (int32_t start = 1; start <= length;) {
        int32_t last = kUnwritten;
        bool counted = false;
        try {
            counted = engine.GetNextPageForObject(text, start, last, oneLine);
        } catch (const HostError& error) {
            UnexpectedError(c, "GetNextPageForObject for one line", error);
        }
        CountedLine line;
        const auto restWidth = [&] { return oneLine->TextWidth(Piece(text, start, length)); };
        if (!counted) {
            if (last != start || !(oneLine->TextWidth(Piece(text, start, start)) > lineWidth))
                Finding(c, "one-line count false at " + std::to_string(start) +
                               " without an overwide first character");
            line.text = Piece(text, start, start);
            line.restBegins = start + 1;
            if (start + 2 <= length && charAt(start + 1) == U'\r' && charAt(start + 2) == U'\n') {
                line.restBegins = start + 3;  // the character was the paragraph's last
            } else if (start + 1 <= length && charAt(start + 1) == U' ') {
                line.restBegins = start + 2;  // the break after it takes the space
                line.brokeAtFinalSpace = start + 1 == length;
            }
        } else if (last < start || last > length) {
            Finding(c, "one-line LastChar " + std::to_string(last) + " outside " +
                           std::to_string(start) + "..Len");
        } else if (last >= 2 && charAt(last) == U'\n' && charAt(last - 1) == U'\r') {
            line.text = Piece(text, start, last - 2);  // the paragraph's rest, then its CR LF
            line.restBegins = last + 1;
        } else if (last == length && restWidth() < lineWidth) {
            line.text = Piece(text, start, length);  // the text's last paragraph fitted
            line.restBegins = length + 1;
        } else if (charAt(last) == U' ' && last > start) {
            // A space at the line's start is no break: the count splits from there.
            line.text = Piece(text, start, last - 1);  // the break space is used up
            line.restBegins = last + 1;
            line.brokeAtFinalSpace = last == length;
        } else if (last == length && restWidth() <= lineWidth) {
            line.text = Piece(text, start, length);  // exactly as wide, nothing to break at
            line.restBegins = length + 1;
        } else {
            line.text = Piece(text, start, last - 1);  // split inside a word
            line.restBegins = last;
        }
        if (line.restBegins <= start)
            Finding(c, "the one-line count made no progress at " + std::to_string(start));
        joined += Piece(text, start, line.restBegins - 1);
        start = line.restBegins;
        lines.push_back(std::move(line));
    }
    if (joined != text)
        Finding(c, "the counted pieces do not give back the text: " + Visible(joined));

    // The print path makes the same lines, except the empty line it puts out after a break at
    // a space that ends the text, which the count does not charge.
    std::vector<std::u32string> expected;
    for (const CountedLine& line : lines)
        expected.push_back(line.text);
    if (!lines.empty() && lines.back().brokeAtFinalSpace)
        expected.emplace_back();
    if (text.empty())
        expected.emplace_back();  // an empty text prints one blank line; nothing to count
    auto tall = std::make_shared<LineCollector>(lineWidth, 1e9f);
    Apply(c, *tall);
    tall->SetScaleSize(lineWidth, 1e9f);
    try {
        engine.PrintTextToObject(text, tall);
    } catch (const HostError& error) {
        UnexpectedError(c, "PrintTextToObject of the walked text", error);
    }
    if (tall->Lines() != expected) {
        std::string out = "the count's lines differ from the printed lines; counted:";
        for (const auto& line : expected)
            out += " [" + testing::Utf8(line) + "]";
        out += " printed:";
        for (const auto& line : tall->Lines())
            out += " [" + testing::Utf8(line) + "]";
        Finding(c, out);
    }
}

void CheckCapacity(const FuzzCase& c) {
    testing::FakeHost host;
    Impaginatore engine(host);
    Apply(c, engine);
    auto object = std::make_shared<LineCollector>(0, 0);
    Apply(c, *object);
    auto printer = std::make_shared<LinePrinter>(0, 0);
    Apply(c, *printer);
    host.SetPrinter(printer);

    // Now and then the count goes on below earlier output: a document on the object with the
    // text's start printed twice, the second time below the first, as a caller fills a page.
    if ((c.seed & 0x20) != 0) {
        const std::u32string_view start =
            std::u32string_view(c.text).substr(0, static_cast<std::size_t>(c.seed & 15) * 4);
        try {
            engine.DocumentStartToObject(object);
            engine.DocumentPrintText(start, false);
            engine.DocumentPrintText(start, true);
        } catch (const HostError& error) {
            if (error.Code() != ErrorCode::Overflow)
                UnexpectedError(c, "DocumentPrintText", error);
            return;  // the margins, or justifying on a box they made huge
        }
    }
    const std::size_t printedBefore = object->Lines().size();

    const auto length = static_cast<int32_t>(c.text.size());
    std::minstd_rand random(c.seed + 1u);
    std::vector<int32_t> starts = {1, length, length + 1, c.seed % 4 == 0 ? 0 : -1};
    for (int k = 0; k < 4 && length > 0; ++k)
        starts.push_back(1 + static_cast<int32_t>(random() % static_cast<unsigned>(length)));

    std::optional<float> lineWidth;
    for (const int32_t start : starts) {
        const Measured onObject = Run([&](int32_t& last) {
            return engine.GetNextPageForObject(c.text, start, last, object);
        });
        const Room room = RoomOf(engine, *object);
        const Measured onPrinter =
            Run([&](int32_t& last) { return engine.GetNextPage(c.text, start, last); });
        if (!(onObject == onPrinter))
            Finding(c,
                    "GetNextPage and GetNextPageForObject disagree from " + std::to_string(start));
        CheckRules(c, start, onObject, room, *object);
        if (!printer->Lines().empty() || object->Lines().size() != printedBefore)
            Finding(c, "a measurement printed");
        if (!onObject.error)
            lineWidth = room.lineWidth;
    }
    if (lineWidth)
        CheckWalk(c, *lineWidth);
}

}  // namespace
}  // namespace impaginatore::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace impaginatore::fuzzing;
    CheckCapacity(Decode(data, size));
    return 0;
}
