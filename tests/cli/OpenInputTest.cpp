// The tool's inputs are read a piece at a time from where they are kept, never held whole: a
// regular file from the disk at each pass, a stream as it comes when it is read once, or from a
// temporary copy when the job reads it twice. Whichever way, the text is the whole decode's, the
// encoding the one all of the bytes have (or, for a long stream read once, its first megabyte's),
// and what cannot be done fails with one line naming the input.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Layout.h"
#include "cli/core/OpenInput.h"
#include "cli/core/PageReader.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {
namespace {

// `fill` bytes of ASCII prose, paragraphs ended by LF, then `tail`.
std::string Prose(size_t fill, const std::string& tail = {}) {
    std::string text;
    for (size_t i = 0; text.size() < fill; ++i)
        text += (i % 13 == 12) ? "fine\n" : "parola ";
    text.resize(fill);
    return text + tail;
}

// Gives at most `most` bytes a read, as a pipe may.
class Trickle final : public ByteSource {
  public:
    Trickle(std::string bytes, size_t most) : bytes_(std::move(bytes)), most_(most) {}
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
        if (offset >= bytes_.size())
            return 0;
        const size_t n = std::min({size, most_, bytes_.size() - static_cast<size_t>(offset)});
        std::copy_n(bytes_.data() + offset, n, buffer);
        return n;
    }

  private:
    std::string bytes_;
    size_t most_;
};

EncodedInput Trickled(const std::string& bytes, size_t most) {
    return EncodedInput(std::make_shared<Trickle>(bytes, most), EncodingOf(bytes),
                        DecodeInput(bytes).InputCharacters(DecodeInput(bytes).text.size()));
}

InputText DecodeAll(const EncodedInput& input, size_t pieceBytes) {
    InputText joined;
    PieceDecoder decoder(input);
    while (decoder.DecodeNext(pieceBytes, joined.text, &joined.addedCarriageReturns)) {
    }
    EXPECT_TRUE(decoder.Done());
    return joined;
}

struct Row {
    const char* why;
    std::string bytes;
};

TEST(OpenInputTest, TheEncodingOfPiecesIsTheEncodingOfTheWhole) {
    const std::vector<Row> rows = {
        {"empty", ""},
        {"ASCII", "plain text\n"},
        {"two-, three- and four-byte characters", "\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a byte order mark, which is no character", "\xEF\xBB\xBFok"},
        {"only a byte order mark", "\xEF\xBB\xBF"},
        {"Windows-1252", "caff\xE8 perch\xE9"},
        {"a continuation byte alone", "a\x80z"},
        {"a sequence cut short at the end", "ok \xE2\x82"},
        {"a four-byte sequence cut short at the end", "ok \xF0\x9F\x98"},
        {"a lead byte followed by ASCII", "\xE2\x82Z tail"},
        {"an overlong form", "\xC0\x80 and \xE0\x80\x80"},
        {"a surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a byte that begins nothing", "\xF8\x88\x80\x80\x80"},
        {"valid, then one bad byte far on", Prose(5000, "\xE8")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, row.bytes.size() + 1}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            EncodingScan scan;
            for (size_t at = 0; at < row.bytes.size(); at += piece)
                scan.Add(std::string_view(row.bytes).substr(at, piece));
            EXPECT_EQ(whole.encoding, scan.Result());
            EXPECT_EQ(whole.InputCharacters(whole.text.size()), scan.Characters());
            EXPECT_EQ(row.bytes.size(), scan.Bytes());
            // A scan that does not count decides alike.
            EncodingScan uncounted(false);
            for (size_t at = 0; at < row.bytes.size(); at += piece)
                uncounted.Add(std::string_view(row.bytes).substr(at, piece));
            EXPECT_EQ(whole.encoding, uncounted.Result());
            EXPECT_EQ(row.bytes.size(), uncounted.Bytes());
        }
    }
}

