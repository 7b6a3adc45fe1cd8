/*
 * Takes a PDF apart as bytes: a regular expression finds the streams, libdeflate unpacks their
 * data, and the qpdf program judges the file as a whole. StreamsOf yields data as stored, so a
 * compressed stream goes through Inflated before it can be read.
 */
#include "tests/host/PdfFileChecks.h"

#include <libdeflate.h>

#include <QProcess>
#include <regex>

namespace impaginatore::testing {

std::vector<PdfStream> StreamsOf(const std::string& file) {
    std::vector<PdfStream> streams;
    // The dictionary must stand on one line with /Length last: `<</Filter/FlateDecode/Length 42>>`
    // in object 5 gives id 5, dictionary `/Filter/FlateDecode` and 42 bytes of data.
    static const std::regex head(R"((\d+) 0 obj\n<<([^\n]*)/Length (\d+)>>\nstream\n)");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), head);
         it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position() + it->length());
        const size_t length = std::stoul((*it)[3]);
        streams.push_back({std::stoi((*it)[1]), (*it)[2], file.substr(at, length)});
        EXPECT_EQ(0u, file.compare(at + length, 10, "\nendstream")) << "object " << (*it)[1];
    }
    return streams;
}

std::string Inflated(const std::string& data) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::string out(data.size() * 8 + 1024, '\0');
    size_t size = 0;
    libdeflate_result result = LIBDEFLATE_INSUFFICIENT_SPACE;
    // The unpacked size is not known beforehand, so the buffer grows fourfold until the data fits:
    // 100 bytes start with 1824, then 7296. The step also runs after the last try, and the resize
    // below cuts the buffer to the size written.
    for (; result == LIBDEFLATE_INSUFFICIENT_SPACE; out.resize(out.size() * 4)) {
        result = libdeflate_zlib_decompress(decompressor, data.data(), data.size(), out.data(),
                                            out.size(), &size);
    }
    libdeflate_free_decompressor(decompressor);
    EXPECT_EQ(LIBDEFLATE_SUCCESS, result);
    out.resize(size);
    return out;
}

::testing::AssertionResult QpdfFindsNoErrors(const QString& path) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // Also false when qpdf could not be started.
    if (!qpdf.waitForFinished(30000))
        return ::testing::AssertionFailure() << "qpdf (scripts/install-deps) did not run";
    const QString report =
        QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    if (qpdf.exitCode() != 0 ||
        !report.contains(QStringLiteral("No syntax or stream encoding errors"))) {
        return ::testing::AssertionFailure() << report.toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace impaginatore::testing
