#pragma once

// Answers Qt's real Print dialog from tests without blocking: the host's dialog calls back just
// before it is shown, and a zero-time timer then reads the dialog's widgets, makes the choice
// and closes it (under the offscreen platform).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/QtHost.h"

namespace impaginatore::testing {

// What the user does in the dialog.
struct Answer {
    Answer(std::string printer, int copies = 1, bool landscape = false, bool accept = true)
        : printer(std::move(printer)), copies(copies), landscape(landscape), accept(accept) {}

    std::string printer;  // the entry to pick, as the dialog shows it
    int copies = 1;
    bool landscape = false;
    bool accept = true;
    // Further choices, each made only when given: the two-sided button ("duplexNone",
    // "duplexLong", "duplexShort"), the colour button ("color", "grayscale"), collation, a page
    // range, and a page size (the first Properties entry whose name contains it).
    std::string sides;
    std::string colour;
    std::optional<bool> collate;
    std::optional<std::pair<int, int>> range;
    std::string pageSize;
};

// What the dialog offered, read from its widgets.
struct Offered {
    std::vector<std::string> printers;  // the printer entries, separators left out
    std::string preselected;
    bool selectionOffered = true;
    bool pageRangeOffered = true;
    bool fileNameShown = true;
    bool answered = false;
};

// Answers the next dialog `host` shows: records what it offers into `offered` (which must outlive
// the dialog), picks the printer and the copies, sets the orientation in the Properties dialog
// when asked, and closes the dialog.
void AnswerNextDialog(host::QtHost& host, const Answer& answer, Offered& offered);

}  // namespace impaginatore::testing
