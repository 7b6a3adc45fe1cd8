#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <impaginatore/surface/PrintDialogPlatform.h>

class QPrintDialog;

namespace impaginatore::host {

class QtHost;

// The Print dialog on Qt: QPrintDialog lists the host's printer collection (the CUPS queues,
// then the built-in PDF printer under its device name) and offers copies, orientation and page
// size (the latter two behind its Properties button), two-sided printing, colour, collation and,
// unless PD_NOPAGENUMS, a page range. It opens on the host's current printer with that
// printer's copies, orientation, sheet and job choices. On confirmation the chosen printer keeps
// the sheet and the choices (PrinterSurface::SetPageSize, SetChoices) for its next jobs; a page
// range is also reported in the record (PD_PAGENUMS, nFromPage, nToPage).
//
// On confirmation PrintDlgA hands back a 156-byte device-mode block (name, orientation, copies)
// and a device-names block whose device string is the printer's full name; names are UTF-8 in
// both, cut short at a character boundary in the 32-byte dmDeviceName. The blocks live in this
// object until GlobalFree. On cancel it returns 0 and hands back nothing.
//
// Flags honoured: PD_NOSELECTION hides the selection range, PD_NOPAGENUMS the page range.
// The dialog's file-name field is always hidden: the built-in PDF printer names its own files,
// so no print to a file of the user's choice is offered (what PD_HIDEPRINTTOFILE asks).
//
// The dialog needs a QApplication; under a bare QGuiApplication PrintDlgA fails (returns 0).
class QtPrintDialog : public PrintDialogPlatform {
  public:
    explicit QtPrintDialog(QtHost& host);
    ~QtPrintDialog() override;
    QtPrintDialog(const QtPrintDialog&) = delete;
    QtPrintDialog& operator=(const QtPrintDialog&) = delete;

    int32_t PrintDlgA(PRINTDLGA& record) override;
    void* GlobalLock(PlatformHandle block) override;
    void GlobalUnlock(PlatformHandle block) override;
    uint32_t GlobalSize(PlatformHandle block) override;
    void GlobalFree(PlatformHandle block) override;
    void RtlMoveMemory(void* destination, const void* source, uint32_t length) override;

    // Called with the dialog just before it is shown modally, its widgets set up. Tests answer
    // the dialog from here without blocking: schedule a QTimer::singleShot(0, ...) that sets
    // its widgets and calls accept() or reject().
    void SetOnShow(std::function<void(QPrintDialog&)> onShow) { onShow_ = std::move(onShow); }

    // Blocks handed back and not freed yet.
    size_t OpenBlocks() const { return blocks_.size(); }

  private:
    PlatformHandle NewBlock(std::vector<uint8_t> bytes);

    QtHost& host_;
    std::function<void(QPrintDialog&)> onShow_;
    std::map<PlatformHandle, std::vector<uint8_t>> blocks_;
    PlatformHandle nextHandle_ = 1;
};

}  // namespace impaginatore::host
