/*
 * Refuses an output that the job could not write or that would destroy one of its own inputs, by
 * looking at file metadata alone: nothing is opened or created. CheckOutputPath first judges the
 * target itself, standard output through its descriptor and a named file through its path and then
 * its folder. Only a target that already exists as a regular file goes on to the second half,
 * where its identity is compared with that of the inputs.
 */
#include "cli/job/OutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "cli/core/Failure.h"

namespace impaginatore::cli {

namespace {

// "a.pdf" gives ".", "/a.pdf" gives "/" and "out/a.pdf" gives "out", so the result is never empty
// and repeated calls end at "." or "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Used for the wording of a message only, so a failing getcwd just leaves the path as typed.
std::string Absolute(const std::string& path) {
    if (path.starts_with('/'))
        return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return path;
    return path == "." ? std::string(here) : std::string(here) + '/' + path;
}

// Why the folder of the output, as typed, cannot hold it; empty when it can.
std::string FolderProblem(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? std::string() : folder + " is not a folder";
    if (errno == ENOENT)
        return "the folder " + Absolute(folder) + " does not exist";
    if (errno != ENOTDIR)
        return "the folder " + folder + ": " + std::strerror(errno);
    // A part above it is a file: name the part.
    std::string part = folder;
    // For "out/a.txt/b" where a.txt is a regular file, the first step reaches "out/a.txt" and
    // names it.
    while (part != "." && part != "/") {
        part = FolderOf(part);
        if (stat(part.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return part + " is not a folder";
    }
    return "the folder " + folder + ": " + std::strerror(ENOTDIR);
}

// Inode numbers are unique only within one device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool WritesToStandardOutput(const Options& options) {
    return options.output && *options.output == "-";
}

void CheckOutputPath(const Options& options) {
    if (!options.output)
        return;
    const std::string& path = *options.output;
    struct stat output {};
    if (WritesToStandardOutput(options)) {
        if (isatty(STDOUT_FILENO))
            throw Failure("standard output is a terminal: not writing a PDF there");
        if (fstat(STDOUT_FILENO, &output) != 0)
            throw Failure(std::string("standard output: ") + std::strerror(errno));
        if (!S_ISREG(output.st_mode))
            return;  // a pipe, FIFO, socket or device, which is written into
    } else {
        const std::string named = "--output '" + path + "'";
        // A failed stat is not yet an error: the file may simply be new, and FolderProblem
        // explains a bad folder.
        const bool exists = stat(path.c_str(), &output) == 0;
        if (exists && S_ISDIR(output.st_mode))
            throw Failure(named + " is a folder, not a file");
        if (const std::string problem = FolderProblem(FolderOf(path)); !problem.empty())
            throw Failure(named + ": " + problem);
        if (!exists || !S_ISREG(output.st_mode))
            return;  // nothing there yet, or a device or FIFO, which is written into
    }
    const std::string named =
        WritesToStandardOutput(options) ? "standard output" : "--output '" + path + "'";

    // Reads `output` as whichever branch above filled it.
    auto refuse = [&](const struct stat& input, const std::string& what) {
        if (SameFile(input, output))
            throw Failure(named + " is " + what + ": it would be replaced by the PDF");
    };
    struct stat input {};
    // No file named means the text comes from standard input, as in ReadJob.
    const std::vector<std::string> files =
        options.files.empty() ? std::vector<std::string>{"-"} : options.files;
    for (const std::string& file : files) {
        // An input that cannot be examined is passed over here.
        if (file == "-" ? fstat(STDIN_FILENO, &input) == 0 : stat(file.c_str(), &input) == 0)
            refuse(input, file == "-" ? "standard input" : "the input file '" + file + "'");
    }
    for (const auto& [picture, option] : {std::pair(&options.picture, "--picture"),
                                          std::pair(&options.pictureBeside, "--picture-beside")}) {
        if (*picture && stat((*picture)->c_str(), &input) == 0)
            refuse(input, std::string("the picture of ") + option + " '" + **picture + "'");
    }
}

}  // namespace impaginatore::cli
