#include "pdf/FastDeflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace impaginatore::host::pdf {

namespace {
constexpr size_t kWorkSize = ISAL_DEF_LVL1_DEFAULT;
// The stateless call writes a stream whole or fails when it does not fit: the room is first
// taken at half the data (pages of text deflate to a third), and doubled while it is too small.
// Stored blocks bound what any data takes.
size_t FirstRoom(size_t size) {
    return size / 2 + 1024;
}
size_t MostRoom(size_t size) {
    return size + (size / 65535 + 1) * 5 + ISAL_DEF_MAX_HDR_SIZE + 64;
}
}  // namespace

FastDeflater::FastDeflater() : work_(new unsigned char[kWorkSize]) {}

FastDeflater::~FastDeflater() = default;

std::string_view FastDeflater::Compress(std::string_view data) {
    if (data.size() > std::numeric_limits<uint32_t>::max() / 2)
        throw std::bad_alloc();
    size_t room = std::max(room_, FirstRoom(data.size()));
    for (;;) {
        if (room > room_) {
            out_.reset();  // the old room given back before the new one is taken
            out_.reset(new unsigned char[room]);
            room_ = room;
        }
        isal_zstream stream;
        isal_deflate_stateless_init(&stream);
        stream.level = 1;
        stream.level_buf = work_.get();
        stream.level_buf_size = kWorkSize;
        stream.gzip_flag = IGZIP_ZLIB;
        stream.end_of_stream = 1;
        stream.flush = NO_FLUSH;
        // ISA-L reads the input through a pointer to non-const; it does not write it.
        stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uint32_t>(data.size());
        stream.next_out = out_.get();
        stream.avail_out = static_cast<uint32_t>(room_);
        const int status = isal_deflate_stateless(&stream);
        if (status == COMP_OK)
            return {reinterpret_cast<const char*>(out_.get()), stream.total_out};
        if (status != STATELESS_OVERFLOW || room_ >= MostRoom(data.size()))
            throw std::bad_alloc();  // cannot happen with a valid level and its work area
        room = std::min(room_ * 2, MostRoom(data.size()));
    }
}

}  // namespace impaginatore::host::pdf
