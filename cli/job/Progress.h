#pragma once

// The progress line of a long job on standard error: pages and percentage done, rewritten in
// place. Only on a terminal, and only for jobs of more than a few pages.

#include <cstddef>
#include <cstdio>

namespace impaginatore::cli {

class ProgressLine {
  public:
    static constexpr int kFewPages = 3;

    // Whether a job of `pages` pages shows progress on `stream`.
    static bool Wanted(std::FILE* stream, bool quiet, int pages);

    ProgressLine(std::FILE* stream, int pages) : stream_(stream), pages_(pages) {}
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `page` pages and `percent` per cent done.
    void Show(int page, int percent);

  private:
    std::FILE* stream_;
    int pages_;
    bool shown_ = false;
};

}  // namespace impaginatore::cli
