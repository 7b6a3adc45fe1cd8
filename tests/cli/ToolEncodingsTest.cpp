// impagina reads its input in the encoding a byte order mark declares, in the one --encoding
// names, or as UTF-8 or Windows-1252, and prints man's overstrikes as their characters: each
// input printed into a PDF, whose text pdftotext reads back, is the text iconv decodes from the
// same bytes (for overstrikes, the text col -b leaves of them).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/TextWords.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"

namespace impaginatore::testing {
namespace {

struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool of the system (iconv, pdftotext, nroff, col) in a UTF-8 locale.
Ran System(const QString& program, const QStringList& arguments, const QByteArray& input = {},
           const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("LC_ALL", "C.UTF-8");
    for (const QString& setting : environment)
        variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start (scripts/install-deps)";
        return ran;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return ran;
    }
    ran.status = process.exitCode();
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    EXPECT_EQ(0, ran.status) << program.toStdString() << ": " << ran.err.toStdString();
    return ran;
}

QByteArray Iconv(const QByteArray& bytes, const QString& from, const QString& to) {
    return System("iconv", {"-f", from, "-t", to}, bytes).out;
}

// How many characters UTF-8 bytes hold.
size_t CodePoints(const QByteArray& utf8) {
    size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

class ToolEncodingsTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(WriteFile(Path(name), bytes));
    }

    // Prints with `arguments` into out.pdf, `input` on standard input, and reads its text back
    // with pdftotext, in the order it was drawn (a line of words far apart, such as a manual
    // page's heading, is read in that order too).
    QByteArray PrintedText(QStringList arguments, const QByteArray& input = {}) const {
        QFile::remove(Path("out.pdf"));
        arguments << "-q"
                  << "-o"
                  << "out.pdf";
        const ToolResult result = RunImpagina(arguments, dir_.path(), input);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        return System("pdftotext", {"-raw", Path("out.pdf"), "-"}).out;
    }

    QTemporaryDir dir_;
};

// Words of Italian, French and Croatian: letters that are two bytes in UTF-8, the euro sign and
// the letters Latin-9 has where Latin-1 has other signs.
const QByteArray kLatin9Text =
    "Caff\xC3\xA8 per\xC3\xB2 citt\xC3\xA0: 5 \xE2\x82\xAC l'\xC5\x93uvre,\n"
    "\xC5\xA0ibenik e \xC5\xBDi\xC5\xBE" "ek \xC5\x92" "dipe.\r\n"
    "Tre righe, la terza senza fine di riga";
// The same with Windows-1252's quotes and dash, and a character beyond the first plane.
const QByteArray kUnicodeText = kLatin9Text +
                                "\n\xE2\x80\x9C" "citato\xE2\x80\x9D \xE2\x80\x93 na\xC3\xAFve "
                                "\xF0\x9D\x90\x80\n";
const QByteArray kWindows1252Text = kLatin9Text + "\n\xE2\x80\x9C" "citato\xE2\x80\x9D \xE2\x80\x93\n";

