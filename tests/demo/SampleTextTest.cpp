// Reading the sample file, and the text boxes' line ends.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "demo/SampleText.h"
#include "demo/TextBoxText.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::demo {
namespace {

using testing::Utf8;

// Binary mode keeps the bytes as given, so CR LF and invalid UTF-8 reach the reader unchanged. The
// stream is a temporary that dies at the end of its statement, so the file is flushed and closed
// before the path is returned.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ReadTextFile, CasesTable) {
    struct Row {
        const char* why;
        std::string bytes;
        std::u32string expected;
    };
    // Decoding is decided for the whole file: in "\xC3\xA8 e \xE8" the first two bytes alone would
    // be a valid è, but the final E8 begins a sequence that never continues, so each byte becomes
    // one character. When adding rows, remember that a hex escape swallows every hex digit after
    // it, and that a zero byte would end the literal early.
    const std::vector<Row> rows = {
        {"one trailing CR LF is removed", "Riga uno\r\nRiga due\r\n", U"Riga uno\r\nRiga due"},
        {"of two trailing CR LF one stays", "Testo\r\n\r\n", U"Testo\r\n"},
        {"a file of only CR LF gives the empty text", "\r\n", U""},
        {"one character is returned unchanged", "A", U"A"},
        {"a lone trailing LF is not CR LF and stays", "Testo\n", U"Testo\n"},
        {"a trailing LF CR is not CR LF either", "Testo\n\r", U"Testo\n\r"},
        {"a lone trailing CR stays", "\r", U"\r"},
        {"an empty file is empty", "", U""},
        {"UTF-8 accented letters are read as such", "città perché più\r\n",
         U"citt\u00E0 perch\u00E9 pi\u00F9"},
        {"a file that is not UTF-8 is Windows-1252: no character is lost",
         "citt\xE0 \x80 \x93virgolette\x94\r\n", U"citt\u00E0 \u20AC \u201Cvirgolette\u201D"},
        {"one bad byte makes the whole file Windows-1252", "\xC3\xA8 e \xE8",
         U"\u00C3\u00A8 e \u00E8"},
        {"undefined Windows-1252 bytes keep their number", "\x81\x8D\x8F\x90\x9D",
         U"\u0081\u008D\u008F\u0090\u009D"},
        {"an overlong UTF-8 form is not UTF-8", "\xC0\xAF", U"\u00C0\u00AF"},
        {"a UTF-8 sequence cut at the end is not UTF-8", "ab\xE2\x82", U"ab\u00E2\u201A"},
        {"a byte-order mark is not part of the text", "\xEF\xBB\xBFTesto", U"Testo"},
        {"characters beyond the 16-bit range survive", "\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The counter gives each row its own file, case0.txt onwards, so no row reads what another
        // left behind.
        const std::string path = WriteFile(dir, "case" + std::to_string(n++) + ".txt", row.bytes);
        EXPECT_EQ(Utf8(row.expected), Utf8(ReadTextFile(path)));
    }
}

TEST(ReadTextFile, AMissingFileOrAFolderGivesTheEmptyText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(U"", ReadTextFile(dir.filePath("missing.txt").toStdString())) << "missing file";
    // On Linux a folder can be opened like a file and only the reading fails, so this case differs
    // from the missing file.
    EXPECT_EQ(U"", ReadTextFile(dir.path().toStdString())) << "a folder";
}

TEST(ReadTextFile, AnUnreadableFileGivesTheEmptyText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string locked = WriteFile(dir, "locked.txt", "segreto");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Trying the file itself shows whether the permissions bind this process; where they don't,
    // the expectation below could not hold.
    if (std::ifstream(locked).good())
        GTEST_SKIP() << "running as root: a file without permissions is still readable";
    EXPECT_EQ(U"", ReadTextFile(locked)) << "unreadable file";
}

TEST(TextBoxText, TheBoxHandsParagraphsToTheEngineWithCrLf) {
    struct Row {
        const char* why;
        std::u32string shown;
        std::u32string handed;
    };
    const std::vector<Row> rows = {
        {"CR LF paragraphs come back as CR LF", U"Uno\r\nDue\r\n\r\nTre", U"Uno\r\nDue\r\n\r\nTre"},
        {"LF line ends of a Unix file become CR LF", U"Uno\nDue\n", U"Uno\r\nDue\r\n"},
        {"a lone CR is a line end of the box too", U"Uno\rDue", U"Uno\r\nDue"},
        {"no-break spaces and tabs are kept", U"1\u00A0000\tcittà", U"1\u00A0000\tcittà"},
        {"the empty text stays empty", U"", U""},
    };
    QPlainTextEdit box;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The box keeps paragraphs, not the line ends that separated them, so all three kinds come
        // back as CR LF. QPlainTextEdit's own toPlainText turns U+00A0 into a plain space, which
        // the no-break space row would catch.
        box.setPlainText(TextForTextBox(row.shown));
        EXPECT_EQ(Utf8(row.handed), Utf8(TextOfTextBox(box)));
    }
}

TEST(TextBoxText, ALineBreakTypedInTheBoxIsAParagraphForTheEngine) {
    QPlainTextEdit box;
    box.setPlainText("Prima");
    // After setPlainText the cursor stands at the start; without this move the new text would land
    // before "Prima".
    box.moveCursor(QTextCursor::End);
    box.insertPlainText("\nSeconda");
    // U+2028 breaks the line inside the same block, whereas "\n" starts a new block, so reading
    // block by block alone would miss this break.
    box.textCursor().insertText(QString(QChar::LineSeparator) + "Terza");
    EXPECT_EQ("Prima\r\nSeconda\r\nTerza", Utf8(TextOfTextBox(box)));
}

}  // namespace
}  // namespace impaginatore::demo
