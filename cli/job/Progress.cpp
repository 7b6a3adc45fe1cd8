#include "cli/job/Progress.h"

#include <unistd.h>

namespace impaginatore::cli {

bool ProgressLine::Wanted(std::FILE* stream, bool quiet, int pages) {
    return !quiet && pages > kFewPages && isatty(fileno(stream));
}

void ProgressLine::Show(int page, int percent) {
    std::fprintf(stream_, "\rimpagina: page %d of %d (%d%%)", page, pages_, percent);
    std::fflush(stream_);
    shown_ = true;
}

ProgressLine::~ProgressLine() {
    if (shown_)
        std::fputs("\r\033[K", stream_);  // clears the line: a finished job leaves no trace
}

}  // namespace impaginatore::cli
