#include "pdf/PdfWriter.h"

#include "pdf/FastDeflater.h"

#include <libdeflate.h>
#include <sched.h>

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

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
    const size_t bound = libdeflate_zlib_compress_bound(state_->compressor, data.size());
    if (bound > room_) {
        out_.reset();  // the old room given back before the new one is taken
        out_.reset(new char[bound]);
        room_ = bound;
    }
    const size_t size =
        libdeflate_zlib_compress(state_->compressor, data.data(), data.size(), out_.get(), room_);
    if (size == 0)
        throw std::bad_alloc();  // the bound was too small: cannot happen
    return std::string_view(out_.get(), size);
}

// The compressors of one thread, each made at its first stream: the pages' content streams at
// level 1 by ISA-L, every other stream (and pages at the higher levels) by libdeflate.
class StreamDeflaters {
  public:
    explicit StreamDeflaters(int level) : level_(level) {}

    // The compressed form of `data`, a page's content stream when `page`; valid until the next
    // call.
    std::string_view Compress(std::string_view data, bool page) {
        if (page && level_ == 1) {
            if (!pages_)
                pages_ = std::make_unique<FastDeflater>();
            return pages_->Compress(data);
        }
        if (!others_)
            others_ = std::make_unique<Deflater>(level_);
        return others_->Compress(data);
    }

  private:
    int level_;
    std::unique_ptr<FastDeflater> pages_;
    std::unique_ptr<Deflater> others_;
};

// The bytes of the file, in order: objects, their offsets, the cross-reference table. It runs on
// one thread at a time: a worker, or the caller.
class PdfWriter::Output {
  public:
    Output(QIODevice& device, int compression) : device_(device), deflaters_(compression) {
        buffer_.reserve(kBufferSize);
        // 1.5 for the marked-content spans of the text (/ActualText). The binary comment tells
        // transports that the file is not text.
        Append("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    }

    void WriteObject(int id, std::string_view body) {
        BeginObject(id);
        Append(body);
        Append("\nendobj\n");
    }

    // `page` when the data is a page's content stream.
    void WriteStream(int id, std::string_view dictionary, std::string_view data, bool compress,
                     bool page = false) {
        WriteReadyStream(id, dictionary, compress ? deflaters_.Compress(data, page) : data,
                         compress);
    }

    // A stream whose bytes are ready: compressed already when `compressed`.
    void WriteReadyStream(int id, std::string_view dictionary, std::string_view bytes,
                          bool compressed) {
        BeginObject(id);
        std::string head = "<<";
        head += dictionary;
        if (compressed)
            head += "/Filter/FlateDecode";
        head += "/Length ";
        AppendInt(head, static_cast<int64_t>(bytes.size()));
        head += ">>\nstream\n";
        Append(head);
        Append(bytes);
        Append("\nendstream\nendobj\n");
    }

    // `objects` is the number of ids given out.
    void Finish(int objects, int root, int info) {
        offsets_.resize(static_cast<size_t>(objects), -1);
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
            char digits[kMaxNumberChars];
            const size_t length = static_cast<size_t>(FormatInt(digits, offset) - digits);
            table.append(10 - std::min<size_t>(10, length), '0');
            table.append(digits, length);
            table += " 00000 n \n";
        }
        Append(table);
        Flush();
        // The file's identifier: the same bytes give the same one, other bytes another.
        std::string summary;
        for (int64_t value : {int64_t{crc_}, int64_t{adler_}, written_}) {
            AppendInt(summary, value);
            summary += ' ';
        }
        QCryptographicHash digest(QCryptographicHash::Md5);
        digest.addData(QByteArrayView(summary.data(), static_cast<qsizetype>(summary.size())));
        digest.addData(QByteArrayView(table.data(), static_cast<qsizetype>(table.size())));
        const std::string id = digest.result().toHex().toUpper().toStdString();
        std::string trailer = "trailer\n<</Size ";
        AppendInt(trailer, static_cast<int64_t>(offsets_.size()) + 1);
        trailer += "/Root ";
        AppendInt(trailer, root);
        trailer += " 0 R/Info ";
        AppendInt(trailer, info);
        trailer += " 0 R/ID[<" + id + "><" + id + ">]>>\n";
        trailer += "startxref\n";
        AppendInt(trailer, xref);
        trailer += "\n%%EOF\n";
        Append(trailer);
        Flush();
    }

  private:
    void Append(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > kBufferSize)
            Flush();
        if (bytes.size() >= kBufferSize) {
            // Large streams (pictures, fonts) go straight to the device.
            WriteAll(bytes);
            return;
        }
        buffer_.append(bytes);
    }

    void WriteAll(std::string_view bytes) {
        // A device may take part of a write (a disk that fills up): the rest is offered again,
        // so that the write that fails leaves the device's reason behind.
        crc_ = libdeflate_crc32(crc_, bytes.data(), bytes.size());
        adler_ = libdeflate_adler32(adler_, bytes.data(), bytes.size());
        while (!bytes.empty()) {
            const qint64 taken = device_.write(bytes.data(), static_cast<qint64>(bytes.size()));
            if (taken <= 0)
                throw PdfWriteError{};
            written_ += taken;
            bytes.remove_prefix(static_cast<size_t>(taken));
        }
    }

