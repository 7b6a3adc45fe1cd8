#include "host/pdf/PdfWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace impaginatore::host::pdf {

namespace {
// Bytes gathered before they go to the device: large writes keep the system calls few.
constexpr size_t kBufferSize = 1 << 18;
constexpr char kHex[] = "0123456789ABCDEF";

// The two hex digits of every byte, so that a glyph id takes two copies.
constexpr auto kHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (size_t byte = 0; byte < pairs.size(); ++byte)
        pairs[byte] = {kHex[byte >> 4], kHex[byte & 0xF]};
    return pairs;
}();
}  // namespace

char* FormatInt(char* at, int64_t value) {
    return std::to_chars(at, at + kMaxNumberChars, value).ptr;
}

char* FormatNumber(char* at, double value, int decimals) {
    // Fixed point in integers: a page holds tens of thousands of numbers, and this is the
    // writer's hottest path.
    static constexpr int64_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const int64_t scale = kScales[decimals];
    if (!std::isfinite(value) || std::abs(value) > 1e12)
        value = 0;
    int64_t scaled = std::llround(value * static_cast<double>(scale));
    if (scaled == 0) {
        *at = '0';
        return at + 1;
    }
    if (scaled < 0) {
        *at++ = '-';
        scaled = -scaled;
    }
    at = FormatInt(at, scaled / scale);
    int64_t fraction = scaled % scale;
    if (fraction == 0)
        return at;
    // The fraction's digits, trailing zeros dropped.
    int length = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --length;
    }
    *at = '.';
    for (int i = length; i > 0; --i) {
        at[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return at + 1 + length;
}

char* FormatHex16(char* at, uint32_t value) {
    std::memcpy(at, kHexPairs[(value >> 8) & 0xFF].data(), 2);
    std::memcpy(at + 2, kHexPairs[value & 0xFF].data(), 2);
    return at + 4;
}

void AppendInt(std::string& out, int64_t value) {
    char digits[kMaxNumberChars];
    out.append(digits, FormatInt(digits, value));
}

void AppendNumber(std::string& out, double value, int decimals) {
    char digits[kMaxNumberChars];
    out.append(digits, FormatNumber(digits, value, decimals));
}

void AppendHex16(std::string& out, uint32_t value) {
    char digits[4];
    out.append(digits, FormatHex16(digits, value));
}

void AppendTextString(std::string& out, const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii) {
        out += '(';
        for (QChar c : text) {
            const char byte = static_cast<char>(c.unicode());
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            out += byte;
        }
        out += ')';
        return;
    }
    out += "<FEFF";
    for (QChar c : text)
        AppendHex16(out, c.unicode());
    out += '>';
}

struct Deflater::State {
    libdeflate_compressor* compressor = nullptr;
};

Deflater::Deflater(int level) : state_(std::make_unique<State>()) {
    state_->compressor = libdeflate_alloc_compressor(std::clamp(level, 0, 12));
    if (!state_->compressor)
        throw std::bad_alloc();
}

Deflater::~Deflater() {
    libdeflate_free_compressor(state_->compressor);
}

std::string_view Deflater::Compress(std::string_view data) {
    // The whole stream at once into a buffer of the bound's size, which it always fits.
    out_.resize(libdeflate_zlib_compress_bound(state_->compressor, data.size()));
    const size_t size = libdeflate_zlib_compress(state_->compressor, data.data(), data.size(),
                                                 out_.data(), out_.size());
    if (size == 0)
        throw std::bad_alloc();  // the bound was too small: cannot happen
    return std::string_view(out_.data(), size);
}

PdfWriter::PdfWriter(QIODevice& device, int compression)
    : device_(device), compression_(compression), deflater_(compression) {
    buffer_.reserve(kBufferSize);
    // The binary comment tells transports that the file is not text.
    Append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfWriter::Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize)
        Flush();
    if (bytes.size() >= kBufferSize) {
        // Large streams (pictures, fonts) go straight to the device.
        WriteAll(bytes);
        return;
    }
    buffer_.append(bytes);
}

void PdfWriter::WriteAll(std::string_view bytes) {
    // A device may take part of a write (a disk that fills up): the rest is offered again, so
    // that the write that fails leaves the device's reason behind.
    while (!bytes.empty()) {
        const qint64 taken = device_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (taken <= 0)
            throw PdfWriteError{};
        written_ += taken;
        bytes.remove_prefix(static_cast<size_t>(taken));
    }
}

void PdfWriter::Flush() {
    WriteAll(buffer_);
    buffer_.clear();
}

int PdfWriter::Reserve() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfWriter::BeginObject(int id) {
    offsets_[static_cast<size_t>(id - 1)] = written_ + static_cast<int64_t>(buffer_.size());
    std::string head;
    AppendInt(head, id);
    head += " 0 obj\n";
    Append(head);
}

int PdfWriter::WriteObject(std::string_view body, int id) {
    if (id == 0)
        id = Reserve();
    BeginObject(id);
    Append(body);
    Append("\nendobj\n");
    return id;
}

int PdfWriter::WriteStream(std::string_view dictionary, std::string_view data, bool compress,
                           int id) {
    if (id == 0)
        id = Reserve();
    compress = compress && compression_ > 0;
    const std::string_view bytes = compress ? deflater_.Compress(data) : data;
    BeginObject(id);
    std::string head = "<<";
    head += dictionary;
    if (compress)
        head += "/Filter/FlateDecode";
    head += "/Length ";
    AppendInt(head, static_cast<int64_t>(bytes.size()));
    head += ">>\nstream\n";
    Append(head);
    Append(bytes);
    Append("\nendstream\nendobj\n");
    return id;
}

void PdfWriter::Finish(int root, int info) {
    const int64_t xref = written_ + static_cast<int64_t>(buffer_.size());
    std::string table = "xref\n0 ";
    AppendInt(table, static_cast<int64_t>(offsets_.size()) + 1);
    table += "\n0000000000 65535 f \n";
    for (int64_t offset : offsets_) {
        // A reserved number never written would be a dangling reference: it is marked free.
        if (offset < 0) {
            table += "0000000000 65535 f \n";
            continue;
        }
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, offset);
        table.append(10 - std::min<size_t>(10, static_cast<size_t>(result.ptr - digits)), '0');
        table.append(digits, static_cast<size_t>(result.ptr - digits));
        table += " 00000 n \n";
    }
    table += "trailer\n<</Size ";
    AppendInt(table, static_cast<int64_t>(offsets_.size()) + 1);
    table += "/Root ";
    AppendInt(table, root);
    table += " 0 R/Info ";
    AppendInt(table, info);
    table += " 0 R>>\nstartxref\n";
    AppendInt(table, xref);
    table += "\n%%EOF\n";
    Append(table);
    Flush();
}

}  // namespace impaginatore::host::pdf