// The scan counts characters eight bytes at a time: sequences of every length at every place in
// those eight, and stray continuation bytes, count as the whole text decodes them, whatever
// the pieces the bytes come in.
TEST(OpenInputTest, TheCharactersOfPiecesAreTheCharactersOfTheWhole) {
    const std::string kSequences[] = {"a", " ", "\xC3\xA8", "\xE2\x80\x9C", "\xF0\x9F\x98\x80", "z"};
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        while (bytes.size() < random() % 70)
            bytes += kSequences[random() % std::size(kSequences)];
        if (round % 4 == 3 && !bytes.empty())
            bytes[random() % bytes.size()] = '\x80';  // not UTF-8 now: counted as 8-bit text
        const InputText whole = DecodeInput(bytes);
        for (size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{9}, bytes.size() + 1}) {
            EncodingScan scan;
            for (size_t at = 0; at < bytes.size(); at += piece)
                scan.Add(std::string_view(bytes).substr(at, piece));
            ASSERT_EQ(whole.InputCharacters(whole.text.size()), scan.Characters())
                << "round " << round << ", pieces of " << piece;
        }
    }
}

// Inputs with their sequences and line ends across the reads of a source, and across the 64 KB
// the decoder reads at a time.
std::vector<Row> SourceRows() {
    constexpr size_t kStaged = 65536;
    return {
        {"empty", ""},
        {"UTF-8 with lone LFs", "uno\ndue \xC3\xA8\ntre\n"},
        {"Windows-1252", "caff\xE8\nperch\xE9\r\n\x93s\xEC\x94\n"},
        {"a byte order mark, then an LF at once", "\xEF\xBB\xBF\nok\n"},
        {"CR LF, lone CR, CR CR LF", "a\r\nb\rc\r\r\nd\n"},
        {"form feeds with and without their line end", "a\n\fb\f\nc\f\f\r\nd\n\f\n"},
        {"a four-byte character across each read of 64 KB",
         Prose(kStaged - 2, "\xF0\x9F\x98\x80 ") + Prose(kStaged - 1, "\xF0\x9F\x98\x80\n")},
        {"CR LF across a read", Prose(kStaged - 1, "\r\nrest\n")},
        {"a form feed at a read's end, its line end in the next",
         Prose(kStaged - 1, "\f\r\nnext page\n")},
        {"one paragraph of several reads", std::string(3 * kStaged + 17, 'x') + "\n" + Prose(5000)},
    };
}

TEST(OpenInputTest, ASourceReadInPiecesDecodesAsTheWhole) {
    for (const Row& row : SourceRows()) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        for (size_t most : {size_t{1}, size_t{3}, size_t{4096}, size_t{65536 + 7}}) {
            SCOPED_TRACE("reads of at most " + std::to_string(most) + " bytes");
            // Byte by byte the long rows would take long: pieces of one byte for the short ones.
            if (most < 4096 && row.bytes.size() > 100000)
                continue;
            const EncodedInput input = Trickled(row.bytes, most);
            for (size_t pieceBytes : {size_t{1}, size_t{5}, size_t{65536}}) {
                SCOPED_TRACE("decoded in pieces of " + std::to_string(pieceBytes));
                const InputText joined = DecodeAll(input, pieceBytes);
                EXPECT_TRUE(whole.text == joined.text);
                EXPECT_EQ(whole.addedCarriageReturns, joined.addedCarriageReturns);
            }
            EXPECT_EQ(whole.InputCharacters(whole.text.size() / 2),
                      InputCharacters(input, whole.text.size() / 2));
        }
    }
}

TEST(OpenInputTest, PagesReadFromASourceInViewsOfAtMostSoManyCharacters) {
    for (const Row& row : SourceRows()) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        const std::vector<std::u32string_view> expected = SplitPages(whole.text);
        const EncodedInput input = Trickled(row.bytes, 4096);
        for (const auto& [atLeast, atMost] : std::vector<std::pair<size_t, size_t>>{
                 {0, 1}, {0, 7}, {4096, 5000}, {100000, 100000}, {10, SIZE_MAX}}) {
            SCOPED_TRACE("views of at least " + std::to_string(atLeast) + ", at most " +
                         std::to_string(atMost));
            PageReader reader(input, 4096);
            std::vector<std::u32string> pages;
            while (reader.NextPage()) {
                std::u32string page;
                bool endedWithCr = false;
                while (!reader.AtPageEnd()) {
                    const std::u32string_view view = reader.Ahead(atLeast, atMost);
                    ASSERT_FALSE(view.empty());
                    // One past the bound only to keep a CR with its LF.
                    ASSERT_LE(view.size(), atMost == SIZE_MAX ? atMost : atMost + 1);
                    if (view.size() > atMost) {
                        EXPECT_TRUE(view.ends_with(U"\r\n"));
                    }
                    if (endedWithCr) {
                        EXPECT_NE(U'\n', view.front()) << "a view ended between a CR and its LF";
                    }
                    endedWithCr = view.back() == U'\r';
                    page += view;
                    reader.Skip(view.size());
                }
                pages.push_back(std::move(page));
            }
            ASSERT_EQ(expected.size(), pages.size());
            for (size_t i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(expected[i] == pages[i]) << "page " << i + 1;
        }
    }
}

