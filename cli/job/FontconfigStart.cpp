#include "cli/job/FontconfigStart.h"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace impaginatore::cli {

namespace {

bool HasCacheFolder(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (!folders)
        return false;
    const bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

// What fontconfig writes on standard error while the configuration is read, held back: where the
// attempt fails, FcInit reads the configuration again and says it all once more itself.
class HeldStandardError {
  public:
    HeldStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        held_ = memfd_create("fontconfig-messages", MFD_CLOEXEC);
        if (saved_ < 0 || held_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
            Close();  // nothing held: the messages go where they would have
        }
    }
    ~HeldStandardError() { Release(false); }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Standard error back as it was, with what was held written to it when `show`.
    void Release(bool show) {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        if (show && lseek(held_, 0, SEEK_SET) == 0) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(held_, buffer, sizeof buffer)) > 0) {
                if (write(STDERR_FILENO, buffer, static_cast<size_t>(got)) != got)
                    break;
            }
        }
        Close();
    }

  private:
    void Close() {
        if (saved_ >= 0)
            close(saved_);
        if (held_ >= 0)
            close(held_);
        saved_ = held_ = -1;
    }

    int saved_ = -1;
    int held_ = -1;
};

}  // namespace

void StartFontconfig() {
    if (const char* debug = std::getenv("FC_DEBUG"); debug && *debug)
        return;  // fontconfig reads it while it initialises itself
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    HeldStandardError messages;
    // The configuration file FcInit reads (FONTCONFIG_FILE, or fonts.conf with its includes),
    // complaining as it does, then the fonts' caches.
    const bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) &&
                        FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    messages.Release(loaded);
    FcConfigDestroy(config);  // FcConfigSetCurrent keeps a reference of its own
}

}  // namespace impaginatore::cli
