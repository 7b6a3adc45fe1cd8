#pragma once

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    std::string out_;
};

// The file structure of a PDF: numbered objects written one after another as they are made, the
// cross-reference table of their offsets and the trailer at the end. Only the offsets stay in
// memory, so a job of any length costs the same memory.
//
// Writes go through a buffer to the device; a refused write raises PdfWriteError.
class PdfWriter {
  public:
    explicit PdfWriter(QIODevice& device, int compression);
    ~PdfWriter() = default;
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

    // Writes the cross-reference table and the trailer; `root` and `info` are object ids.
    void Finish(int root, int info);
    // Sends the buffered bytes to the device.
    void Flush();

  private:
    void Append(std::string_view bytes);
    void WriteAll(std::string_view bytes);
    void BeginObject(int id);

    QIODevice& device_;
    int compression_;
    Deflater deflater_;
    std::string buffer_;
    int64_t written_ = 0;           // bytes handed to the device so far
    std::vector<int64_t> offsets_;  // offsets_[id - 1]; -1 while only reserved
};

}  // namespace impaginatore::host::pdf
