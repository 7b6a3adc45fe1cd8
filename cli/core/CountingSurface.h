#pragma once

// A printer that lays out and draws nothing: a dry run of a job with the real printer's
// measurements, counting its pages. Running the very same layout on it and on the printer is
// what makes --count-pages, and the page numbers of the progress line, agree with the paper.

#include <memory>

#include "surface/MeasuredByPrinter.h"

namespace impaginatore::cli {

class CountingSurface : public MeasuredByPrinter {
  public:
    // `printer` answers every measurement and keeps the font and orientation; nothing is drawn
    // on it and no job is started.
    explicit CountingSurface(std::shared_ptr<Surface> printer)
        : MeasuredByPrinter(std::move(printer)) {}

    // Pages of the job so far: 1 plus every new page.
    int Pages() const { return pages_; }

    void Print(std::u32string_view text) override { AdvanceLine(text); }
    void PaintPicture(const Picture&, float, float) override {}
    void NewPage() override {
        ++pages_;
        MoveToPageTop();
    }
    void EndDoc() override { MoveToPageTop(); }

  private:
    int pages_ = 1;
};

}  // namespace impaginatore::cli
