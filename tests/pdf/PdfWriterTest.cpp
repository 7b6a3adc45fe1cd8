// The printers' PDF writer on its own: the numbers it writes and the rounding behind them,
// compressed streams that inflate to exactly what an uncompressed job holds, the file's version
// and identifiers, and a device that fills up.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QRawFont>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfJob.h"
#include "pdf/PdfWriter.h"
#include "pdf/Rounding.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PdfFileChecks.h"

namespace impaginatore::testing {
namespace {

using host::pdf::PdfJob;
using host::pdf::PdfWriteError;
using host::pdf::PdfWriter;

// The writer on the caller's thread and on its workers: both must make the same file.
const std::vector<std::pair<const char*, PdfWriter::Threading>> kThreadings = {
    {"on the caller's thread", PdfWriter::Threading::kInline},
    {"on the workers", PdfWriter::Threading::kWorker},
};

TEST(PdfWriter, NumbersAreShortestFixedPoint) {
    struct Row {
        const char* why;
        double value;
        int decimals;
        const char* written;
    };
    const std::vector<Row> rows = {
        {"zero", 0, 3, "0"},
        {"an integer", 100, 2, "100"},
        {"trailing zeros dropped", 12.5, 4, "12.5"},
        {"leading zeros of the fraction kept", 0.007, 3, "0.007"},
        {"zeros inside the fraction kept", 3.0405, 4, "3.0405"},
        {"negative", -12.25, 2, "-12.25"},
        {"negative below one", -0.05, 3, "-0.05"},
        {"rounds to nearest", 2.71828, 3, "2.718"},
        {"rounds up into the integer part", 9.9996, 3, "10"},
        {"halves away from zero", -2.5, 0, "-3"},
        {"a negative that rounds to zero has no sign", -0.0004, 3, "0"},
        {"one decimal, for glyph adjustments", -123.4, 1, "-123.4"},
        {"six decimals at most", 1.23456789, 9, "1.234568"},
        {"no decimals below zero", 7.4, -2, "7"},
        {"the largest written", 1e12, 6, "1000000000000"},
        {"beyond it: zero", 1e13, 3, "0"},
        {"not a number: zero", std::numeric_limits<double>::quiet_NaN(), 3, "0"},
        {"infinity: zero", -std::numeric_limits<double>::infinity(), 3, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::string appended = "x";
        host::pdf::AppendNumber(appended, row.value, row.decimals);
        EXPECT_EQ(std::string("x") + row.written, appended);
        char room[host::pdf::kMaxNumberChars];
        const char* end = host::pdf::FormatNumber(room, row.value, row.decimals);
        EXPECT_EQ(row.written, std::string(static_cast<const char*>(room), end));
    }
}

// Every count of tenths that a glyph adjustment on a page can have, and magnitudes up to the
// largest FormatNumber writes, come out as FormatNumber writes the same value.
TEST(PdfWriter, TenthsAreWrittenAsNumbersWithOneDecimal) {
    const auto expectSame = [](int64_t tenths) {
        char expected[host::pdf::kMaxNumberChars];
        char written[host::pdf::kMaxNumberChars];
        const char* expectedEnd =
            host::pdf::FormatNumber(expected, static_cast<double>(tenths) / 10, 1);
        const char* writtenEnd = host::pdf::FormatTenths(written, tenths);
        return std::string_view(expected, static_cast<size_t>(expectedEnd - expected)) ==
               std::string_view(written, static_cast<size_t>(writtenEnd - written));
    };
    for (int64_t tenths = -3000000; tenths <= 3000000; ++tenths)
        ASSERT_TRUE(expectSame(tenths)) << tenths;
    for (int64_t power = 10; power <= 10000000000000; power *= 10) {
        for (int64_t near = -11; near <= 11 && power + near <= 10000000000000; ++near) {
            ASSERT_TRUE(expectSame(power + near)) << power + near;
            ASSERT_TRUE(expectSame(-power - near)) << -power - near;
        }
    }
    struct Row {
        const char* why;
        int64_t tenths;
        const char* written;
    };
    const std::vector<Row> rows = {
        {"zero", 0, "0"},
        {"a tenth", 1, "0.1"},
        {"minus half", -5, "-0.5"},
        {"whole units lose their decimal", -120, "-12"},
        {"units and a tenth", 12345, "1234.5"},
        {"the largest FormatNumber writes", 10000000000000, "1000000000000"},
    };
    for (const Row& row : rows) {
        char room[host::pdf::kMaxNumberChars];
        const char* end = host::pdf::FormatTenths(room, row.tenths);
        EXPECT_EQ(row.written, std::string(static_cast<const char*>(room), end)) << row.why;
    }
}

// The inline rounding gives std::round's integer for every value the page content rounds.
TEST(PdfWriter, RoundingHalvesAwayFromZeroAsStdRound) {
    const double belowHalf = std::nextafter(0.5, 0.0);
    const double twoTo52 = 4503599627370496.0;
    std::vector<double> values = {
        0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, belowHalf, -belowHalf,
        std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0), 1e-300, -1e-300,
        std::nextafter(2.5, 0.0), std::nextafter(-2.5, 0.0), twoTo52 - 0.5, -(twoTo52 - 0.5),
        twoTo52 - 1.5, twoTo52, twoTo52 + 2, -twoTo52 * 2, 1e13 - 0.5, -1e13 + 0.5, 1e15 + 0.5,
    };
    // Quarters, and values on either side of each half, across the range of adjustments.
    for (int quarter = -400000; quarter <= 400000; ++quarter) {
        const double value = quarter / 4.0;
        values.push_back(value);
        values.push_back(std::nextafter(value, -1e9));
        values.push_back(std::nextafter(value, 1e9));
    }
    // Quotients as the adjustments are made: a gap over a glyph unit, in tenths.
    uint32_t state = 88172645u;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double gap = (static_cast<double>(state) / 4294967296.0 - 0.5) * 4000;
        values.push_back(-gap / (0.11 + (i % 50) * 0.037) * 10);
    }
    for (double value : values)
        ASSERT_EQ(static_cast<int64_t>(std::round(value)), host::pdf::RoundHalfAway(value))
            << std::hexfloat << value;
}

// Rounded from the product by the reciprocal, an adjustment comes out as from the quotient, or
// the product says it cannot tell: the quotients of random gaps and glyph units, and quotients
// within a few units in the last place of a half, where the two may fall either side of it.
TEST(PdfWriter, RoundingFromAProductAgreesWithTheQuotient) {
    uint32_t state = 2463534242u;
    const auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0;
    };
    int unsure = 0;
    int agreed = 0;
    const auto expectAgree = [&](double gap, double twipsPerUnit) {
        const double quotient = -gap / twipsPerUnit * 10;
        int64_t rounded = 0;
        if (!host::pdf::RoundHalfAwayNear(-gap * (10 / twipsPerUnit), rounded)) {
            ++unsure;
            return true;
        }
        ++agreed;
        return rounded == static_cast<int64_t>(std::round(quotient));
    };
    for (int i = 0; i < 300000; ++i) {
        const double twipsPerUnit = 0.02 + random() * 2;  // 1 to 100 points
        const double gap = (random() - 0.5) * 20000;
        ASSERT_TRUE(expectAgree(gap, twipsPerUnit)) << std::hexfloat << gap << " " << twipsPerUnit;
    }
    EXPECT_GT(agreed, 299000) << "the product tells almost every rounding";
    for (int i = 0; i < 20000; ++i) {
        const double twipsPerUnit = 0.02 + random() * 2;
        const double half = std::floor((random() - 0.5) * 200000) + 0.5;
        double gap = -half * twipsPerUnit / 10;
        for (int step = 0; step < 12; ++step)
            gap = std::nextafter(gap, 0.0);
        for (int step = 0; step < 24; ++step) {
            ASSERT_TRUE(expectAgree(gap, twipsPerUnit))
                << std::hexfloat << gap << " " << twipsPerUnit;
            gap = std::nextafter(gap, gap < 0 ? -1e9 : 1e9);
        }
    }
    EXPECT_GT(unsure, 0) << "some quotients lie too close to a half for the product";
    int64_t rounded = 0;
    EXPECT_FALSE(host::pdf::RoundHalfAwayNear(1e12, rounded));
    EXPECT_FALSE(host::pdf::RoundHalfAwayNear(std::numeric_limits<double>::quiet_NaN(), rounded));
    EXPECT_FALSE(host::pdf::RoundHalfAwayNear(-std::numeric_limits<double>::infinity(), rounded));
}