TEST_F(ToolEncodingsTest, EachEncodingPrintsTheTextIconvDecodes) {
    struct Row {
        const char* why;
        QByteArray text;      // in UTF-8
        QString made;         // the encoding the file is made in, by iconv
        QByteArray mark;      // the byte order mark put before it
        QStringList options;  // of the tool
        QString decodedAs;    // what iconv reads the file as, for the expected text
        bool standardInput;
    };
    const QByteArray repeated = kUnicodeText.repeated(1200);  // some 200 KB in UTF-16
    const std::vector<Row> rows = {
        {"UTF-8 without a mark", kUnicodeText, "UTF-8", "", {}, "UTF-8", false},
        {"UTF-8 with a mark", kUnicodeText, "UTF-8", "\xEF\xBB\xBF", {}, "UTF-8", false},
        {"UTF-16LE with a mark", kUnicodeText, "UTF-16LE", "\xFF\xFE", {}, "UTF-16", false},
        {"UTF-16BE with a mark", kUnicodeText, "UTF-16BE", "\xFE\xFF", {}, "UTF-16", false},
        {"UTF-32LE with a mark", kUnicodeText, "UTF-32LE", QByteArray("\xFF\xFE\0\0", 4), {},
         "UTF-32", false},
        {"UTF-32BE with a mark", kUnicodeText, "UTF-32BE", QByteArray("\0\0\xFE\xFF", 4), {},
         "UTF-32", false},
        {"UTF-16LE on standard input", kUnicodeText, "UTF-16LE", "\xFF\xFE", {}, "UTF-16", true},
        {"UTF-16BE long enough to be read in many pieces", repeated, "UTF-16BE", "\xFE\xFF", {},
         "UTF-16", false},
        {"Latin-9 named", kLatin9Text, "ISO-8859-15", "", {"--encoding", "ISO-8859-15"},
         "ISO-8859-15", false},
        {"Latin-9 named, on standard input", kLatin9Text, "ISO-8859-15", "",
         {"--encoding", "ISO-8859-15"}, "ISO-8859-15", true},
        {"Windows-1252 without a flag", kWindows1252Text, "WINDOWS-1252", "", {}, "WINDOWS-1252",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QByteArray bytes = row.mark + Iconv(row.text, "UTF-8", row.made);
        ASSERT_GT(bytes.size(), row.mark.size());
        Write("input.txt", bytes);
        QByteArray expected = Iconv(bytes, row.decodedAs, "UTF-8");
        if (expected.startsWith("\xEF\xBB\xBF"))
            expected.remove(0, 3);  // iconv keeps a UTF-8 mark as a character
        const QByteArray printed = row.standardInput
                                       ? PrintedText(row.options, bytes)
                                       : PrintedText(QStringList(row.options) << "input.txt");
        EXPECT_EQ(Ink(expected), Ink(printed));

        // --fit counts the characters of the same text: "N of M".
        QStringList fit = row.options;
        fit << "--fit"
            << "input.txt";
        const ToolResult counted = RunImpagina(fit, dir_.path());
        EXPECT_EQ(0, counted.status) << counted.err;
        const std::string total = " of " + std::to_string(CodePoints(expected)) + "\n";
        EXPECT_TRUE(counted.out.ends_with(total)) << counted.out << " wanted" << total;
    }
}

TEST_F(ToolEncodingsTest, ManualPagesWithOverstrikesPrintAsColLeavesThem) {
    // A manual page with bold and underlined words, a bold letter beyond ASCII and a bold
    // hyphen, as nroff writes it for a printing terminal (as man does when its output is not a
    // terminal and MAN_KEEP_FORMATTING is set).
    const QByteArray source =
        ".TH DEMO 1\n"
        ".SH NAME\n"
        "demo \\- show \\fBbold\\fR and \\fIunderlined\\fR words\n"
        ".SH OPTIONS\n"
        ".TP\n"
        "\\fB\\-x\\fR \\fIFILE\\fR\n"
        "read \\fIFILE\\fR, \\fBcaff\\(`e\\fR and \\fB\\(hy\\fR\n";
    const QByteArray manual =
        System("nroff", {"-man", "-Tutf8"}, source, {"GROFF_NO_SGR=1"}).out;
    ASSERT_TRUE(manual.contains("N\bNA\bAM\bME\bE")) << "nroff wrote no bold overstrikes";
    ASSERT_TRUE(manual.contains("_\bu_\bn")) << "nroff wrote no underline overstrikes";
    ASSERT_TRUE(manual.contains("\xC3\xA8\b\xC3\xA8")) << "nroff wrote no bold è";
    const QByteArray expected = System("col", {"-bx"}, manual).out;
    ASSERT_FALSE(expected.contains('\b'));
    Write("demo.txt", manual);
    EXPECT_EQ(Ink(expected), Ink(PrintedText({"demo.txt"})));
    EXPECT_EQ(Ink(expected), Ink(PrintedText({}, manual))) << "on standard input";
}

TEST_F(ToolEncodingsTest, AnEncodingIconvDoesNotKnowIsAWrongCommandLine) {
    Write("input.txt", "text\n");
    const ToolResult result =
        RunImpagina({"--encoding", "NO-SUCH-CODE", "input.txt", "-o", "out.pdf"}, dir_.path());
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("impagina: --encoding: 'NO-SUCH-CODE' is not an encoding iconv knows (see iconv "
              "-l)\n",
              result.err);
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

}  // namespace
}  // namespace impaginatore::testing
