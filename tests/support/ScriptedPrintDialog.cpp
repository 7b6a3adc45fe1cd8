/*
 * Builds device-mode and device-names blocks as raw bytes and plays a dialog that hands them out
 * by handle. PrintDlgA copies the scripted answer into new blocks, and the caller then reaches
 * them through GlobalLock and gives them up through GlobalFree. The map of blocks is the shared
 * state: a handle missing from it locks to null and has size 0.
 */
#include "tests/support/ScriptedPrintDialog.h"

#include <algorithm>
#include <cstring>

namespace impaginatore::testing {

DEVMODEA_122 DevMode(std::string_view name, int16_t orientation, int16_t copies) {
    DEVMODEA_122 head{};
    // The byte held back stays zero from the initialiser and ends even a cut name.
    const size_t length = std::min(name.size(), sizeof head.dmDeviceName - 1);
    std::memcpy(head.dmDeviceName, name.data(), length);
    head.dmSpecVersion = 0x0401;
    // States the size of the whole block, not of the shorter struct filled here.
    head.dmSize = kDevModeBlockSize;
    head.dmOrientation = orientation;
    head.dmCopies = copies;
    return head;
}

Bytes DevModeBlock(const DEVMODEA_122& head, size_t size) {
    Bytes block(size, 0);
    // A size below the struct's cuts it short; a larger one leaves zeros behind it.
    std::memcpy(block.data(), &head, std::min(size, sizeof head));
    return block;
}

Bytes DevNamesBlock(std::string_view driver, std::string_view device, std::string_view output) {
    // Room for the header comes first, so each offset counts from the block's start: with an
    // 8-byte header, "cups" starts at 8 and the device name at 13.
    Bytes block(sizeof(DEVNAMES), 0);
    DEVNAMES header{};
    const auto append = [&block](std::string_view text) {
        const auto offset = static_cast<uint16_t>(block.size());
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
        return offset;
    };
    header.wDriverOffset = append(driver);
    header.wDeviceOffset = append(device);
    header.wOutputOffset = append(output);
    // Copied last, once the offsets are known and the vector has stopped growing.
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

DialogAnswer Confirm(std::string_view device, int16_t orientation, int16_t copies) {
    return {1, DevModeBlock(DevMode(device, orientation, copies)),
            DevNamesBlock("cups", device, "ipp://localhost/")};
}

DialogAnswer Cancel() {
    return {0, std::nullopt, std::nullopt};
}

int ScriptedPrintDialog::OutstandingLocks() const {
    int locks = 0;
    for (const auto& [handle, block] : blocks_)
        locks += block.locks;
    return locks;
}

int32_t ScriptedPrintDialog::PrintDlgA(PRINTDLGA& record) {
    ++shown_;
    // Taken before the handles below overwrite the caller's fields.
    received_ = record;
    // Every showing allocates afresh, so blocks from an earlier showing stay live until the caller
    // frees them.
    devModeHandle_ = answer_.devMode ? Allocate(*answer_.devMode) : 0;
    devNamesHandle_ = answer_.devNames ? Allocate(*answer_.devNames) : 0;
    record.hDevMode = devModeHandle_;
    record.hDevNames = devNamesHandle_;
    return answer_.result;
}

void* ScriptedPrintDialog::GlobalLock(PlatformHandle block) {
    const auto found = blocks_.find(block);
    if (found == blocks_.end())
        return nullptr;
    ++found->second.locks;
    // The pointer stays valid until the block is freed; allocating others does not move its bytes.
    return found->second.bytes.data();
}

void ScriptedPrintDialog::GlobalUnlock(PlatformHandle block) {
    const auto found = blocks_.find(block);
    // An unlock too many is ignored, so it cannot hide a lock left open on another block.
    if (found != blocks_.end() && found->second.locks > 0)
        --found->second.locks;
}

uint32_t ScriptedPrintDialog::GlobalSize(PlatformHandle block) {
    const auto found = blocks_.find(block);
    return found == blocks_.end() ? 0 : static_cast<uint32_t>(found->second.bytes.size());
}

void ScriptedPrintDialog::GlobalFree(PlatformHandle block) {
    freed_.push_back(block);
    // The block's open locks vanish with it, so OutstandingLocks counts live blocks only.
    blocks_.erase(block);  // later locks of this handle get nullptr, as on the platform
}

void ScriptedPrintDialog::RtlMoveMemory(void* destination, const void* source, uint32_t length) {
    std::memmove(destination, source, length);
}

PlatformHandle ScriptedPrintDialog::Allocate(Bytes bytes) {
    const PlatformHandle handle = nextHandle_;
    // Handles run 0x1000, 0x1010 and so on without reuse, so a freed one cannot come to name a
    // newer block.
    nextHandle_ += 0x10;
    blocks_[handle] = Block{std::move(bytes), 0};
    return handle;
}

}  // namespace impaginatore::testing
