#pragma once

// A Print dialog that answers as a test tells it, over movable memory blocks it keeps itself.
// It records the record it was shown and every lock, unlock and free, so tests can check what
// the caller passed in and that it released what it was handed back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/PrintDialogPlatform.h"

namespace impaginatore::testing {

using Bytes = std::vector<uint8_t>;

// The published size of a whole device-mode block without driver data; the engine copies only
// its first 122 bytes.
constexpr size_t kDevModeBlockSize = 156;

// A device mode as a driver fills it: `name` cut to 31 bytes and ended by a NUL, dmSpecVersion
// set (so non-zero bytes follow the name field), orientation and copies.
DEVMODEA_122 DevMode(std::string_view name, int16_t orientation, int16_t copies);
// The bytes of a device-mode block that starts with `head`, `size` bytes long in all.
Bytes DevModeBlock(const DEVMODEA_122& head, size_t size = kDevModeBlockSize);
// A device-names block: the header, then driver, device and output names, each NUL-ended.
Bytes DevNamesBlock(std::string_view driver, std::string_view device, std::string_view output);

// What the dialog does when it is shown.
struct DialogAnswer {
    int32_t result = 1;             // what PrintDlgA returns: 0 for a cancelled dialog
    std::optional<Bytes> devMode;   // handed back in hDevMode; none leaves it 0
    std::optional<Bytes> devNames;  // handed back in hDevNames; none leaves it 0
};

// Confirms with a device mode and a device-names block naming `device`.
DialogAnswer Confirm(std::string_view device, int16_t orientation, int16_t copies);
// Cancels: returns 0 and hands back nothing.
DialogAnswer Cancel();

class ScriptedPrintDialog : public PrintDialogPlatform {
  public:
    void SetAnswer(DialogAnswer answer) { answer_ = std::move(answer); }

    // ---- What the caller did. ----
    int Shown() const { return shown_; }
    // The record as the caller passed it in, before the dialog wrote its answer.
    const PRINTDLGA& Received() const { return received_; }
    // The handles the last answer handed back (0 for none).
    PlatformHandle DevModeHandle() const { return devModeHandle_; }
    PlatformHandle DevNamesHandle() const { return devNamesHandle_; }
    // Every GlobalFree, in order, unknown handles included.
    const std::vector<PlatformHandle>& Freed() const { return freed_; }
    // Blocks still allocated, and locks not yet undone.
    size_t LiveBlocks() const { return blocks_.size(); }
    int OutstandingLocks() const;

    // ---- The platform. ----
    int32_t PrintDlgA(PRINTDLGA& record) override;
    void* GlobalLock(PlatformHandle block) override;
    void GlobalUnlock(PlatformHandle block) override;
    uint32_t GlobalSize(PlatformHandle block) override;
    void GlobalFree(PlatformHandle block) override;
    void RtlMoveMemory(void* destination, const void* source, uint32_t length) override;

  private:
    PlatformHandle Allocate(Bytes bytes);

    struct Block {
        Bytes bytes;
        int locks = 0;
    };

    DialogAnswer answer_ = Cancel();
    int shown_ = 0;
    PRINTDLGA received_{};
    PlatformHandle devModeHandle_ = 0;
    PlatformHandle devNamesHandle_ = 0;
    PlatformHandle nextHandle_ = 0x1000;
    std::map<PlatformHandle, Block> blocks_;
    std::vector<PlatformHandle> freed_;
};

}  // namespace impaginatore::testing
