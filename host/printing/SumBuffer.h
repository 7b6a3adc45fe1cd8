#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace impaginatore::host {

// A growable array of running sums whose new room is left unwritten: the sums are appended by
// one tight loop through a pointer (Room, then Grow by what it wrote), with neither the
// capacity check of a push_back at every sum nor the zeroing of a resize.
class SumBuffer {
  public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    int64_t back() const { return data_[size_ - 1]; }
    int64_t operator[](size_t at) const { return data_[at]; }

    void clear() { size_ = 0; }
    // Only `first`.
    void Restart(int64_t first) {
        Reserve(1);
        data_[0] = first;
        size_ = 1;
    }
    // Room for `count` more sums after the last: where to write them.
    int64_t* Room(size_t count) {
        Reserve(size_ + count);
        return data_.get() + size_;
    }
    // The next `count` sums written into Room become part of the array.
    void Grow(size_t count) { size_ += count; }
    // Drops the first `count` sums.
    void DropFront(size_t count) {
        std::memmove(data_.get(), data_.get() + count, (size_ - count) * sizeof(int64_t));
        size_ -= count;
    }
    // Gives the memory back.
    void Release() {
        data_.reset();
        size_ = capacity_ = 0;
    }

  private:
    void Reserve(size_t wanted) {
        if (wanted <= capacity_)
            return;
        const size_t grown = std::max(wanted, 2 * capacity_);
        auto next = std::make_unique_for_overwrite<int64_t[]>(grown);
        if (size_ > 0)
            std::memcpy(next.get(), data_.get(), size_ * sizeof(int64_t));
        data_ = std::move(next);
        capacity_ = grown;
    }

    std::unique_ptr<int64_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace impaginatore::host
