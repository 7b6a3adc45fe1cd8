#pragma once

// The paper this system asks for when a program does not choose one: the user's or the
// machine's paper setting as libpaper keeps it, else the locale's paper.

#include <QPageSize>
#include <QString>
#include <string_view>

namespace impaginatore::host {

// A paper by its libpaper name ("a4", "letter", "legal", "a3", "a5", "b5", "executive",
// "tabloid", "ledger", ...), whatever the letter case; an invalid QPageSize for a name it does
// not know.
QPageSize PaperNamed(std::string_view name);

// The system's paper, from the first of these that names a paper this host knows:
//   1. the environment variable PAPERSIZE (a paper name);
//   2. the first word of the file PAPERCONF names, or of /etc/papersize when it names none
//      (lines starting with '#' are comments);
//   3. the paper of the locale's LC_PAPER category (LC_ALL, else LC_PAPER, else LANG, as the C
//      library reads them when this is called), its width and height in millimetres;
//   4. A4.
// This is the order in which libpaper and its paperconf look (PAPERSIZE, then the paper file),
// with the locale after them, as it is the weaker setting: one the user did not choose for
// printing. The sources are read at each call.
QPageSize SystemPaper();

// Which of the sources above gave SystemPaper() its answer, for messages and tests:
// "PAPERSIZE", the paper file's path, "LC_PAPER", or "default".
QString SystemPaperSource();

}  // namespace impaginatore::host
