#pragma once

// Paper sizes as the CUPS filter meets them: the job's media or PageSize option, and the
// default page size of the queue's PPD file.

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace impaginatore::cli::filter {

// A sheet in portrait, in points.
struct Paper {
    std::string name;  // as the job or the PPD named it
    double width = 0;
    double height = 0;

    bool operator==(const Paper&) const = default;
};

// What a PPD file says about paper: its *PaperDimension entries and its *DefaultPageSize.
struct PpdPapers {
    std::vector<Paper> sizes;     // every *PaperDimension, in the file's order
    std::optional<Paper> chosen;  // the one *DefaultPageSize names, when it has a dimension
};

// Reads the paper entries of a PPD file; lines it does not know are skipped, and a file with
// none gives empty results. Entries are `*PaperDimension Key/Text: "W H"` (points).
PpdPapers ReadPpdPapers(std::istream& ppd);

// The sheet a paper name stands for: one of `known` (the PPD's, by key, case ignored), a PWG
// self-describing name (iso_a4_210x297mm, na_letter_8.5x11in), a legacy or PPD name that
// libcups knows (A4, a4, Letter, Legal, A5, ...), or a custom size "Custom.WxH" with a unit of
// pt (the default), in, mm or cm. Nothing for any other name or a size that is not positive.
std::optional<Paper> PaperNamed(const std::string& name, const std::vector<Paper>& known = {});

}  // namespace impaginatore::cli::filter
