// The printer selection dialog: shows the host's Print dialog, then makes the chosen printer
// current and adopts the chosen copies and orientation.

#include <cstring>
#include <optional>
#include <string>

#include "engine/Impaginatore.h"
#include "engine/WholeNumbers.h"
#include "surface/PrintDialogPlatform.h"

namespace impaginatore {

namespace {

// 0x14000E: no selection and no page numbers to offer, no print-to-file box, and the copies
// go into the device mode so the driver makes them.
constexpr double kDialogFlags = 1310734;
static_assert(kDialogFlags == (PD_PAGENUMS | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES |
                               PD_HIDEPRINTTOFILE));

// The two blocks a dialog hands back, which the caller must free. Frees them at the latest when
// it goes out of scope, so no path (a cancelled dialog, an unreadable block) leaks them.
class ReturnedBlocks {
  public:
    ReturnedBlocks(PrintDialogPlatform& platform, const PRINTDLGA& record)
        : platform_(platform), devMode_(record.hDevMode), devNames_(record.hDevNames) {}
    ReturnedBlocks(const ReturnedBlocks&) = delete;
    ReturnedBlocks& operator=(const ReturnedBlocks&) = delete;
    ~ReturnedBlocks() { Release(); }

    void Release() {
        if (devMode_ != 0)
            platform_.GlobalFree(devMode_);
        if (devNames_ != 0)
            platform_.GlobalFree(devNames_);
        devMode_ = devNames_ = 0;
    }

  private:
    PrintDialogPlatform& platform_;
    PlatformHandle devMode_;
    PlatformHandle devNames_;
};

// The 8-bit text at `bytes` up to its first NUL, never reading more than `size` bytes: a field
// filled to the brim has no NUL, and its text is the whole field.
std::string TextUpToNul(const uint8_t* bytes, size_t size) {
    const void* nul = std::memchr(bytes, 0, size);
    const size_t length =
        nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : size;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Copies the first 122 bytes of the device-mode block into `copy`. False when there is no block
// or it is too short to hold them.
bool CopyDevMode(PrintDialogPlatform& platform, PlatformHandle block, DEVMODEA_122& copy) {
    if (block == 0 || platform.GlobalSize(block) < sizeof copy)
        return false;
    const void* bytes = platform.GlobalLock(block);
    if (bytes == nullptr)
        return false;
    platform.RtlMoveMemory(&copy, bytes, sizeof copy);
    platform.GlobalUnlock(block);
    return true;
}

// The printer's full name from the device-names block. Unlike dmDeviceName it is not cut to 32
// bytes. Nothing when there is no block or its device offset points outside it.
std::optional<std::string> FullDeviceName(PrintDialogPlatform& platform, PlatformHandle block) {
    if (block == 0)
        return std::nullopt;
    const uint32_t size = platform.GlobalSize(block);
    if (size < sizeof(DEVNAMES))
        return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(platform.GlobalLock(block));
    if (bytes == nullptr)
        return std::nullopt;
    DEVNAMES header;
    std::memcpy(&header, bytes, sizeof header);
    std::optional<std::string> name;
    const uint32_t offset = header.wDeviceOffset;
    if (offset >= sizeof header && offset < size)
        name = TextUpToNul(bytes + offset, size - offset);
    platform.GlobalUnlock(block);
    return name;
}

}  // namespace

bool Impaginatore::ChoosePrinterOptions() {
    DialogFlags = kDialogFlags;
    const int32_t noOwner = 0;  // the program's window stays enabled while the dialog is open
    return ShowPrintDialog(noOwner);
}

bool Impaginatore::ShowPrintDialog(const int32_t& owner) {
    PrintDialogPlatform* platform = host_.PrintDialog();
    if (platform == nullptr)
        throw HostError(ErrorCode::MemberNotSupported, "the host has no Print dialog");

    // No device mode or names going in: the dialog starts from the default printer. Every field
    // not set here stays 0 (no instance, hooks, templates or custom data).
    PRINTDLGA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = static_cast<PlatformHandle>(owner);
    record.Flags = static_cast<uint32_t>(RoundToInt32(DialogFlags));

    const int32_t confirmed = platform->PrintDlgA(record);
    ReturnedBlocks blocks(*platform, record);
    if (confirmed == 0)
        return false;  // cancelled or failed: printer, copies and orientation stay

    DEVMODEA_122 devMode{};
    if (!CopyDevMode(*platform, record.hDevMode, devMode))
        return false;  // confirmed, but without a device mode there is nothing to adopt
    const std::optional<std::string> fullName = FullDeviceName(*platform, record.hDevNames);
    blocks.Release();

    // Matched whole and case-sensitively, byte for byte. The full name from the device-names
    // block, when there is one, so that a name longer than the 32-byte dmDeviceName field (which
    // holds it cut short) still finds its printer.
    const std::string chosen =
        fullName ? *fullName : TextUpToNul(devMode.dmDeviceName, sizeof devMode.dmDeviceName);
    for (const SurfacePtr& printer : host_.Printers()) {
        if (printer->DeviceName() == chosen) {
            host_.SetPrinter(printer);
            break;
        }
    }

    // Adopted whether or not a printer matched; the next printer document applies them.
    Copies = devMode.dmCopies;
    Orientation = devMode.dmOrientation;  // widened with its sign
    return true;
}

}  // namespace impaginatore