TEST(PdfWriter, IntegersAndHexDigits) {
    std::string out;
    host::pdf::AppendInt(out, -9223372036854775807LL);
    EXPECT_EQ("-9223372036854775807", out);
    out.clear();
    for (uint32_t value : {0x0u, 0x9u, 0xA0u, 0x0F1Eu, 0xFFFFu, 0x1ABCDu})
        host::pdf::AppendHex16(out, value);
    EXPECT_EQ("0000000900A00F1EFFFFABCD", out) << "four digits, upper case, the low 16 bits";
}

// Every object's offset in the cross-reference table lands on its "N 0 obj".
void ExpectOffsetsMatch(const std::string& file) {
    const size_t xref = std::stoul(file.substr(file.rfind("startxref\n") + 10));
    ASSERT_EQ(0u, file.compare(xref, 5, "xref\n"));
    std::istringstream table(file.substr(xref + 5));
    int first = 0;
    int count = 0;
    table >> first >> count;
    for (int id = 0; id < count; ++id) {
        int64_t offset = 0;
        int generation = 0;
        std::string kind;
        table >> offset >> generation >> kind;
        if (kind == "n") {
            const std::string start = std::to_string(id) + " 0 obj\n";
            EXPECT_EQ(0, file.compare(static_cast<size_t>(offset), start.size(), start))
                << "object " << id;
        }
    }
}