// A temporary folder, removed with what is in it.
class Folder {
  public:
    Folder() {
        char name[] = "/tmp/impagina-input-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

  private:
    std::string path_;
};

// A FIFO in `folder` fed `bytes` by a thread, which the test joins.
class Fifo {
  public:
    Fifo(const Folder& folder, std::string bytes) : path_(folder.Path("fifo")) {
        EXPECT_EQ(0, mkfifo(path_.c_str(), 0600));
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            std::FILE* out = std::fopen(path_.c_str(), "wb");
            if (!out)
                return;
            written_ = std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        });
    }
    ~Fifo() {
        if (writer_.joinable())
            writer_.join();
    }
    const std::string& Path() const { return path_; }
    // Once the writer is done.
    size_t Written() {
        if (writer_.joinable())
            writer_.join();
        return written_;
    }

  private:
    std::string path_;
    std::thread writer_;
    size_t written_ = 0;
};

std::string FailureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

TEST(OpenInputTest, ARegularFileIsReadAgainFromTheDisk) {
    const Folder folder;
    const std::string bytes = Prose(3 << 20, "caff\xE8\n");
    const std::string path = folder.Write("text.txt", bytes);
    const EncodedInput input = OpenInput(path);
    const InputText whole = DecodeInput(bytes);
    EXPECT_TRUE(input.Rereadable());
    EXPECT_EQ(Encoding::Windows1252, input.TextEncoding()) << "the last byte decides";
    EXPECT_EQ(bytes.size(), input.Characters());
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_TRUE(whole.text == DecodeAll(input, 65536).text);
    }
    // Cut short between passes: what was counted cannot be printed.
    ASSERT_EQ(0, truncate(path.c_str(), 1000));
    EXPECT_EQ("'" + path + "' became shorter while it was being printed",
              FailureOf([&] { DecodeAll(input, 65536); }));
}

// A regular file's scan decides its encoding only; its characters are counted by decoding it
// again: multi-byte characters, added CRs and a byte order mark counted as the whole decode.
TEST(OpenInputTest, ARegularFilesCharactersAreThoseOfItsWholeDecode) {
    const std::string utf16 = std::string("\xFF\xFE") + std::string("a\0\n\0\xE8\0", 6);
    const Row rows[] = {
        {"UTF-8, lone LFs", Prose(70000, "caff\xC3\xA8\nperch\xC3\xA9\n")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + Prose(300, "\xE2\x82\xAC\n")},
        {"Windows-1252", Prose(300, "caff\xE8\r\n")},
        {"UTF-16LE with its mark", utf16},
    };
    const Folder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const EncodedInput input = OpenInput(folder.Write("text.txt", row.bytes));
        const InputText whole = DecodeInput(row.bytes);
        EXPECT_EQ(whole.encoding, input.TextEncoding());
        EXPECT_EQ(whole.InputCharacters(whole.text.size()), input.Characters());
    }
}

