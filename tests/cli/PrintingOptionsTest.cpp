// The command line of impagina as getopt reads one (bundled short options, abbreviated long
// ones), and its printing options as lp takes them: paper, page ranges, sides, collation and
// CUPS options given with -o.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "cli/core/Options.h"

namespace impaginatore::cli {
namespace {

// Feeds argument lists to ParseOptions, which returns either the parsed Options or a UsageError,
// and checks which of the two came back and what it holds. Most tests are tables: rows that must
// parse go through ExpectAccepted with a predicate on the options, rows that must fail go through
// ExpectRefused with the full message. The ambiguity and paper tests loop over rows of their own
// because they check more than one fact about a result. Describe turns a result into text, so that
// a failed assertion shows the parser's message and not just a null pointer.
std::string Describe(const std::variant<Options, UsageError>& result) {
    if (const auto* error = std::get_if<UsageError>(&result))
        return "usage error: " + error->message;
    return "accepted";
}

// A command line that must parse. The predicate looks only at the fields it names, so a row says
// nothing about the others unless it tests them, as `!o.copies` does.
struct AcceptedRow {
    const char* why;
    std::vector<std::string> arguments;
    std::function<bool(const Options&)> holds;
};

// Returns void because the fatal ASSERT macros need it. A failed ASSERT leaves this function only:
// the later rows of the table are skipped, while the calling test goes on to its next table.
void ExpectAccepted(const std::vector<AcceptedRow>& rows) {
    for (const AcceptedRow& row : rows) {
        SCOPED_TRACE(row.why);
        const auto result = ParseOptions(row.arguments);
        // Points into `result`, so it is valid only while that local lives; it is null when the
        // parser returned an error.
        const auto* options = std::get_if<Options>(&result);
        // Has to be fatal, since the next line dereferences the pointer.
        ASSERT_NE(nullptr, options) << Describe(result);
        EXPECT_TRUE(row.holds(*options));
    }
}

// A command line that must fail, with the whole text of the error it must give.
struct RefusedRow {
    const char* why;
    std::vector<std::string> arguments;
    std::string message;
};

void ExpectRefused(const std::vector<RefusedRow>& rows) {
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.why);
        const auto result = ParseOptions(row.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << Describe(result);
        // Compared in full, so rewording a message in the parser means changing the rows here too.
        EXPECT_EQ(row.message, std::get<UsageError>(result).message);
    }
}

// A bundle is read letter by letter until one takes a value, and that one swallows the rest. In
// -qn2, q is a flag and n takes "2"; in -qPnq, P takes "nq", so the n inside it never sets copies.
TEST(PrintingOptionsTest, ShortOptionsBundleAsGetoptReadsThem) {
    ExpectAccepted({
        {"a flag, then an option whose value is the rest",
         {"-qn2"},
         [](const Options& o) { return o.quiet && o.copies == 2 && o.files.empty(); }},
        {"the value in the next argument when the bundle ends at the option",
         {"-qn", "2", "a.txt"},
         [](const Options& o) {
             // The "2" is used up as the value of -n, so only a.txt is left as a file.
             return o.quiet && o.copies == 2 && o.files == std::vector<std::string>{"a.txt"};
         }},
        {"the rest of the argument is the value, letters of options included",
         {"-qPnq"},
         [](const Options& o) { return o.quiet && o.printer == "nq" && !o.copies; }},
        {"a value that starts with a dash is still the value",
         {"-t", "-q"},
         [](const Options& o) { return o.title == "-q" && !o.quiet; }},
        {"flags only", {"-qq"}, [](const Options& o) { return o.quiet; }},
    });
    // The three errors name different things: a bad value names the long option, an unknown letter
    // names the whole argument as typed, and a missing value names just the short option that
    // lacked it.
    ExpectRefused({
        {"an option whose value is taken by the bundle",
         {"-nq"},
         "--copies: 'q' is not a number of copies (from 1 to 32767)"},
        {"an unknown letter inside a bundle names the argument",
         {"-qz"},
         "unknown option -qz (see --help)"},
        {"a bundle that ends at an option with no value after it", {"-qn"}, "-n needs a value"},
    });
}

// An exact name is matched before prefixes are considered. Without that order --picture could not
// be used at all, because it is also a prefix of --picture-beside; --picture-b fits the longer
// name alone.
TEST(PrintingOptionsTest, LongOptionsMayBeAbbreviatedWhileTheyAreUnambiguous) {
    ExpectAccepted({
        {"a prefix with its value apart",
         {"--cop", "2"},
         [](const Options& o) { return o.copies == 2; }},
        {"a prefix with its value after =",
         {"--cop=3"},
         [](const Options& o) { return o.copies == 3; }},
        {"a flag's prefix", {"--land"}, [](const Options& o) { return o.landscape; }},
        {"an exact name wins over the longer one it begins",
         {"--picture", "a.png"},
         [](const Options& o) { return o.picture == "a.png" && !o.pictureBeside; }},
        {"the longer one by a prefix of its own",
         {"--picture-b", "a.png"},
         [](const Options& o) { return o.pictureBeside == "a.png" && !o.picture; }},
        {"a prefix that one option alone has",
         {"--pap", "letter"},
         [](const Options& o) { return o.paper && o.paper->name == "Letter"; }},
        {"the negative flag by its prefix",
         {"--collate", "--no-c"},
         [](const Options& o) { return o.collate == false; }},
    });
    // Once a prefix is resolved, errors use the full name, so --cop is reported as --copies. An
    // unknown option is echoed as typed: --colour is not a prefix of --color, since it differs
    // after "colo".
    ExpectRefused({
        {"a flag's prefix given a value", {"--land=yes"}, "--landscape takes no value"},
        {"a prefix's missing value names the option in full", {"--cop"}, "--copies needs a value"},
        {"not a prefix of any option", {"--colour"}, "unknown option --colour (see --help)"},
    });
}

// The candidates are checked one by one: other options may come to share a prefix.
TEST(PrintingOptionsTest, AnAmbiguousPrefixIsRefusedListingItsCandidates) {
    struct Row {
        const char* prefix;
        // Names that must be listed; the message may hold more, as long as they share the prefix.
        std::vector<std::string> candidates;
    };
    const std::vector<Row> rows = {
        {"--p", {"--printer", "--preview", "--paper", "--pages", "--picture", "--picture-beside"}},
        {"--col", {"--color", "--collate"}},
        {"--pa", {"--paper", "--pages"}},
        {"--pic", {"--picture", "--picture-beside"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix);
        // Both spellings are tried, the value in the next argument and the value after =, and each
        // must give the same kind of error. The std::string around "=x" is needed because two
        // character pointers cannot be added.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{row.prefix, "x"}, {row.prefix + std::string("=x")}}) {
            const auto result = ParseOptions(arguments);
            ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << Describe(result);
            const std::string& message = std::get<UsageError>(result).message;
            const std::string lead = row.prefix + std::string(" is ambiguous: ");
            // Fatal, because the split below starts at lead.size() and would cut the text in the
            // wrong place if the message began otherwise.
            ASSERT_EQ(0u, message.find(lead)) << message;
            // Starts with one empty name to append to; each ", " opens another, so the last name
            // needs no separator after it.
            std::vector<std::string> listed(1);
            for (size_t at = lead.size(); at < message.size(); ++at) {
                if (message.compare(at, 2, ", ") == 0) {
                    listed.emplace_back();
                    // Steps onto the space of ", "; the loop's own increment then passes it, so no
                    // name starts with a blank.
                    ++at;
                } else {
                    listed.back() += message[at];
                }
            }
            for (const std::string& candidate : row.candidates) {
                EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), candidate))
                    << candidate << " missing from: " << message;
            }
            // The converse check: whatever else is listed must really begin with the prefix.
            for (const std::string& name : listed)
                EXPECT_TRUE(name.starts_with(row.prefix)) << name << " listed in: " << message;
        }
    }
}