    void Flush() {
        WriteAll(buffer_);
        buffer_.clear();
    }

    void BeginObject(int id) {
        if (static_cast<size_t>(id) > offsets_.size())
            offsets_.resize(static_cast<size_t>(id), -1);
        offsets_[static_cast<size_t>(id - 1)] = written_ + static_cast<int64_t>(buffer_.size());
        char head[kMaxNumberChars + 8];
        char* end = FormatInt(head, id);
        std::memcpy(end, " 0 obj\n", 7);
        Append(std::string_view(head, static_cast<size_t>(end + 7 - head)));
    }

    QIODevice& device_;
    StreamDeflaters deflaters_;  // for the streams compressed on this thread
    std::string buffer_;
    int64_t written_ = 0;           // bytes handed to the device so far
    std::vector<int64_t> offsets_;  // offsets_[id - 1]; -1 while only reserved
    // Two checksums of the bytes written, which tell files apart for their identifier at a
    // tenth of the cost of a digest of them all.
    uint32_t crc_ = 0;
    uint32_t adler_ = 1;
};

// An object waiting to be written.
struct PdfWriter::Piece {
    enum class State {
        kFree,       // the caller's to fill
        kQueued,     // waiting for a worker to make it ready
        kPreparing,  // a worker is making it ready
        kReady,      // to be written once the pieces before it are
    };
    State state = State::kFree;
    int id = 0;
    bool stream = false;
    bool compress = false;
    bool isPage = false;  // its data is `page`, to be made into the stream
    std::string dictionary;
    std::string data;
    PageContent page;
    // What a worker made: the page's content stream, the stream compressed, and which bytes are
    // the ones to write.
    ByteBuffer rendered;
    ByteBuffer compressed;
    std::string_view bytes;
};

// The threads that make the queued pieces ready and write them in order. The pieces are slots of
// a ring whose buffers keep their room from one object to the next, so a page costs no
// allocation. Each worker takes the oldest piece ready to write, if no other worker is writing,
// else the oldest piece queued. The workers are started as the queue needs them (a piece queued
// while every worker is busy), up to their number, so a short job starts one.
class PdfWriter::Worker {
  public:
    Worker(Output& output, int compression, size_t workers)
        : output_(output),
          compression_(compression),
          workers_(workers),
          ring_(std::max(kLeastQueued, workers + 2)) {
        threads_.reserve(workers_);
        threads_.emplace_back([this] { Run(); });
    }

    ~Worker() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // The slot to fill next, once there is one; raises the workers' failure.
    Piece& Next() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queued_ < ring_.size() || failure_; });
        RaiseFailure();
        return ring_[(first_ + queued_) % ring_.size()];
    }

    // Hands the slot Next gave over to the workers.
    void Queue() {
        {
            const std::lock_guard lock(mutex_);
            Piece& piece = ring_[(first_ + queued_) % ring_.size()];
            // An object or a stream written as it is needs no worker to make it ready.
            const bool ready = !piece.isPage && !piece.compress;
            if (ready)
                piece.bytes = piece.data;
            piece.state = ready ? Piece::State::kReady : Piece::State::kQueued;
            ++queued_;
            if (!ready && busy_ == threads_.size() && threads_.size() < workers_) {
                try {
                    threads_.emplace_back([this] { Run(); });
                } catch (const std::system_error&) {
                    workers_ = threads_.size();  // the ones running do the work
                }
            }
        }
        ready_.notify_one();
    }

    // Waits until every piece is written; raises the workers' failure.
    void Drain() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queued_ == 0 || failure_; });
        RaiseFailure();
    }

  private:
    // Pieces queued at most, with few workers: enough to ride out a page that takes long to
    // compress.
    static constexpr size_t kLeastQueued = 4;
    // Room a slot keeps after a piece larger than a page (a picture, a font).
    static constexpr size_t kKeptRoom = 1 << 20;

    void RaiseFailure() {
        if (failure_)
            std::rethrow_exception(failure_);
    }

    // The oldest piece waiting for a worker, or null.
    Piece* NextToPrepare() {
        for (size_t i = 0; i < queued_; ++i) {
            Piece& piece = ring_[(first_ + i) % ring_.size()];
            if (piece.state == Piece::State::kQueued)
                return &piece;
        }
        return nullptr;
    }

    bool CanWrite() const {
        return !writing_ && queued_ > 0 && ring_[first_].state == Piece::State::kReady;
    }

    void Prepare(Piece& piece, StreamDeflaters& deflaters) {
        if (!piece.stream) {
            piece.bytes = piece.data;
            return;
        }
        std::string_view bytes = piece.data;
        if (piece.isPage) {
            piece.page.Render(piece.rendered);
            piece.page.Clear();
            bytes = piece.rendered.View();
        }
        if (piece.compress) {
            piece.compressed.Clear();
            piece.compressed.Append(deflaters.Compress(bytes, piece.isPage));
            bytes = piece.compressed.View();
        }
        piece.bytes = bytes;
    }

    void Write(Piece& piece) {
        if (piece.stream)
            output_.WriteReadyStream(piece.id, piece.dictionary, piece.bytes, piece.compress);
        else
            output_.WriteObject(piece.id, piece.bytes);
    }

    // Lets a written piece's slot go, its room cut down when a large piece grew it.
    static void Release(Piece& piece) {
        if (piece.data.capacity() > kKeptRoom)
            std::string().swap(piece.data);
        piece.rendered.Trim(kKeptRoom);
        piece.compressed.Trim(kKeptRoom);
        piece.bytes = {};
        piece.state = Piece::State::kFree;
    }

    void Run() {
        StreamDeflaters deflaters(compression_);  // this worker's
        std::unique_lock lock(mutex_);
        for (;;) {
            Piece* piece = nullptr;
            ready_.wait(lock, [&] {
                if (stopping_ || failure_)
                    return true;
                piece = CanWrite() ? &ring_[first_] : NextToPrepare();
                return piece != nullptr;
            });
            if (stopping_ || failure_)
                return;
            ++busy_;
            const bool write = piece->state == Piece::State::kReady;
            if (write)
                writing_ = true;
            else
                piece->state = Piece::State::kPreparing;
            lock.unlock();
            std::exception_ptr failure;
            try {
                if (write)
                    Write(*piece);
                else
                    Prepare(*piece, deflaters);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            --busy_;
            if (failure) {
                // Nothing more reaches the device: the caller hears of it at its next call.
                failure_ = failure;
                room_.notify_one();
                ready_.notify_all();
                return;
            }
            if (write) {
                writing_ = false;
                Release(*piece);
                first_ = (first_ + 1) % ring_.size();
                --queued_;
                room_.notify_one();
            } else {
                piece->state = Piece::State::kReady;
            }
        }
    }

    Output& output_;
    const int compression_;
    size_t workers_;  // started at most
    std::mutex mutex_;
    std::condition_variable ready_;  // a piece is queued, or the writer stops
    std::condition_variable room_;   // a piece is written, or a worker failed
    std::vector<Piece> ring_;
    size_t first_ = 0;      // the oldest piece queued
    size_t queued_ = 0;     // pieces queued, from first_ on
    size_t busy_ = 0;       // workers making a piece ready or writing one
    bool writing_ = false;  // a worker is writing the oldest piece
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;  // last: they start once the rest is made
};

