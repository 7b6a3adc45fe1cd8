#include "cli/job/FontconfigStart.h"

#include <fontconfig/fontconfig.h>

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

}  // namespace

void StartFontconfig() {
    if (const char* debug = std::getenv("FC_DEBUG"); debug && *debug)
        return;  // fontconfig reads it while it initialises itself
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    // The configuration file FcInit reads (FONTCONFIG_FILE, or fonts.conf with its includes),
    // complaining as it does, then the fonts' caches.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);  // which keeps a reference of its own
    FcConfigDestroy(config);
}

}  // namespace impaginatore::cli
