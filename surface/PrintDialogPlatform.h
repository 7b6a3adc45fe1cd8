#pragma once

// The platform calls behind the printer selection dialog: the dialog itself and the movable
// memory blocks it hands back. A host that can show a Print dialog implements this and returns
// it from Host::PrintDialog().

#include <cstdint>

#include <impaginatore/surface/PrintDialogRecords.h>

namespace impaginatore {

class PrintDialogPlatform {
  public:
    virtual ~PrintDialogPlatform() = default;

    // Shows the dialog modally and returns when the user closes it. Non-zero when the user
    // confirmed: `record.hDevMode` and `record.hDevNames` then name blocks that describe the
    // choice and that the caller frees with GlobalFree. 0 when the user cancelled or the dialog
    // failed.
    virtual int32_t PrintDlgA(PRINTDLGA& record) = 0;

    // The block's bytes, valid until the matching GlobalUnlock; nullptr for a handle that names
    // no block.
    virtual void* GlobalLock(PlatformHandle block) = 0;
    virtual void GlobalUnlock(PlatformHandle block) = 0;
    // The block's size in bytes; 0 for a handle that names no block. Lets the caller read a
    // block without running past its end.
    virtual uint32_t GlobalSize(PlatformHandle block) = 0;
    // Releases the block; the handle names nothing afterwards.
    virtual void GlobalFree(PlatformHandle block) = 0;

    // Copies `length` bytes from `source` to `destination`; the ranges may overlap.
    virtual void RtlMoveMemory(void* destination, const void* source, uint32_t length) = 0;
};

}  // namespace impaginatore