namespace {
// The processors the process may run on.
size_t ProcessorsAllowed() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<size_t>(CPU_COUNT(&allowed));
}
}  // namespace

PdfWriter::PdfWriter(QIODevice& device, int compression, Threading threading)
    : compression_(compression), output_(std::make_unique<Output>(device, compression)) {
    const size_t processors = threading == Threading::kInline ? 1 : ProcessorsAllowed();
    if (threading == Threading::kInline || (threading == Threading::kAuto && processors < 2))
        return;
    try {
        // A worker for each processor but the caller's.
        worker_ = std::make_unique<Worker>(*output_, compression_,
                                           std::max<size_t>(1, processors - 1));
    } catch (const std::system_error&) {
        // No thread to be had: the caller's thread writes, as on one processor.
    }
}

// The worker goes first: it may be using the output.
PdfWriter::~PdfWriter() {
    worker_.reset();
}

int PdfWriter::Reserve() {
    return ++reserved_;
}

void PdfWriter::Put(int id, bool stream, bool compress, std::string_view dictionary,
                    std::string_view data, PageContent* page) {
    if (!worker_) {
        if (page) {
            page->Render(rendered_);
            page->Clear();
            output_->WriteStream(id, dictionary, rendered_.View(), compress, true);
        } else if (stream)
            output_->WriteStream(id, dictionary, data, compress);
        else
            output_->WriteObject(id, data);
        return;
    }
    Piece& piece = worker_->Next();
    piece.id = id;
    piece.stream = stream;
    piece.compress = compress;
    piece.dictionary.assign(dictionary);
    piece.isPage = page != nullptr;
    if (page) {
        piece.data.clear();
        piece.page.Swap(*page);  // the caller keeps the slot's record, emptied, and its room
        page->Clear();
    } else {
        piece.data.assign(data);
    }
    worker_->Queue();
}

int PdfWriter::WriteObject(std::string_view body, int id) {
    if (id == 0)
        id = Reserve();
    Put(id, false, false, {}, body);
    return id;
}

int PdfWriter::WriteStream(std::string_view dictionary, std::string_view data, bool compress,
                           int id) {
    if (id == 0)
        id = Reserve();
    Put(id, true, compress && compression_ > 0, dictionary, data);
    return id;
}

int PdfWriter::WritePage(PageContent& content, int id) {
    if (id == 0)
        id = Reserve();
    Put(id, true, compression_ > 0, {}, {}, &content);
    return id;
}

void PdfWriter::Finish(int root, int info) {
    if (worker_)
        worker_->Drain();
    output_->Finish(reserved_, root, info);
}

}  // namespace impaginatore::host::pdf
