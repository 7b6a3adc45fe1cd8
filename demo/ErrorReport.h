#pragma once

// How the window tells the user of an error that reached one of its commands or its start-up:
// an Italian sentence chosen by the host's error number, and the error's own text (the host's
// words, in English) kept as the detail behind the message box's "Mostra dettagli" button.

#include <QString>
#include <exception>

namespace impaginatore::demo {

struct ErrorReport {
    QString sentence;  // Italian, for the user
    QString detail;    // the error's own text and its number, for whoever looks further
};

// The report of `error`: by its number for a HostError, and for the few other errors a program
// can meet (running out of memory, anything else) a sentence of their own.
ErrorReport ReportOf(const std::exception& error);

}  // namespace impaginatore::demo
