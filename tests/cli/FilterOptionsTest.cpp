// The CUPS filter's options, mapped to the tool's: each job option reaches the setting the tool
// parses from it, paper names become sheets, and a bad value of an option the filter reads is
// refused with the option's name. The results are read back through the tool's own parser, as
// the filter runs it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/core/Options.h"
#include "cli/filter/FilterOptions.h"
#include "cli/filter/Paper.h"

namespace impaginatore::cli::filter {
namespace {

using JobOptions = std::map<std::string, std::string>;
// The default face handed to the mapping. A job without impagina-font must get exactly this name
// back from the parse, space included.
constexpr const char* kFont = "Some Serif";

// Both halves of one mapping, since neither is enough alone: the tests read the paper from the
// settings, and margins, alignment, font and orientation from the parsed options.
struct Mapped {
    FilterSettings settings;
    Options options;  // the tool's parse of the settings' arguments
};

// Takes a job through MapFilterOptions and then ParseOptions. A refusal at either step fails the
// test but still returns, with the parsed options left at their defaults, so use this only for
// jobs that should be accepted.
Mapped Map(const JobOptions& job, const PpdPapers& ppd = {}) {
    const auto result = MapFilterOptions(job, ppd, kFont);
    // ADD_FAILURE rather than an ASSERT macro: those return nothing, so they do not compile in a
    // function that returns a value.
    if (const auto* error = std::get_if<OptionError>(&result)) {
        ADD_FAILURE() << "unexpected refusal: " << error->message;
        return {};
    }
    Mapped mapped{std::get<FilterSettings>(result), {}};
    const auto parsed = ParseOptions(mapped.settings.arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        ADD_FAILURE() << "the tool refuses the mapped arguments: " << error->message;
    else
        mapped.options = std::get<Options>(parsed);
    return mapped;
}

// Converted lengths are not exact: 2 cm is 2 / 2.54 * 72 = 56.6929 points, where the tests write
// 56.693. The tolerance is still tight enough to tell a PPD's 595 from the 595.28 of a 210 mm
// width.
bool Near(double expected, double actual) {
    return std::fabs(expected - actual) < 0.01;
}

TEST(FilterOptionsTest, NoOptionsGiveTwoCentimetreMarginsJustifiedElevenPointDefaultFace) {
    const Mapped mapped = Map({});
    const Options& o = mapped.options;
    // Checked first because the margins below are compared as points and would mean other lengths
    // in another unit.
    EXPECT_EQ(2, o.unit);  // points
    for (const auto* margin : {&o.left, &o.right, &o.top, &o.bottom}) {
        ASSERT_TRUE(margin->has_value());
        EXPECT_TRUE(Near(56.693, **margin)) << **margin;
    }
    // A missing value becomes -1, which matches no alignment, so the check fails instead of
    // reading an empty optional.
    EXPECT_EQ(3, o.align.value_or(-1));
    EXPECT_EQ(kFont, o.font.value_or(""));
    EXPECT_TRUE(Near(11, o.size.value_or(0)));
    EXPECT_FALSE(o.spacing.has_value());
    EXPECT_FALSE(o.landscape);
    EXPECT_FALSE(mapped.settings.paper.has_value()) << "no PPD, no media: the system's paper";
}

TEST(FilterOptionsTest, EachOptionReachesTheToolsSetting) {
    struct Row {
        const char* why;
        JobOptions job;
        std::function<bool(const Options&)> holds;
    };
    // Alignment is a number in the parsed options: 0 left, 1 right, 2 centre, 3 justified. Rows
    // whose options should change nothing check that the defaults are still there, such as
    // alignment 3. The first row also checks that setting one margin leaves another at 2 cm.
    const std::vector<Row> rows = {
        {"page-left in points",
         {{"page-left", "72"}},
         [](const Options& o) { return *o.left == 72 && Near(56.693, *o.right); }},
        {"all four sides, fractions too",
         {{"page-left", "10.5"}, {"page-right", "0"}, {"page-top", "100"}, {"page-bottom", "7"}},
         [](const Options& o) {
             // Exact comparison works here because 10.5 and the whole numbers have exact binary
             // forms.
             return *o.left == 10.5f && *o.right == 0 && *o.top == 100 && *o.bottom == 7;
         }},
        {"left", {{"impagina-align", "left"}}, [](const Options& o) { return *o.align == 0; }},
        {"right", {{"impagina-align", "right"}}, [](const Options& o) { return *o.align == 1; }},
        {"centre", {{"impagina-align", "center"}}, [](const Options& o) { return *o.align == 2; }},
        {"justify",
         {{"impagina-align", "justify"}},
         [](const Options& o) { return *o.align == 3; }},
        {"a font by name",
         {{"impagina-font", "DejaVu Sans Mono"}},
         [](const Options& o) { return *o.font == "DejaVu Sans Mono"; }},
        {"a size in points",
         {{"impagina-size", "9.5"}},
         [](const Options& o) { return *o.size == 9.5; }},
        {"double spacing",
         {{"impagina-spacing", "2"}},
         [](const Options& o) { return *o.spacing == 2; }},
        {"triple spacing",
         {{"impagina-spacing", "3"}},
         [](const Options& o) { return *o.spacing == 3; }},
        {"landscape",
         {{"orientation-requested", "4"}},
         [](const Options& o) { return o.landscape; }},
        {"reverse landscape is landscape",
         {{"orientation-requested", "5"}},
         [](const Options& o) { return o.landscape; }},
        {"portrait",
         {{"orientation-requested", "3"}},
         [](const Options& o) { return !o.landscape; }},
        {"reverse portrait is portrait",
         {{"orientation-requested", "6"}},
         [](const Options& o) { return !o.landscape; }},
        {"lp -o landscape", {{"landscape", ""}}, [](const Options& o) { return o.landscape; }},
        {"orientation-requested overrides landscape",
         {{"landscape", ""}, {"orientation-requested", "3"}},
         [](const Options& o) { return !o.landscape; }},
        {"reflow false adds nothing",
         {{"impagina-reflow", "false"}},
         [](const Options& o) { return *o.align == 3; }},
        {"options CUPS passes that the filter does not read are left alone",
         {{"sides", "two-sided-long-edge"},
          {"job-uuid", "urn:uuid:1"},
          {"impagina-colour", "red"},
          {"number-up", "2"}},
         [](const Options& o) { return *o.align == 3 && !o.landscape; }},
    };
    for (const Row& row : rows) {
        // Set before Map is called, so that a refusal reported inside it also names the row.
        SCOPED_TRACE(row.why);
        const Mapped mapped = Map(row.job);
        EXPECT_TRUE(row.holds(mapped.options));
    }
}

TEST(FilterOptionsTest, BadValuesAreRefusedNamingTheOption) {
    struct Row {
        JobOptions job;
        std::string named;  // what the message starts with
    };
    // An empty value is refused like a malformed one, and the message then has nothing between the
    // equals sign and the colon. Sizes 0 and 1001 lie outside the accepted range, and a custom
    // sheet may not have a zero side. The PPD passed below is empty, so Enormous can't match one
    // of its keys.
    const std::vector<Row> rows = {
        {{{"page-left", "-5"}}, "page-left=-5: "},
        {{{"page-top", "2cm"}}, "page-top=2cm: "},
        {{{"page-bottom", ""}}, "page-bottom=: "},
        {{{"impagina-align", "middle"}}, "impagina-align=middle: "},
        {{{"impagina-font", ""}}, "impagina-font=: "},
        {{{"impagina-size", "0"}}, "impagina-size=0: "},
        {{{"impagina-size", "1001"}}, "impagina-size=1001: "},
        {{{"impagina-size", "12pt"}}, "impagina-size=12pt: "},
        {{{"impagina-spacing", "4"}}, "impagina-spacing=4: "},
        {{{"impagina-spacing", "1.5"}}, "impagina-spacing=1.5: "},
        {{{"impagina-reflow", "maybe"}}, "impagina-reflow=maybe: "},
        {{{"orientation-requested", "7"}}, "orientation-requested=7: "},
        {{{"landscape", "sideways"}}, "landscape=sideways: "},
        {{{"media", "Tray1"}}, "media=Tray1: "},
        {{{"PageSize", "Enormous"}}, "PageSize=Enormous: "},
        {{{"PageSize", "Custom.0x100"}}, "PageSize=Custom.0x100: "},
    };
    for (const Row& row : rows) {
        // Called directly, not through Map, which would count the expected refusal as a failure.
        const auto result = MapFilterOptions(row.job, {}, kFont);
        const auto* error = std::get_if<OptionError>(&result);
        // Must be an ASSERT: the lines below read through the pointer, which is null when the
        // value was accepted.
        ASSERT_NE(nullptr, error) << row.named << " was accepted";
        // rfind with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(0u, error->message.rfind(row.named, 0)) << error->message;
        // The message has to fit on one log line, as CUPS reads a filter's standard error line by
        // line.
        EXPECT_EQ(std::string::npos, error->message.find('\n')) << error->message;
    }
}

TEST(FilterOptionsTest, PaperNamesBecomeSheets) {
    // The PPD's A4 is in whole points, 595 by 842, so the first row can tell the PPD's own figures
    // from a computed 595.28 by 841.89.
    const PpdPapers ppd{{{"A4", 595, 842}, {"Letter", 612, 792}, {"Postcard", 283, 419}},
                        Paper{"A4", 595, 842}};
    struct Row {
        const char* why;
        JobOptions job;
        double width, height;
    };
    // Expected sizes are in points: 148 mm / 25.4 * 72 = 419.53, 8.5 in * 72 = 612, 10 cm / 2.54 *
    // 72 = 283.46. In the last row the two options disagree, so a width of 612 shows that PageSize
    // won over A5's 419.53.
    const std::vector<Row> rows = {
        {"nothing given: the PPD's default", {}, 595, 842},
        {"a PPD key", {{"PageSize", "Letter"}}, 612, 792},
        {"a PPD key in another case", {{"PageSize", "postcard"}}, 283, 419},
        {"a PWG media name", {{"media", "iso_a5_148x210mm"}}, 419.53, 595.28},
        {"a PWG name in inches", {{"media", "na_legal_8.5x14in"}}, 612, 1008},
        {"a legacy name libcups knows", {{"media", "a3"}}, 841.89, 1190.55},
        {"a size among a source and a type", {{"media", "Tray1,Letter,Plain"}}, 612, 792},
        {"a custom size in points", {{"PageSize", "Custom.300x400"}}, 300, 400},
        {"a custom size in centimetres", {{"PageSize", "Custom.10x20cm"}}, 283.46, 566.93},
        {"PageSize before media", {{"PageSize", "Letter"}, {"media", "A5"}}, 612, 792},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Mapped mapped = Map(row.job, ppd);
        ASSERT_TRUE(mapped.settings.paper.has_value());
        EXPECT_TRUE(Near(row.width, mapped.settings.paper->width)) << mapped.settings.paper->width;
        EXPECT_TRUE(Near(row.height, mapped.settings.paper->height))
            << mapped.settings.paper->height;
    }
}

// --tab-size and --reflow are the tool's own options; the filter hands its options to them.
TEST(FilterOptionsTest, TabSizeAndReflowGoToTheToolsOptions) {
    const auto result =
        MapFilterOptions({{"impagina-tab-size", "4"}, {"impagina-reflow", "true"}}, {}, kFont);
    ASSERT_TRUE(std::holds_alternative<FilterSettings>(result));
    const auto& arguments = std::get<FilterSettings>(result).arguments;
    const auto parsedWith = ParseOptions(arguments);
    // The parse of a job without options is the baseline. Comparing whole Options values avoids
    // tying the test to the fields that hold the two settings.
    const auto parsedWithout =
        ParseOptions(std::get<FilterSettings>(MapFilterOptions({}, {}, kFont)).arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsedWith));
    EXPECT_NE(std::get<Options>(parsedWithout), std::get<Options>(parsedWith))
        << "the two options changed nothing the tool parses";
    const auto badTab = MapFilterOptions({{"impagina-tab-size", "zero"}}, {}, kFont);
    ASSERT_TRUE(std::holds_alternative<OptionError>(badTab));
    EXPECT_EQ(0u, std::get<OptionError>(badTab).message.rfind("impagina-tab-size=zero: ", 0));
}

TEST(PpdPapersTest, ReadsTheDimensionsAndTheDefault) {
    // The default is named before any dimension is listed, so it can be resolved only once the
    // dimensions are read. Names end at the slash or the colon, a carriage return before the line
    // end is dropped, and runs of spaces separate numbers as one does. Broken has no numbers and
    // Zero has no width, so neither becomes a sheet.
    std::istringstream ppd(
        "*PPD-Adobe: \"4.3\"\n"
        "*DefaultPageSizeTable: Nonsense\n"  // a longer keyword that starts alike
        "*OpenUI *PageSize/Media Size: PickOne\n"
        "*DefaultPageSize: Letter\r\n"  // a CR LF file
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n"
        "*DefaultPaperDimension: A4\n"
        "*PaperDimension A4/A4: \"595 842\"\n"
        "*PaperDimension Letter/US Letter: \"612 792\"\r\n"
        "*PaperDimension Broken/Broken: \"wide tall\"\n"
        "*PaperDimension Zero: \"0 100\"\n"
        "*PaperDimension Env10/Env. #10: \"297   684\"\n");
    const PpdPapers papers = ReadPpdPapers(ppd);
    // Sizes keep the order of their PaperDimension lines.
    const std::vector<Paper> expected = {
        {"A4", 595, 842}, {"Letter", 612, 792}, {"Env10", 297, 684}};
    EXPECT_EQ(expected, papers.sizes);
    ASSERT_TRUE(papers.chosen.has_value());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Paper{"Letter", 612, 792}), *papers.chosen);
}

// A default is reported only with its dimensions: Tabloid is named but never measured, so there is
// none, and A4 is not taken in its place.
TEST(PpdPapersTest, ADefaultWithoutADimensionIsNone) {
    std::istringstream ppd(
        "*DefaultPageSize: Tabloid\n"
        "*PaperDimension A4/A4: \"595 842\"\n");
    EXPECT_FALSE(ReadPpdPapers(ppd).chosen.has_value());
    std::istringstream empty("");
    EXPECT_TRUE(ReadPpdPapers(empty).sizes.empty());
}

}  // namespace
}  // namespace impaginatore::cli::filter
