// The command line of impagina: each option reaches its field, values are checked, and every
// wrong command line is a usage error naming the option.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "cli/core/Options.h"

namespace impaginatore::cli {
namespace {

// Unwraps the result for tests that expect success. ADD_FAILURE records the error without leaving
// the function, so a value must still be returned: after an error the caller gets default Options
// and its own checks run on those. When such a test reports several failures, the usage error is
// the one to read first.
Options Parsed(const std::vector<std::string>& arguments) {
    // The result holds one of two alternatives, Options or UsageError, so a command line that is
    // refused yields no half-filled settings.
    auto result = ParseOptions(arguments);
    // get_if gives a null pointer when the other alternative is held, so success skips this
    // branch. The pointer leads into `result` itself and is good only while that lives.
    if (auto* error = std::get_if<UsageError>(&result))
        ADD_FAILURE() << "unexpected usage error: " << error->message;
    return std::get_if<Options>(&result) ? std::get<Options>(result) : Options{};
}

// Settings with no value given must stay unset, not become zero, so that code using them can tell
// "not asked for" from "asked for 0".
TEST(OptionsTest, NothingGivenKeepsTheEngineDefaults) {
    const Options options = Parsed({});
    // Print is what remains when no option asks for another action; the --preview row below
    // expects it too, since a preview is a setting beside the action and not an action of its own.
    EXPECT_EQ(Action::Print, options.action);
    EXPECT_TRUE(options.files.empty());
    // These test whether a margin is present, not its amount: `--left 0` would make the condition
    // true, as a margin of 0 is a valid request.
    EXPECT_FALSE(options.left || options.right || options.top || options.bottom);
    // The unit has a plain default instead of an unset state, so it is compared by value.
    EXPECT_EQ(1, options.unit);
    // Presence again: `--color #000000` packs to 0 and would still count as a colour given.
    EXPECT_FALSE(options.align || options.spacing || options.copies || options.color);
    EXPECT_FALSE(options.justifyLastLine || options.landscape || options.bold || options.quiet);
}

// Runs each row's arguments through Parsed and hands the settings to the row's own check. A new
// option needs just a new row. The checks dereference optional settings directly, so a row should
// look only at those its arguments set, and test the others with `!`.
TEST(OptionsTest, EachOptionReachesItsSetting) {
    struct Row {
        // Shown by SCOPED_TRACE when the row fails; the predicate alone would report no more than
        // "false".
        const char* why;
        std::vector<std::string> arguments;
        // A predicate, not an expected Options, so a row states the few fields it is about,
        // including those that must stay unset.
        std::function<bool(const Options&)> holds;
    };
    // Worked values: lengths are stored in hundredths of a millimetre, so 5cm is 5000, 2.5 in is
    // 2.5 * 2540 = 6350, and 144pt is two inches, 5080. Colour #102030 has red 16, green 32 and
    // blue 48, stored as 16 + 256 * 32 + 65536 * 48 = 3153936; hence FF0000, pure red, is 255.
    const std::vector<Row> rows = {
        {"four margins at once",
         {"--margins", "2,2.5,3,0"},
         [](const Options& o) {
             // The order is left, right, top, bottom. Comparing with == is exact here because 2.5
             // has an exact binary form; a margin such as 0.1 would need care over float against
             // double.
             return *o.left == 2 && *o.right == 2.5f && *o.top == 3 && *o.bottom == 0;
         }},
        {"one margin, value after =",
         {"--left=1.25"},
         [](const Options& o) { return *o.left == 1.25f && !o.right; }},
        {"the last of two settings wins",
         {"--margins", "1,1,1,1", "--top", "4"},
         [](const Options& o) { return *o.top == 4 && *o.left == 1; }},
        {"units are the engine's codes",
         {"--unit", "characters"},
         [](const Options& o) { return o.unit == 4; }},
        {"inches are 5, not 4", {"--unit", "inches"}, [](const Options& o) { return o.unit == 5; }},
        {"millimetres", {"--unit", "mm"}, [](const Options& o) { return o.unit == 6; }},
        {"centimetres", {"--unit", "cm"}, [](const Options& o) { return o.unit == 7; }},
        {"points", {"--unit", "points"}, [](const Options& o) { return o.unit == 2; }},
        {"centre is 2", {"--align", "center"}, [](const Options& o) { return *o.align == 2; }},
        {"justify is 3", {"--align", "justify"}, [](const Options& o) { return *o.align == 3; }},
        {"right is 1", {"--align", "right"}, [](const Options& o) { return *o.align == 1; }},
        {"reflow", {"--reflow"}, [](const Options& o) { return o.reflow; }},
        {"a picture width in centimetres, in HIMETRIC",
         {"--picture", "p.png", "--picture-width", "5cm"},
         [](const Options& o) { return *o.pictureWidth == 5000 && !o.pictureHeight; }},
        {"a picture height in inches, a space before the unit",
         {"--picture-beside", "p.png", "--picture-height=2.5 in"},
         [](const Options& o) { return *o.pictureHeight == 6350 && !o.pictureWidth; }},
        {"millimetres and points",
         {"--picture", "p.png", "--picture-width", "40mm", "--picture-height", "144pt"},
         [](const Options& o) { return *o.pictureWidth == 4000 && *o.pictureHeight == 5080; }},
        {"spacing", {"--spacing", "3"}, [](const Options& o) { return *o.spacing == 3; }},
        {"colour: red in the low byte",
         {"--color", "#102030"},
         [](const Options& o) { return *o.color == 0x10 + 256 * 0x20 + 65536 * 0x30; }},
        {"colour without #",
         {"--color", "FF0000"},
         [](const Options& o) { return *o.color == 255; }},
        {"copies, short form glued", {"-n3"}, [](const Options& o) { return *o.copies == 3; }},
        {"tab stops every 8 spaces unless told",
         {},
         [](const Options& o) { return o.tabSize == 8; }},
        {"tab size, lowest", {"--tab-size", "1"}, [](const Options& o) { return o.tabSize == 1; }},
        {"tab size, highest",
         {"--tab-size=100"},
         [](const Options& o) { return o.tabSize == 100; }},
        {"font and style",
         {"--font", "Liberation Serif", "--size", "9.75", "--bold", "--italic"},
         [](const Options& o) {
             // 9.75 is 39/4, exact in binary, so == holds whatever floating type the size is kept
             // in.
             return *o.font == "Liberation Serif" && *o.size == 9.75 && o.bold && o.italic;
         }},
        {"printer by short option",
         {"-P", "Office"},
         [](const Options& o) { return *o.printer == "Office"; }},
        {"output file", {"-o", "out.pdf"}, [](const Options& o) { return *o.output == "out.pdf"; }},
        {"files in order, - is standard input",
         {"a.txt", "-", "b.txt"},
         [](const Options& o) {
             // The files equal the whole argument list, which shows that parsing starts at the
             // first item: the program's name must not be passed in. The dash is kept as written,
             // for later code to interpret.
             return o.files == std::vector<std::string>{"a.txt", "-", "b.txt"};
         }},
        {"after -- everything is a file",
         {"--", "--bold", "-P"},
         [](const Options& o) {
             // Without the `--`, the -P at the end would be an option lacking its value. Checking
             // bold as well shows that the first word was not taken both as a file and as a flag.
             return o.files == std::vector<std::string>{"--bold", "-P"} && !o.bold;
         }},
        {"questions",
         {"--count-pages"},
         [](const Options& o) { return o.action == Action::CountPages; }},
        {"fit", {"--fit"}, [](const Options& o) { return o.action == Action::Fit; }},
        {"the same question twice is one question",
         {"--count-pages", "--count-pages"},
         [](const Options& o) { return o.action == Action::CountPages; }},
        {"preview",
         {"--preview"},
         [](const Options& o) { return o.preview && o.action == Action::Print; }},
        {"pictures",
         {"--picture-beside", "logo.png"},
         [](const Options& o) { return *o.pictureBeside == "logo.png" && !o.picture; }},
        {"an encoding iconv knows, as written",
         {"--encoding", "iso-8859-15"},
         [](const Options& o) { return *o.encoding == "iso-8859-15"; }},
        {"flags",
         {"--landscape", "--justify-last-line", "-q", "-t", "Report"},
         [](const Options& o) {
             // Mixes long flags, a short flag and a short option whose value is the next argument,
             // so a flag that swallowed its neighbour would show up here.
             return o.landscape && o.justifyLastLine && o.quiet && *o.title == "Report";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // EXPECT lets the remaining rows run after a failure. The temporary Options lives until
        // the end of this full expression, so the predicate's reference stays good.
        EXPECT_TRUE(row.holds(Parsed(row.arguments)));
    }
}

// Compares whole messages, so any change of wording in the parser, even to a range or a list of
// choices, must be made here too. Where two options clash, both are named in their long form: -P
// appears as --printer and -h as --help.
TEST(OptionsTest, WrongCommandLinesNameTheOption) {
    struct Row {
        const char* why;
        std::vector<std::string> arguments;
        std::string message;
    };
    // The margin rows separate two checks. "1,2,3" has the wrong number of fields, so the whole
    // value is quoted; "1,,3,4" has four, so the count passes and the empty second field is quoted
    // by itself as a bad margin.
    const std::vector<Row> rows = {
        {"unknown long option", {"--colour", "red"}, "unknown option --colour (see --help)"},
        {"unknown short option", {"-x"}, "unknown option -x (see --help)"},
        {"missing value", {"--left"}, "--left needs a value"},
        {"a flag given a value", {"--bold=yes"}, "--bold takes no value"},
        {"not a number", {"--left", "two"}, "--left: 'two' is not a margin (a number, 0 or more)"},
        {"a comma is not a decimal point",
         {"--left", "2,5"},
         "--left: '2,5' is not a margin (a number, 0 or more)"},
        {"negative margin", {"--top", "-1"}, "--top: '-1' is not a margin (a number, 0 or more)"},
        {"not a finite number",
         {"--bottom", "inf"},
         "--bottom: 'inf' is not a margin (a number, 0 or more)"},
        {"three margins",
         {"--margins", "1,2,3"},
         "--margins: '1,2,3' is not four margins (LEFT,RIGHT,TOP,BOTTOM)"},
        {"an empty margin",
         {"--margins", "1,,3,4"},
         "--margins: '' is not a margin (a number, 0 or more)"},
        {"pixels are no margin unit",
         {"--unit", "pixels"},
         "--unit: 'pixels' is not a unit (twips|points|characters|inches|mm|cm)"},
        {"alignment",
         {"--align", "centre"},
         "--align: 'centre' is not an alignment (left|right|center|justify)"},
        {"spacing 4", {"--spacing", "4"}, "--spacing: '4' is not a line spacing (1, 2 or 3)"},
        {"spacing 1.5", {"--spacing", "1.5"}, "--spacing: '1.5' is not a line spacing (1, 2 or 3)"},
        {"no copies",
         {"--copies", "0"},
         "--copies: '0' is not a number of copies (from 1 to 32767)"},
        {"copies beyond 16 bits",
         {"--copies", "40000"},
         "--copies: '40000' is not a number of copies (from 1 to 32767)"},
        {"tab size 0: a tab would not move",
         {"--tab-size", "0"},
         "--tab-size: '0' is not a tab size (spaces between stops, from 1 to 100)"},
        {"negative tab size",
         {"--tab-size", "-4"},
         "--tab-size: '-4' is not a tab size (spaces between stops, from 1 to 100)"},
        {"tab size above 100",
         {"--tab-size", "101"},
         "--tab-size: '101' is not a tab size (spaces between stops, from 1 to 100)"},
        {"tab size not whole",
         {"--tab-size", "4.5"},
         "--tab-size: '4.5' is not a tab size (spaces between stops, from 1 to 100)"},
        {"font size 0", {"--size", "0"}, "--size: '0' is not a font size (points, from 1 to 1000)"},
        {"short colour", {"--color", "#FFF"}, "--color: '#FFF' is not a colour (#RRGGBB)"},
        {"colour not hex", {"--color", "#GG0000"}, "--color: '#GG0000' is not a colour (#RRGGBB)"},
        {"printer and output",
         {"-P", "Office", "-o", "a.pdf"},
         "--printer and --output cannot be used together"},
        {"two pictures",
         {"--picture", "a.png", "--picture-beside", "b.png"},
         "--picture and --picture-beside cannot be used together"},
        {"empty printer name", {"--printer="}, "--printer: a printer needs a name"},
        {"a picture width without a unit",
         {"--picture", "p.png", "--picture-width", "5"},
         "--picture-width: '5' is not a length (a number more than 0 with its unit: cm, mm, in or "
         "pt)"},
        {"a picture height of no length",
         {"--picture", "p.png", "--picture-height", "0cm"},
         "--picture-height: '0cm' is not a length (a number more than 0 with its unit: cm, mm, in "
         "or pt)"},
        {"an unknown unit",
         {"--picture", "p.png", "--picture-width", "3px"},
         "--picture-width: '3px' is not a length (a number more than 0 with its unit: cm, mm, in "
         "or pt)"},
        {"a unit alone",
         {"--picture", "p.png", "--picture-width", "cm"},
         "--picture-width: 'cm' is not a length (a number more than 0 with its unit: cm, mm, in "
         "or pt)"},
        {"a negative length",
         {"--picture", "p.png", "--picture-width", "-2cm"},
         "--picture-width: '-2cm' is not a length (a number more than 0 with its unit: cm, mm, in "
         "or pt)"},
        {"a size with no picture",
         {"--picture-width", "5cm"},
         "--picture-width needs --picture or --picture-beside"},
        {"preview and output",
         {"--preview", "-o", "a.pdf"},
         "--preview and --output cannot be used together"},
        {"an encoding iconv does not know",
         {"--encoding", "XYZ-9"},
         "--encoding: 'XYZ-9' is not an encoding iconv knows (see iconv -l)"},
        {"an empty encoding, which iconv would take for the locale's",
         {"--encoding="},
         "--encoding: an encoding needs a name"},
        {"two questions: one answer would hide the other",
         {"--fit", "--count-pages"},
         "--fit and --count-pages cannot be used together"},
        {"two actions named in the order given, with other options between",
         {"--count-pages", "--spacing", "2", "file.txt", "--list-printers"},
         "--count-pages and --list-printers cannot be used together"},
        {"help and a question", {"--fit", "-h"}, "--fit and --help cannot be used together"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto result = ParseOptions(row.arguments);
        // ASSERT, not EXPECT: std::get on the wrong alternative would throw. The price is that a
        // row accepted by mistake ends the test, leaving later rows unchecked.
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_EQ(row.message, std::get<UsageError>(result).message);
    }
}

// Line feed, carriage return and tab become \n, \r and \t; other controls become \x and two
// capital hex digits, as ESC gives \x1B and DEL \x7F. Bytes of UTF-8 characters and backslashes
// pass unchanged, so a typed backslash followed by n reads the same as an escaped line feed: the
// quoted text is for people, not for turning back into the argument.
TEST(OptionsTest, ControlCharactersOfAnArgumentAreQuotedAsEscapes) {
    // Each message stays one line of text, whatever the arguments it quotes hold.
    struct Row {
        const char* why;
        std::vector<std::string> arguments;
        std::string message;
    };
    // The row with a NUL gives its length because a string built from a bare literal would stop
    // there: "--margins=" is 10 characters, and \x02, the comma and the NUL make 13. In the row
    // with `=`, only the part before the sign is quoted, as the name.
    const std::vector<Row> rows = {
        {"a line feed in a value (a fuzz finding)",
         {"--align", "a\nb"},
         "--align: 'a\\nb' is not an alignment (left|right|center|justify)"},
        {"a carriage return and a tab",
         {"--unit", "cm\r\t"},
         "--unit: 'cm\\r\\t' is not a unit (twips|points|characters|inches|mm|cm)"},
        {"a terminal's escape sequence in an option's name",
         {"--\x1B[2Jx"},
         "unknown option --\\x1B[2Jx (see --help)"},
        {"DEL and NUL in a glued short option",
         {"-q\x7F", "x"},
         "unknown option -q\\x7F (see --help)"},
        {"a line feed in the name of an option that has no value",
         {"--le\nft"},
         "unknown option --le\\nft (see --help)"},
        {"a line feed in a long option's name before =",
         {"--size\n=3"},
         "unknown option --size\\n (see --help)"},
        {"an unknown option after good ones",
         {"--top", "1", "--x\x01"},
         "unknown option --x\\x01 (see --help)"},
        {"a value of controls only, glued with =",
         {std::string("--margins=\x02,\0", 13)},
         "--margins: '\\x02,\\x00' is not four margins (LEFT,RIGHT,TOP,BOTTOM)"},
        {"printable text beyond ASCII stays as it is",
         {"--align", "\xC3\xA0 gauche"},
         "--align: '\xC3\xA0 gauche' is not an alignment (left|right|center|justify)"},
        {"a backslash stays as it is",
         {"--spacing", "\\n"},
         "--spacing: '\\n' is not a line spacing (1, 2 or 3)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto result = ParseOptions(row.arguments);
        // Stops the test before std::get could throw on a row that parsed.
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_EQ(row.message, std::get<UsageError>(result).message);
    }
}

// ParseDecimal gives an optional number. Comparing a number with an empty optional is merely
// unequal, so a refused text fails its check without an exception.
TEST(OptionsTest, DecimalsIgnoreTheLocaleAndRefuseTheRest) {
    EXPECT_EQ(2.5, ParseDecimal("2.5"));
    EXPECT_EQ(2.5, ParseDecimal("+2.5"));
    // A digit before the point is not required. 0.0625 is 1/16, exact in binary, so equality is a
    // fair test.
    EXPECT_EQ(0.0625, ParseDecimal(".0625"));
    // The whole text must be a plain decimal. The C function strtod would be more lenient: it
    // skips the space in " 2", stops after 2.5 in "2.5cm", and reads "1e3" as 1000, "0x10" as 16
    // and "nan" as a value, so using it alone would break these rows.
    for (const char* text : {"", "2.5cm", " 2", "nan", "1e3", "--1", "0x10"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDecimal(text).has_value());
    }
}

}  // namespace
}  // namespace impaginatore::cli
