/*
 * Finds the printing module beside the running program or in a folder named at build time, loads
 * it and returns the object its entry function gives; later calls return the same object.
 */
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/job/PrinterModule.h"

namespace impaginatore::cli {

PrinterModule& LoadPrinterModule() {
    static PrinterModule* loaded = nullptr;
    // Set only on success: after a Failure the next call searches again.
    if (loaded)
        return *loaded;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw Failure("cannot find the program's own folder: " + error.message());
    const std::filesystem::path folder = program.parent_path();
    const std::vector<std::filesystem::path> candidates = {
        folder / kPrinterModuleFile, folder / IMPAGINATORE_MODULE_DIR / kPrinterModuleFile};
    std::string why;
    for (const std::filesystem::path& candidate : candidates) {
        if (!std::filesystem::exists(candidate, error))
            continue;
        // Kept loaded for the rest of the process: its objects live until the end.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* message = dlerror();
            why = message ? message : candidate.string();
            // A module that exists but does not load ends the search, so the message tells its
            // fault instead of trying the next folder.
            break;
        }
        const auto entry = reinterpret_cast<PrinterModuleEntry>(dlsym(module, kPrinterModuleEntry));
        if (!entry) {
            why = candidate.string() + " has no " + kPrinterModuleEntry;
            break;
        }
        loaded = &entry();
        return *loaded;
    }
    // Still empty only when neither candidate was found, since each break above follows a reason
    // being set.
    if (why.empty())
        why = "no " + std::string(kPrinterModuleFile) + " in " + folder.string() + " or " +
              (folder / IMPAGINATORE_MODULE_DIR).lexically_normal().string();
    throw Failure("cannot load the printing module: " + why);
}

}  // namespace impaginatore::cli
