#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace impaginatore::host::pdf {

// Deflate in the zlib format (what /FlateDecode reads) with ISA-L's level 1, for the pages'
// content streams: on the text of a page it takes some 40 % less time than libdeflate's level 1
// for some 4 % more bytes. Its buffers are kept from stream to stream.
class FastDeflater {
  public:
    FastDeflater();
    ~FastDeflater();
    FastDeflater(const FastDeflater&) = delete;
    FastDeflater& operator=(const FastDeflater&) = delete;
    // The compressed form of `data`, valid until the next call. Raises std::bad_alloc when the
    // data is too large for one stream (2 GB or more) or the room cannot be had.
    std::string_view Compress(std::string_view data);

  private:
    // ISA-L's work area for level 1 (its hash table and the repeats found), left uninitialised.
    std::unique_ptr<unsigned char[]> work_;
    // Room for the compressed bytes, grown when a stream does not fit it, left uninitialised.
    std::unique_ptr<unsigned char[]> out_;
    size_t room_ = 0;
};

}  // namespace impaginatore::host::pdf