TEST(OpenInputTest, StreamsAreKeptOnlyWhenTheJobReadsThemTwice) {
    constexpr size_t kAhead = kStreamReadAhead;
    struct StreamRow {
        const char* why;
        std::string bytes;
        std::string againFor;
        bool rereadable;
        Encoding encoding;
        std::u32string text;  // empty: the whole decode's
    };
    const std::string bad = Prose(kAhead + 5000, "caff\xE8\n");
    std::u32string badAsUtf8 = DecodeInput(Prose(kAhead + 5000, "caff")).text;
    badAsUtf8 += U"\u00E8\r\n";  // the byte taken as Windows-1252 where it stands
    // UTF-16LE with its mark, an è at the end: only the mark tells the encoding.
    std::string utf16 = "\xFF\xFE";
    for (char c : Prose(kAhead + 5000, "caff\xE8\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const StreamRow rows[] = {
        {"short: read to its end, decided on all of it", "caff\xE8\n", "", true,
         Encoding::Windows1252, U""},
        {"long, read once as it comes", Prose(3 * kAhead, "\xC3\xA8\n"), "", false, Encoding::Utf8,
         U""},
        {"long, read once: a bad byte past the first megabyte is its Windows-1252 character", bad,
         "", false, Encoding::Utf8, badAsUtf8},
        {"long, read twice: kept in a temporary file, decided on all of it", bad, "--fit", true,
         Encoding::Windows1252, U""},
        {"long UTF-16LE read once: its mark decides at once", utf16, "", false,
         Encoding::Utf16Le, U""},
        {"long UTF-16LE read twice", utf16, "--fit", true, Encoding::Utf16Le, U""},
    };
    for (const StreamRow& row : rows) {
        SCOPED_TRACE(row.why);
        const Folder folder;
        Fifo fifo(folder, row.bytes);
        const EncodedInput input = OpenInput(fifo.Path(), row.againFor);
        EXPECT_EQ(row.rereadable, input.Rereadable());
        EXPECT_EQ(row.encoding, input.TextEncoding());
        const std::u32string expected = row.text.empty() ? DecodeInput(row.bytes).text : row.text;
        EXPECT_TRUE(expected == DecodeAll(input, 65536).text);
        EXPECT_EQ(row.bytes.size(), fifo.Written());
        if (row.rereadable) {
            EXPECT_TRUE(expected == DecodeAll(input, 65536).text) << "read again";
            EXPECT_EQ(DecodeInput(row.bytes).InputCharacters(expected.size()), input.Characters());
        } else {
            EXPECT_EQ("'" + fifo.Path() + "' can be read only once",
                      FailureOf([&] { DecodeAll(input, 65536); }));
        }
    }
}

TEST(OpenInputTest, ADeviceThatGoesOnIsRefusedWhenTheJobReadsItTwice) {
    EXPECT_EQ(
        "'/dev/zero' is a device that goes on past 1 MB, and %P in --header or --footer needs its "
        "text twice: save the text to a file first",
        FailureOf([] { OpenInput("/dev/zero", "%P in --header or --footer"); }));
    // Read once, it is read as it comes, as far as the job goes.
    const EncodedInput zeros = OpenInput("/dev/zero");
    EXPECT_FALSE(zeros.Rereadable());
    PieceDecoder decoder(zeros);
    std::u32string text;
    for (int piece = 0; piece < 64; ++piece)
        ASSERT_TRUE(decoder.DecodeNext(65536, text));
    EXPECT_EQ(std::u32string(64 * 65536, U'\0'), text);
    // A device that ends soon is kept in memory.
    const EncodedInput empty = OpenInput("/dev/null", "--fit");
    EXPECT_TRUE(empty.Rereadable());
    EXPECT_EQ(0U, empty.Characters());
}

TEST(OpenInputTest, WhatCannotBeReadOrKeptFailsNamingTheInput) {
    const Folder folder;
    EXPECT_EQ("cannot read '" + folder.Path("missing.txt") + "': No such file or directory",
              FailureOf([&] { OpenInput(folder.Path("missing.txt")); }));
    EXPECT_EQ("'" + folder.Path("") + "' is a folder, not a text file",
              FailureOf([&] { OpenInput(folder.Path("")); }));
    // A stream the job reads twice, with nowhere to keep it (its writer then meets a FIFO that
    // nobody reads).
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(0, setenv("TMPDIR", folder.Path("gone").c_str(), 1));
    Fifo fifo(folder, Prose(kStreamReadAhead + 10));
    EXPECT_EQ("cannot keep '" + fifo.Path() + "' for a second reading: no temporary file in " +
                  folder.Path("gone") + ": No such file or directory",
              FailureOf([&] { OpenInput(fifo.Path(), "--fit"); }));
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace impaginatore::cli