// The value of a short -o is read in one of two ways. It is a list of CUPS options when it opens
// with NAME=VALUE and NAME is a valid option name, otherwise a file: ./x=y and 1x=y.pdf are files
// because "./x" and "1x" are no such names. The long --output skips this choice and takes x=y as a
// file.
TEST(PrintingOptionsTest, DashOTakesCupsOptionsOrTheOutputFile) {
    using Cups = std::vector<CupsOption>;
    ExpectAccepted({
        {"a file name",
         {"-o", "out.pdf"},
         [](const Options& o) { return o.output == "out.pdf" && o.cupsOptions.empty(); }},
        {"NAME=VALUE is a CUPS option",
         {"-P", "Q", "-o", "job-priority=80"},
         [](const Options& o) {
             return !o.output && o.cupsOptions == Cups{{"job-priority", "80"}};
         }},
        {"glued to -o, and in a bundle",
         {"-P", "Q", "-qojob-priority=80"},
         [](const Options& o) {
             // The letter o takes the rest of the bundle, and that rest is then judged just as a
             // separate argument would be.
             return o.quiet && !o.output && o.cupsOptions == Cups{{"job-priority", "80"}};
         }},
        {"an option string split as lp splits it, options kept in their order",
         {"-P", "Q", "-o", "b=2  a=1\tc=3", "-o", "d=4"},
         [](const Options& o) {
             // Runs of spaces and tabs separate options, and a second -o appends to the list. The
             // comparison is ordered, so sorting the options by name would fail here.
             return o.cupsOptions == Cups{{"b", "2"}, {"a", "1"}, {"c", "3"}, {"d", "4"}};
         }},
        {"a name alone is true, noNAME is false",
         {"-P", "Q", "-o", "media=a4 fit-to-page nocollate"},
         [](const Options& o) {
             // The first word makes the string an option list, so the bare words after it are
             // options too: fit-to-page becomes true, and nocollate loses its "no" and becomes
             // collate=false.
             return o.cupsOptions ==
                    Cups{{"media", "a4"}, {"fit-to-page", "true"}, {"collate", "false"}};
         }},
        {"quotes and backslashes keep spaces in a value",
         {"-P", "Q", "-o", "job-name='two words' x=\"a \\\"b\\\"\" y=c\\ d"},
         [](const Options& o) {
             // The enclosing quotes and the escaping backslashes are removed from the value, while
             // an escaped quote stays in it as a plain character.
             return o.cupsOptions ==
                    Cups{{"job-name", "two words"}, {"x", "a \"b\""}, {"y", "c d"}};
         }},
        {"a collection kept whole, braces included",
         {"-P", "Q", "-o", "media-col={media-size={x-dimension=10 y-dimension=20}} z=1"},
         [](const Options& o) {
             // Inside braces neither the space nor the inner = ends the value. It runs to the
             // brace that closes the outermost one, so z=1 is a separate option.
             return o.cupsOptions ==
                    Cups{{"media-col", "{media-size={x-dimension=10 y-dimension=20}}"}, {"z", "1"}};
         }},
        {"a name that is no option name: a file",
         {"-o", "./x=y"},
         [](const Options& o) { return o.output == "./x=y" && o.cupsOptions.empty(); }},
        {"a name starting with a digit: a file",
         {"-o", "1x=y.pdf"},
         [](const Options& o) { return o.output == "1x=y.pdf"; }},
        {"the long option always takes a file",
         {"--output", "x=y"},
         [](const Options& o) { return o.output == "x=y" && o.cupsOptions.empty(); }},
        {"the long option's glued value too",
         {"--output=x=y"},
         [](const Options& o) { return o.output == "x=y"; }},
        {"a file and CUPS options both from -o are refused together (see below); CUPS options "
         "with the current printer are the job's to judge",
         {"-o", "sides=one-sided"},
         [](const Options& o) { return !o.output && o.cupsOptions.size() == 1; }},
    });
    // CUPS options and an output file exclude each other in whichever order they come. Once a
    // string counts as an option list, a bad word in it is an error and does not turn the whole
    // back into a file name: "a=1 =2" is refused for the empty name before its second =.
    ExpectRefused({
        {"CUPS options for a PDF file",
         {"-o", "job-priority=80", "-o", "out.pdf"},
         "-o job-priority=80 only applies to a printer queue, not to --output"},
        {"the same, the file given first and long",
         {"--output", "out.pdf", "-o", "a=1"},
         "-o a=1 only applies to a printer queue, not to --output"},
        {"a later word that is no option name",
         {"-o", "a=1 =2"},
         "-o: 'a=1 =2' has '', which is no CUPS option name"},
        {"an empty value", {"-o", "a= b=1"}, "-o: 'a= b=1' gives a no value"},
        {"an unclosed quote",
         {"-o", "a='x"},
         "-o: 'a='x' has an unclosed quote or brace in the value of a"},
        {"an unclosed brace",
         {"-o", "a={b=1"},
         "-o: 'a={b=1' has an unclosed quote or brace in the value of a"},
        {"a control character is shown as an escape",
         {"-o", "a=1 b\x01=2"},
         "-o: 'a=1 b\\x01=2' has 'b\\x01', which is no CUPS option name"},
    });
}

