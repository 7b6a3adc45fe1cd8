/*
 * Builds the two texts the tool shows about itself: the full option summary and the one-line
 * version. Both functions take no input and only return a string, so the caller chooses the stream
 * and the exit status. They share no state and can be called in any order. Each text ends with its
 * own line break, so a caller need not add one.
 */
#include "cli/HelpText.h"

namespace impaginatore::cli {

// The whole text is one raw string literal, so its line breaks, spaces and quotes reach the user
// exactly as typed, and a source comment placed inside it would be printed too. The literal ends
// at the first closing parenthesis directly followed by a double quote, so that pair must not
// appear in the help itself. The numbers and defaults are plain words here, tied to no constant:
// when the code behind an option changes, such as the tab size's 8 or the timeout's 30 seconds,
// this text must be changed by hand.
std::string HelpText() {
    // The text starts right after the opening parenthesis so that no blank line comes first. The
    // percent signs are ordinary characters: used as a printf format, %p or %f would be taken as
    // conversions, so the result must be output as data. The signal statuses are 128 plus the
    // signal number: SIGINT is 2 and gives 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129. The
    // examples show both readings of -o: readme.pdf has no equals sign and is a file,
    // job-priority=80 is a queue option.
    return R"(Usage: impagina [OPTION]... [FILE]...
Lay out each text FILE (standard input for - or no FILE) with margins, alignment, line
spacing, word wrap and page breaks, and print it on the current printer, a printer chosen by
name, or a PDF file. Text is in the encoding its byte order mark declares (UTF-8, UTF-16,
UTF-32), else UTF-8, or Windows-1252 when it is not valid UTF-8 (see --encoding); overstrikes
(man's bold and underline) print as their character; LF and CR LF end paragraphs; a form feed
starts a new page; each FILE after the first starts a new page.

Output:
  -P, --printer NAME       print on the printer NAME (see --list-printers)
  -o, --output FILE.pdf    write a PDF file, exactly FILE.pdf (replaced only when complete)
  -o -                     write the PDF to standard output (not a terminal)
      --list-printers      list the printers, the default one marked, and stop
      --preview            show the pages in a window instead of printing them

Layout (the engine's defaults when not given, but for the margins):
      --margins L,R,T,B    the four margins, in --unit, from the sheet's edge on every
                           printer (default 2 cm each, whatever --unit)
      --left N, --right N, --top N, --bottom N
                           one margin, in --unit
      --unit UNIT          twips (default), points, characters, inches, mm or cm
      --align HOW          left (default), right, center or justify
      --justify-last-line  justify the last line of each paragraph too
      --reflow             join the lines of hard-wrapped paragraphs (licences, mails)
      --spacing 1|2|3      single (default), double or triple line spacing
      --font NAME          the font face (default: the printer's font)
      --size POINTS        the font size
      --bold, --italic     the font's style
      --color #RRGGBB      the text colour (default black)
      --tab-size N         tab stops every N space widths (1 to 100, default 8)
  -n, --copies N           copies to print (default: the printer's)
      --landscape          print across the long side of the sheet
  -t, --title TEXT         the job's name (default: the first file's name)
      --encoding NAME      the input's encoding, any that iconv knows (iconv -l), such as
                           ISO-8859-15 or UTF-16LE; bytes it cannot decode print as U+FFFD

Printing, as lp takes it (the printer's own defaults when not given):
      --paper SIZE         A3, A4, A5, B5, Letter, Legal or Executive, or WIDTHxHEIGHT in
                           mm, cm, in or pt (210x297mm, 8.5x11in), turned by --landscape;
                           default: a queue's default paper, the system's paper on the
                           PDF printer (PAPERSIZE, /etc/papersize, the locale)
      --pages RANGES       only these pages: 2-3, 1,4-6,9- (9 to the end), -3
      --sides HOW          one-sided, two-sided-long-edge or two-sided-short-edge
      --collate, --no-collate
                           copies collated (1 2 3, 1 2 3) or page by page (1 1, 2 2, 3 3)
  -o NAME=VALUE            a CUPS option for the queue, as lp -o takes it (repeatable;
                           "a=1 b=2" is two), over the tool's own of the same name. Any
                           other -o is the output file: a file named x=y is --output x=y
                           or -o ./x=y
Sides and collation do nothing in a PDF file; CUPS options are refused for one.

Headers and footers, in the top and bottom margins of every page:
      --header TEXT        %p is the page number, %P the page count, %f the file's name
      --footer TEXT        and %% a percent sign; the margin must hold its lines
      --header-align HOW, --footer-align HOW
                           left, right or center (default)

Pictures (PNG or JPEG, at their own size, scaled down to fit the text box):
      --picture FILE       at the top of the first page, placed by --align, text below it
      --picture-beside FILE
                           at the top right of the first page, text beside it, then below
      --picture-width LENGTH, --picture-height LENGTH
                           the picture's size (5cm, 40mm, 2in, 144pt); one alone keeps
                           its proportions

Questions that print nothing (one action a run):
      --fit                how many characters of the first page's text fit on it
                           ("N of M": N characters of the input's M)
      --count-pages        how many pages the job takes

  -q, --quiet              no progress line on standard error
  -h, --help               show this help and stop
  -V, --version            show the version and stop

Exit status: 0 when the job was printed, 1 when it failed, 2 for a wrong command line,
130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped it (nothing printed).

Environment: CUPS_SERVER (the print server), IMPAGINATORE_CUPS_TIMEOUT (the seconds each
wait for it may last, 30 by default), IMPAGINATORE_PDF_DIR (the PDF printer's folder; a
file written there without -o is named on standard error).

Examples:
  impagina README.md -o readme.pdf
  impagina --margins 2,2,3,2 --unit cm --align justify report.txt
  impagina -P Office_Laser --copies 2 --landscape table.txt
  impagina -P Office_Laser --paper Letter --sides two-sided-long-edge --pages 2-3 notes.txt
  impagina -P Office_Laser -qn2 --collate -o job-priority=80 report.txt
  ls -l | impagina --font "Liberation Mono" --size 9 -o listing.pdf
  impagina --picture-beside logo.png --margins 1,1,1,1 --unit inches letter.txt
  impagina --top 2 --bottom 2 --unit cm --footer "%f - page %p of %P" notes.txt
  impagina --count-pages --spacing 2 --unit cm --margins 2,2,2,2 thesis.txt
)";
}

std::string VersionText() {
    // The std::string on the left makes each + a concatenation: were the macro a string literal,
    // adding it straight to another literal would not compile. IMPAGINATORE_VERSION must expand to
    // something that can be appended to a std::string, which a bare number cannot.
    return std::string("impagina ") + IMPAGINATORE_VERSION + "\n";
}

}  // namespace impaginatore::cli
