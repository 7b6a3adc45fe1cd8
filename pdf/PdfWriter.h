#pragma once

#include <QIODevice>
#include <QString>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PageContent.h"

namespace impaginatore::host::pdf {

// Raised when the output device refuses bytes. The device knows why (QIODevice::errorString).
struct PdfWriteError {};

// Appends PDF numbers and strings to a buffer: numbers in the shortest decimal form that keeps
// `decimals` places, names and strings escaped as PDF wants them.
void AppendNumber(std::string& out, double value, int decimals = 3);
void AppendInt(std::string& out, int64_t value);
void AppendHex16(std::string& out, uint32_t value);  // four hex digits
// A text string for the document's information: ASCII as a literal string, anything else as
// UTF-16BE with its byte-order mark, in hex.
void AppendTextString(std::string& out, const QString& text);

// The same numbers written at `at`, into room the caller has made (at most kMaxNumberChars
// bytes a number, 4 a hex value); each returns the end of what it wrote. The page content uses
// them to fill a line's text with one resize.
constexpr size_t kMaxNumberChars = 24;
char* FormatInt(char* at, int64_t value);
char* FormatNumber(char* at, double value, int decimals = 3);
char* FormatHex16(char* at, uint32_t value);
// `tenths` / 10, as FormatNumber writes it with one decimal for any |tenths| up to 10^13 (what
// it writes for a value up to 10^12): the glyph adjustments, which the page content has as
// whole tenths already.
// Inline: the page content writes one for a word's edge in a justified line.
inline char* FormatTenths(char* at, int64_t tenths) {
    uint64_t magnitude = static_cast<uint64_t>(tenths);
    if (tenths < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;
    }
    at = std::to_chars(at, at + kMaxNumberChars, magnitude / 10).ptr;
    if (const auto tenth = static_cast<char>(magnitude % 10); tenth != 0) {
        at[0] = '.';
        at[1] = static_cast<char>('0' + tenth);
        at += 2;
    }
    return at;
}

// Deflate in the zlib format (what /FlateDecode reads) at one of libdeflate's levels (1-12, 0:
// stored), its compressor kept from stream to stream: making it anew for each page costs more
// than compressing a small page.
class Deflater {
  public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // The compressed form of `data`, valid until the next call.
    std::string_view Compress(std::string_view data);

  private:
    struct State;
    std::unique_ptr<State> state_;
    // Room for the bound of the largest stream yet, left uninitialised: of a bound the size of
    // a picture's samples, only the pages the compressed bytes fill are ever touched.
    std::unique_ptr<char[]> out_;
    size_t room_ = 0;
};

// The file structure of a PDF: numbered objects written one after another as they are made, the
// cross-reference table of their offsets and the trailer at the end. The trailer's identifier
// (/ID) is the MD5 digest of the cross-reference table and of the count, CRC-32 and Adler-32 of
// the bytes before the trailer, taken as they are written. Only the offsets stay in memory, so
// a job of any length costs the same memory.
//
// With more than one processor to run on, the objects are made ready (pages turned into their
// content streams, streams compressed) by a pool of worker threads of the writer's own, one for
// each processor the process may use but the caller's, while the caller goes on drawing; they
// are written in the order they were given, by one worker at a time. The caller's calls only
// queue them, a few at most (a call waits while the queue is full), so memory stays flat. The
// device is then the workers' until Finish returns, a write fails or the writer is destroyed.
//
// Writes go through a buffer to the device. A refused write raises PdfWriteError, from the
// call that meets it or, on a worker, from the caller's next call (Finish at the latest);
// nothing more is written after it. A worker that runs out of memory fails the same way, with
// std::bad_alloc.
class PdfWriter {
  public:
    enum class Threading {
        kAuto,    // workers when the process may run on more than one processor
        kInline,  // everything on the caller's thread
        kWorker,  // workers (one at least), whatever the processors
    };

    PdfWriter(QIODevice& device, int compression, Threading threading = Threading::kAuto);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    int Compression() const { return compression_; }

    // A number for an object to be written later (pages refer to fonts written at the end).
    int Reserve();
    // Writes object `id` (reserved, or 0 for a new one) with `body` between obj and endobj.
    int WriteObject(std::string_view body, int id = 0);
    // Writes a stream object: `dictionary` holds the entries other than /Length and /Filter;
    // `data` is compressed when `compress` (and the level is not 0).
    int WriteStream(std::string_view dictionary, std::string_view data, bool compress = true,
                    int id = 0);
    // Writes a page's content stream, compressed, from its record; `content` is left empty.
    int WritePage(PageContent& content, int id = 0);

    // Writes the cross-reference table and the trailer, `root` and `info` being object ids, and
    // sends everything to the device.
    void Finish(int root, int info);

  private:
    class Output;
    struct Piece;
    class Worker;
    void Put(int id, bool stream, bool compress, std::string_view dictionary,
             std::string_view data, PageContent* page = nullptr);

    int compression_;
    int reserved_ = 0;  // object numbers given out
    std::unique_ptr<Output> output_;
    std::unique_ptr<Worker> worker_;  // null when the caller's thread writes
    ByteBuffer rendered_;             // a page's content stream, when the caller's thread writes
};

}  // namespace impaginatore::host::pdf