// Named papers match in either case and come back with their canonical name, so LETTER gives
// "Letter". A size given in numbers has an empty name and keeps its sides in the order typed:
// 297x210mm stays 297 wide.
TEST(PrintingOptionsTest, PaperByNameOrBySize) {
    struct Row {
        const char* text;
        std::string name;
        double widthMm, heightMm;
    };
    // Points are 72 to the inch, so 612 / 72 * 25.4 = 215.9 mm. The row with the UTF-8
    // multiplication sign splits its literal after \x97, because the digits of 150 would otherwise
    // be read as part of the hex escape.
    const std::vector<Row> rows = {
        {"A4", "A4", 210, 297},
        {"a3", "A3", 297, 420},
        {"A5", "A5", 148, 210},
        {"b5", "B5", 176, 250},
        {"LETTER", "Letter", 215.9, 279.4},
        {"legal", "Legal", 215.9, 355.6},
        {"Executive", "Executive", 184.15, 266.7},
        {"210x297mm", "", 210, 297},
        {"100X150MM", "", 100, 150},
        {"21x29.7cm", "", 210, 297},
        {"8.5x11in", "", 215.9, 279.4},
        {"612x792pt", "", 215.9, 279.4},
        {"100\xC3\x97"
         "150mm",
         "", 100, 150},
        {"297x210mm", "", 297, 210},
        {"10x5000mm", "", 10, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto result = ParseOptions({"--paper", row.text});
        const auto* options = std::get_if<Options>(&result);
        ASSERT_NE(nullptr, options) << Describe(result);
        ASSERT_TRUE(options->paper.has_value());
        EXPECT_EQ(row.name, options->paper->name);
        // The tolerance is for the floating-point conversion from cm, inches or points to
        // millimetres.
        EXPECT_NEAR(row.widthMm, options->paper->WidthMm(), 1e-9);
        EXPECT_NEAR(row.heightMm, options->paper->HeightMm(), 1e-9);
    }
    // Inches stay inches, so that Letter is exactly 8.5 by 11 inches for the printer.
    const auto letter = std::get<Options>(ParseOptions({"--paper", "8.5x11in"})).paper;
    EXPECT_EQ(Paper::Unit::Inch, letter->unit);
    // Exact equality holds because the number is stored as typed with its unit, and 8.5 has an
    // exact binary form.
    EXPECT_EQ(8.5, letter->width);

    // Begins with the quote that closes the echoed value, so each row supplies only the text up to
    // it.
    const std::string notPaper =
        "' is not a paper (A3, A4, A5, B5, Letter, Legal, Executive, or WIDTHxHEIGHT with mm, cm, "
        "in or pt, such as 210x297mm)";
    // Both limits are inclusive: the table above accepts 10x5000mm.
    const std::string outOfRange = "' is not a paper size: each side must be from 1 cm to 5 m";
    // Text that cannot be read as a size and a size out of range get different messages.
    // -210x297mm reads as numbers and fails on range, whereas 8,5x11in does not read at all.
    // Limits apply after conversion: 28 pt is about 9.88 mm, just under 1 cm.
    ExpectRefused({
        {"an unknown name", {"--paper", "A6"}, "--paper: 'A6" + notPaper},
        {"no unit", {"--paper", "210x297"}, "--paper: '210x297" + notPaper},
        {"an unknown unit", {"--paper", "210x297km"}, "--paper: '210x297km" + notPaper},
        {"one number", {"--paper", "210mm"}, "--paper: '210mm" + notPaper},
        {"a missing width", {"--paper", "x297mm"}, "--paper: 'x297mm" + notPaper},
        {"a comma for the point", {"--paper", "8,5x11in"}, "--paper: '8,5x11in" + notPaper},
        {"a side below 1 cm", {"--paper", "9.9x100mm"}, "--paper: '9.9x100mm" + outOfRange},
        {"a side above 5 m", {"--paper", "100x501cm"}, "--paper: '100x501cm" + outOfRange},
        {"a negative side", {"--paper", "-210x297mm"}, "--paper: '-210x297mm" + outOfRange},
        {"in points, too small", {"--paper", "28x792pt"}, "--paper: '28x792pt" + outOfRange},
    });
}

// Each comma-separated item becomes one span with both ends included, in the order given. A single
// page is a span onto itself, -3 starts at page 1, and 9- ends at the kToTheEnd marker.
TEST(PrintingOptionsTest, PageRanges) {
    using Spans = std::vector<PageSpan>;
    // A local copy that the one predicate needing it captures by value.
    const int end = PageSpan::kToTheEnd;
    ExpectAccepted({
        {"one range",
         {"--pages", "2-3"},
         [](const Options& o) {
             return o.pages == Spans{{2, 3}};
         }},
        {"a page, a range and one to the end",
         {"--pages", "1,4-6,9-"},
         [end](const Options& o) {
             return o.pages == Spans{{1, 1}, {4, 6}, {9, end}};
         }},
        {"from the first page",
         {"--pages", "-3"},
         [](const Options& o) {
             return o.pages == Spans{{1, 3}};
         }},
        {"a range of one page",
         {"--pages", "5-5"},
         [](const Options& o) {
             return o.pages == Spans{{5, 5}};
         }},
        {"the last given wins",
         {"--pages", "1", "--pages", "2"},
         [](const Options& o) {
             // A second --pages replaces the first list, unlike a repeated -o, which adds to the
             // options already given.
             return o.pages == Spans{{2, 2}};
         }},
    });
    const std::string malformed = "' is not a list of page ranges (such as 2-3 or 1,4-6,9- or -3)";
    // Page 0 and a backwards range have messages of their own; the other failures share the
    // general one. For 1,3-2 the message quotes the whole list and then the offending item, 3-2. A
    // number too large for a page count is refused as malformed and not clamped.
    ExpectRefused({
        {"empty", {"--pages="}, "--pages: '" + malformed},
        {"page 0", {"--pages", "0"}, "--pages: '0' names page 0; pages count from 1"},
        {"a range to page 0", {"--pages", "-0"}, "--pages: '-0' names page 0; pages count from 1"},
        {"backwards",
         {"--pages", "1,3-2"},
         "--pages: '1,3-2' has a range that ends before it starts: 3-2"},
        {"an empty item", {"--pages", "1,,2"}, "--pages: '1,,2" + malformed},
        {"a trailing comma", {"--pages", "1,"}, "--pages: '1," + malformed},
        {"a dash alone", {"--pages", "-"}, "--pages: '-" + malformed},
        {"two dashes", {"--pages", "1-2-3"}, "--pages: '1-2-3" + malformed},
        {"a word", {"--pages", "all"}, "--pages: 'all" + malformed},
        {"a space", {"--pages", "1, 2"}, "--pages: '1, 2" + malformed},
        {"a negative page", {"--pages", "--2"}, "--pages: '--2" + malformed},
        {"beyond any page count", {"--pages", "99999999999"}, "--pages: '99999999999" + malformed},
    });
}

// Sides and collation stay unset when not asked for, which differs from one-sided or false: unset
// leaves the choice to the printer. Of --collate and --no-collate, the later one decides.
TEST(PrintingOptionsTest, SidesAndCollationTakeLpsNames) {
    ExpectAccepted({
        {"long edge",
         {"--sides", "two-sided-long-edge"},
         [](const Options& o) { return o.sides == SidesChoice::TwoSidedLongEdge; }},
        {"short edge",
         {"--sides=two-sided-short-edge"},
         [](const Options& o) { return o.sides == SidesChoice::TwoSidedShortEdge; }},
        {"one side",
         {"--sides", "one-sided"},
         [](const Options& o) { return o.sides == SidesChoice::OneSided; }},
        {"neither asked: the printer's own",
         {},
         [](const Options& o) { return !o.sides && !o.collate; }},
        {"collated", {"--collate"}, [](const Options& o) { return o.collate == true; }},
        {"the last of the two wins",
         {"--collate", "--no-collate"},
         [](const Options& o) { return o.collate == false; }},
    });
    const std::string names =
        "' is not a way to print the sides "
        "(one-sided|two-sided-long-edge|two-sided-short-edge)";
    // Side names are matched with their exact case, unlike paper names, and the error lists the
    // accepted ones. --collate is a flag, so even a plausible =yes is refused.
    ExpectRefused({
        {"not lp's name", {"--sides", "duplex"}, "--sides: 'duplex" + names},
        {"lp's names are lower case",
         {"--sides", "Two-Sided-Long-Edge"},
         "--sides: 'Two-Sided-Long-Edge" + names},
        {"collation takes no value", {"--collate=yes"}, "--collate takes no value"},
    });
}

}  // namespace
}  // namespace impaginatore::cli
