/*
 * Keeps the tab distance in one atomic, so threads can share it without a data race.
 */
#include "host/printing/TabStops.h"

#include <atomic>
#include <string>

#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
std::atomic<int> tabSize{kDefaultTabSize};
}  // namespace

void SetTabSize(int spaces) {
    // Throwing here leaves the earlier setting as it was.
    if (spaces < 1) {
        throw HostError(ErrorCode::InvalidArgument,
                        "tab stops must be at least 1 space apart, not " + std::to_string(spaces));
    }
    tabSize = spaces;
}

int TabSize() {
    return tabSize;
}

}  // namespace impaginatore::host