// A job of many pages, each line at its own place, so that page streams differ.
void PrintedJob(int compression, QIODevice& device, PdfWriter::Threading threading) {
    QFile font(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly));
    const QRawFont face(font.readAll(), 220);
    const QList<quint32> glyphs =
        face.glyphIndexesForString(QStringLiteral("The quick brown fox jumps over 13 lazy dogs."));
    const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF pen;
    for (const QPointF& advance : advances) {
        positions.push_back(pen);
        pen += advance + QPointF(0.37, 0);  // spaced out: the glyphs are adjusted
    }
    PdfJob job(device, compression, threading);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    for (int page = 0; page < 40; ++page) {
        job.BeginPage(a4);
        for (int line = 0; line < 50; ++line) {
            job.SetColour(QColor(line * 5, page, 0));
            job.DrawGlyphs(job.FontOf(face), face, glyphs.constData(), positions.constData(),
                           glyphs.size(), QPointF(page * 3 + line, 250.0 * line));
        }
        job.EndPage();
    }
    job.Finish(QStringLiteral("streams"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

TEST(PdfWriter, CompressedStreamsInflateToTheUncompressedJob) {
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    PrintedJob(0, plain, PdfWriter::Threading::kInline);
    const std::string plainFile = plain.data().toStdString();
    ExpectOffsetsMatch(plainFile);
    const std::vector<PdfStream> expected = StreamsOf(plainFile);
    ASSERT_GT(expected.size(), 40u) << "a content stream a page, and the font's";

    for (const auto& [why, threading] : kThreadings) {
        SCOPED_TRACE(why);
        QBuffer compressed;
        compressed.open(QIODevice::WriteOnly);
        PrintedJob(1, compressed, threading);
        const std::string compressedFile = compressed.data().toStdString();
        ExpectOffsetsMatch(compressedFile);
        EXPECT_LT(compressedFile.size() * 3, plainFile.size());
        const std::vector<PdfStream> streams = StreamsOf(compressedFile);
        ASSERT_EQ(expected.size(), streams.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            SCOPED_TRACE("stream " + std::to_string(i));
            ASSERT_EQ(std::string::npos, expected[i].dictionary.find("/Filter"));
            ASSERT_NE(std::string::npos, streams[i].dictionary.find("/Filter/FlateDecode"));
            EXPECT_EQ(expected[i].data, Inflated(streams[i].data));
        }

        // Not compressed, the worker writes the very same bytes.
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        PrintedJob(0, again, threading);
        EXPECT_TRUE(again.data() == plain.data());
    }
}

// Pages of uneven weight with pictures between them: a page of hundreds of lines beside pages
// of one line and pictures large and small, so that the writer's workers finish them out of
// order. Every picture has pixels of its own (the job writes each once).
void UnevenJob(QIODevice& device, PdfWriter::Threading threading) {
    QFile font(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly));
    const QRawFont face(font.readAll(), 220);
    const QList<quint32> glyphs =
        face.glyphIndexesForString(QStringLiteral("Pack my box with five dozen liquor jugs."));
    QList<QPointF> positions;
    QPointF pen;
    for (const QPointF& advance : face.advancesForGlyphIndexes(glyphs)) {
        positions.push_back(pen);
        pen += advance + QPointF(0.41, 0);
    }
    PdfJob job(device, 6, threading);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    for (int page = 0; page < 60; ++page) {
        job.BeginPage(a4);
        const int lines = page % 7 == 0 ? 400 : 1 + page % 3;
        for (int line = 0; line < lines; ++line)
            job.DrawGlyphs(job.FontOf(face), face, glyphs.constData(), positions.constData(),
                           glyphs.size(), QPointF(page + line % 50, 40.0 * line));
        if (page % 5 == 2) {
            // Noise compresses slowly; its size changes from picture to picture.
            const int side = page % 10 == 2 ? 600 : 20;
            auto pixels = std::make_shared<PixelImage>();
            pixels->widthPixels = side;
            pixels->heightPixels = side;
            uint32_t state = 2463534242u + static_cast<uint32_t>(page);
            for (int i = 0; i < side * side; ++i) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                pixels->argb.push_back(0xFF000000u | (state & 0xFFFFFFu));
            }
            QImage image(side, side, QImage::Format_ARGB32);
            std::memcpy(image.bits(), pixels->argb.data(), pixels->argb.size() * 4);
            job.DrawImage(Picture(pixels, side * 10, side * 10), image, QRectF(0, 0, 1440, 1440));
        }
        job.EndPage();
    }
    job.Finish(QStringLiteral("uneven"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

// The workers make pages and pictures ready in any order, but the file is written in the
// order they were drawn: the very bytes the caller's thread writes alone.
TEST(PdfWriter, WorkersWriteTheFileTheCallersThreadWrites) {
    QBuffer alone;
    alone.open(QIODevice::WriteOnly);
    UnevenJob(alone, PdfWriter::Threading::kInline);
    ExpectOffsetsMatch(alone.data().toStdString());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QBuffer pooled;
        pooled.open(QIODevice::WriteOnly);
        UnevenJob(pooled, PdfWriter::Threading::kWorker);
        ASSERT_EQ(alone.data().size(), pooled.data().size());
        EXPECT_TRUE(alone.data() == pooled.data());
    }
}

// A job of one line, written into memory.
QByteArray OneLineJob(const QString& text, const QString& title, const QDateTime& created,
                      PdfWriter::Threading threading) {
    QFile font(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly));
    const QRawFont face(font.readAll(), 220);
    const QList<quint32> glyphs = face.glyphIndexesForString(text);
    QList<QPointF> positions;
    QPointF pen;
    for (const QPointF& advance : face.advancesForGlyphIndexes(glyphs)) {
        positions.push_back(pen);
        pen += advance;
    }
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    PdfJob job(file, 1, threading);
    job.BeginPage(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    job.DrawGlyphs(job.FontOf(face), face, glyphs.constData(), positions.constData(), glyphs.size(),
                   QPointF(1440, 1440));
    job.Finish(title, created);
    return file.data();
}

// Written into a file, as poppler reads files.
std::unique_ptr<PdfDocument> Read(const QByteArray& bytes, const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("job.pdf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    return std::make_unique<PdfDocument>(file.fileName());
}

const QDateTime kCreated(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);

// The text's marked-content spans (/ActualText) need PDF 1.5.
TEST(PdfWriter, FilesArePdf15) {
    const QByteArray bytes = OneLineJob(QStringLiteral("Version"), QStringLiteral("job"), kCreated,
                                        PdfWriter::Threading::kInline);
    ASSERT_TRUE(bytes.startsWith("%PDF-1.5\n%"));
    for (int i = 10; i < 14; ++i)
        EXPECT_GE(static_cast<uint8_t>(bytes[i]), 128) << "a binary comment";
    QTemporaryDir dir;
    EXPECT_EQ("1.5", Read(bytes, dir)->Version());
}

// The trailer's two identifiers, the same in a new file, come from the file's bytes: the same
// job has the same ones, wherever it is written, and a job that differs in anything has others.
TEST(PdfWriter, FilesAreIdentifiedByTheirBytes) {
    QTemporaryDir dir;
    const std::vector<std::string> id =
        Read(OneLineJob(QStringLiteral("Identified"), QStringLiteral("job"), kCreated,
                        PdfWriter::Threading::kInline),
             dir)
            ->Identifiers();
    ASSERT_EQ(2u, id.size());
    EXPECT_EQ(32u, id[0].size()) << id[0];
    EXPECT_EQ(id[0], id[1]) << "a new file's two identifiers are one";

    struct Row {
        const char* why;
        QString text;
        QString title;
        QDateTime created;
        PdfWriter::Threading threading;
        bool same;
    };
    const Row rows[] = {
        {"the same job again", "Identified", "job", kCreated, PdfWriter::Threading::kInline, true},
        {"the same job on the worker", "Identified", "job", kCreated, PdfWriter::Threading::kWorker,
         true},
        {"another line", "Identifies", "job", kCreated, PdfWriter::Threading::kInline, false},
        {"another title", "Identified", "job 2", kCreated, PdfWriter::Threading::kInline, false},
        {"a second later", "Identified", "job", kCreated.addSecs(1), PdfWriter::Threading::kInline,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::vector<std::string> other =
            Read(OneLineJob(row.text, row.title, row.created, row.threading), dir)->Identifiers();
        ASSERT_EQ(2u, other.size());
        EXPECT_EQ(other[0], other[1]);
        EXPECT_EQ(row.same, other[0] == id[0]) << other[0] << " against " << id[0];
    }
}

// A device that takes `room` bytes and refuses the rest, as a full disk does.
class FullDevice : public QIODevice {
  public:
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
    qint64 refusals = 0;
    qint64 taken = 0;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        const qint64 take = std::min(size, room_ - taken);
        if (take <= 0) {
            ++refusals;
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        taken += take;
        return take;
    }

  private:
    qint64 room_;
};

// A full device fails the job by its end at the latest, and after the refusal nothing more is
// offered to it: the job stops writing. Uncompressed, the job's pages fill the writer's buffer
// several times, so that the device fills while pages are still drawn.
TEST(PdfWriter, AFullDeviceFailsTheJob) {
    struct Row {
        const char* why;
        qint64 room;
        int compression;
    };
    const std::vector<Row> rows = {
        {"full from the start", 0, 0},
        {"full within the first buffer", 5000, 0},
        {"full after some pages", 300000, 0},
        {"full within the compressed job", 5000, 1},
    };
    for (const auto& [why, threading] : kThreadings) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(why) + ", " + row.why);
            FullDevice device(row.room);
            EXPECT_THROW(PrintedJob(row.compression, device, threading), PdfWriteError);
            EXPECT_EQ(row.room, device.taken);
            EXPECT_EQ(1, device.refusals);
            EXPECT_EQ(QStringLiteral("No space left on device"), device.errorString());
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
