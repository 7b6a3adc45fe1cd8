#include "host/desktop/QtPrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "host/desktop/QtHost.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
// The size of the published device-mode block; the engine copies its first 122 bytes.
constexpr uint16_t kDevModeSize = 156;
constexpr uint16_t kDevModeSpecVersion = 0x0401;
constexpr uint32_t kFieldOrientation = 0x1;  // DM_ORIENTATION
constexpr uint32_t kFieldCopies = 0x100;     // DM_COPIES
constexpr uint16_t kDefaultPrinter = 0x1;    // DN_DEFAULTPRN

constexpr uint32_t kPrintDlgSize = sizeof(PRINTDLGA);

// `name` cut to at most `room` bytes without splitting a UTF-8 sequence.
std::string CutAtCharacter(const std::string& name, size_t room) {
    if (name.size() <= room)
        return name;
    size_t end = room;
    // Back over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

std::vector<uint8_t> DevModeBlock(const std::string& deviceName, int16_t orientation,
                                  int16_t copies) {
    DEVMODEA_122 head{};
    const std::string cut = CutAtCharacter(deviceName, sizeof head.dmDeviceName - 1);
    std::memcpy(head.dmDeviceName, cut.data(), cut.size());  // the rest stays NUL
    head.dmSpecVersion = kDevModeSpecVersion;
    head.dmSize = kDevModeSize;
    head.dmFields = kFieldOrientation | kFieldCopies;
    head.dmOrientation = orientation;
    head.dmCopies = copies;
    std::vector<uint8_t> block(kDevModeSize, 0);
    std::memcpy(block.data(), &head, sizeof head);
    return block;
}

// Empty when the strings do not fit the 16-bit offsets of the header.
std::vector<uint8_t> DevNamesBlock(const std::string& driver, const std::string& device,
                                   const std::string& output, bool isDefault) {
    const size_t total = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    if (total > std::numeric_limits<uint16_t>::max())
        return {};
    std::vector<uint8_t> block(total, 0);
    DEVNAMES header{};
    size_t at = sizeof header;
    const auto put = [&](const std::string& text) {
        const auto offset = static_cast<uint16_t>(at);
        std::memcpy(block.data() + at, text.data(), text.size());
        at += text.size() + 1;  // and its NUL, already there
        return offset;
    };
    header.wDriverOffset = put(driver);
    header.wDeviceOffset = put(device);
    header.wOutputOffset = put(output);
    header.wDefault = isDefault ? kDefaultPrinter : 0;
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

// Presets the dialog's QPrinter with the printer's sheet and choices (its page range only when
// the dialog offers one); a choice left to the device keeps what Qt read from the device.
void OfferChoices(QPrinter& printer, const PrinterSurface& surface, bool rangeOffered) {
    printer.setPageSize(surface.PageSize());  // what the Properties dialog opens on
    const JobChoices& choices = surface.Choices();
    switch (choices.sides) {
        case Sides::DeviceDefault:
            break;
        case Sides::OneSided:
            printer.setDuplex(QPrinter::DuplexNone);
            break;
        case Sides::LongEdge:
            printer.setDuplex(QPrinter::DuplexLongSide);
            break;
        case Sides::ShortEdge:
            printer.setDuplex(QPrinter::DuplexShortSide);
            break;
    }
    if (choices.colour)
        printer.setColorMode(*choices.colour ? QPrinter::Color : QPrinter::GrayScale);
    if (choices.collate)
        printer.setCollateCopies(*choices.collate);
    if (rangeOffered && choices.pages.size() == 1) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(choices.pages.front().first, choices.pages.front().last);
    }
}

// The page range chosen in the dialog, or nothing for every page.
std::optional<PageRange> ChosenRange(const QPrinter& printer) {
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() < 1)
        return std::nullopt;
    const int last = std::min(std::max(printer.toPage(), printer.fromPage()),
                              int{std::numeric_limits<uint16_t>::max()});
    return PageRange{std::min(printer.fromPage(), last), last};
}

// The choices as the dialog was confirmed, and the sheet when it was chosen in the Properties
// dialog, given to the printer chosen in it. A dialog that offered no page range leaves the
// printer's pages as they were.
void TakeChoices(const QPrinter& printer, const std::optional<PageRange>& range, bool rangeOffered,
                 bool sheetChosen, PrinterSurface& surface) {
    const QPageSize sheet = printer.pageLayout().pageSize();
    if (sheetChosen && sheet.isValid()) {
        try {
            surface.SetPageSize(sheet);
        } catch (const HostError&) {
            // A sheet smaller than the printer's margins: the printer keeps its own.
        }
    }
    JobChoices choices;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            choices.sides = Sides::OneSided;
            break;
        case QPrinter::DuplexLongSide:
            choices.sides = Sides::LongEdge;
            break;
        case QPrinter::DuplexShortSide:
            choices.sides = Sides::ShortEdge;
            break;
        case QPrinter::DuplexAuto:
            break;
    }
    choices.colour = printer.colorMode() == QPrinter::Color;
    choices.collate = printer.collateCopies();
    if (!rangeOffered)
        choices.pages = surface.Choices().pages;
    else if (range)
        choices.pages.push_back(*range);
    surface.SetChoices(choices);
}

// Fits Qt's dialog to the host once it is shown (Qt fills its widgets while showing it): the PDF
// entry carries the built-in printer's name and is selected when that printer is current; the
// file-name field is hidden (the built-in printer names its own files) after it is given a file
// that the dialog's checks accept; the page range is hidden when the flags say no page numbers
// (Qt offers one through CUPS even when it is switched off).
class DialogAdapter : public QObject {
  public:
    DialogAdapter(QPrintDialog& dialog, uint32_t flags, int queueCount, QString unusedFile,
                  bool pdfCurrent)
        : dialog_(dialog),
          flags_(flags),
          queueCount_(queueCount),
          unusedFile_(std::move(unusedFile)),
          pdfCurrent_(pdfCurrent) {
        // The application's events too, to see the Properties dialog open: it is made inside
        // the dialog's own widgets, when first wanted.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (watched == &dialog_) {
            Adapt();
        } else if (qobject_cast<QDialog*>(watched) != nullptr) {
            // A window of its own, so not within the dialog's window: found by its parents.
            for (QObject* parent = watched->parent(); parent != nullptr;
                 parent = parent->parent()) {
                if (parent == &dialog_)
                    propertiesShown_ = true;
            }
        }
        return false;
    }

    // Whether the Properties dialog was opened. Qt's sheet is the device's default unless it
    // was, whatever the QPrinter held before: only a sheet chosen there is the user's.
    bool PropertiesShown() const { return propertiesShown_; }

  private:
    template <typename T = QWidget>
    T* Child(const char* name) {
        return dialog_.findChild<T*>(QString::fromLatin1(name));
    }

    void Adapt() {
        if (auto* file = Child<QLineEdit>("filename"))
            file->setText(unusedFile_);
        for (const char* name : {"filename", "fileBrowser", "lOutput"}) {
            if (QWidget* widget = Child(name))
                widget->hide();
        }
        if (auto* printers = Child<QComboBox>("printers")) {
            // The queues, a separator when there are queues, then the PDF entry.
            if (printers->count() > queueCount_) {
                const int pdfEntry = printers->count() - 1;
                printers->setItemText(pdfEntry, QString::fromUtf8(PdfFilePrinter::kDeviceName));
                // Qt opens on a queue whatever the printer says; the PDF printer is current.
                if (pdfCurrent_)
                    printers->setCurrentIndex(pdfEntry);
            }
        }
        if ((flags_ & PD_NOPAGENUMS) != 0) {
            if (QWidget* range = Child("gbPrintRange")) {
                const QStringList kept = {QStringLiteral("printAll"),
                                          QStringLiteral("printSelection"),
                                          QStringLiteral("printCurrentPage")};
                for (QWidget* widget : range->findChildren<QWidget*>()) {
                    if (!kept.contains(widget->objectName()))
                        widget->hide();
                }
                if ((flags_ & PD_NOSELECTION) != 0)
                    range->hide();  // all pages is all that is left
            }
        }
    }

    QPrintDialog& dialog_;
    uint32_t flags_;
    int queueCount_;
    QString unusedFile_;
    bool pdfCurrent_;
    bool propertiesShown_ = false;
};
}  // namespace

QtPrintDialog::QtPrintDialog(QtHost& host) : host_(host) {}

QtPrintDialog::~QtPrintDialog() = default;

PlatformHandle QtPrintDialog::NewBlock(std::vector<uint8_t> bytes) {
    const PlatformHandle handle = nextHandle_++;
    blocks_.emplace(handle, std::move(bytes));
    return handle;
}

int32_t QtPrintDialog::PrintDlgA(PRINTDLGA& record) {
    if (record.lStructSize != kPrintDlgSize)
        return 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;  // a QPrintDialog is a widget: without a QApplication there is no dialog

    const std::vector<std::shared_ptr<Surface>> printers = host_.Printers();
    const std::shared_ptr<Surface> current = host_.Printer();
    const std::string currentName = current->DeviceName();
    const bool currentIsPdf = current == host_.PdfPrinter();

    // The dialog checks that it may write its output file; the built-in printer never uses it.
    const QTemporaryDir scratch;
    const QString unusedFile = scratch.filePath(QStringLiteral("unused.pdf"));

    QPrinter printer(QPrinter::HighResolution);
    if (currentIsPdf)
        printer.setOutputFileName(unusedFile);  // selects the PDF entry
    else
        printer.setPrinterName(QString::fromStdString(currentName));
    printer.setCopyCount(current->Copies());
    printer.setPageOrientation(current->Orientation() == 2 ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    const bool rangeOffered = (record.Flags & PD_NOPAGENUMS) == 0;
    if (const auto* surface = dynamic_cast<const PrinterSurface*>(current.get()))
        OfferChoices(printer, *surface, rangeOffered);

    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (record.Flags & PD_NOSELECTION) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, rangeOffered);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Keeps Qt's PDF entry, which stands for the built-in PDF printer.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    const DialogAdapter adapter(dialog, record.Flags, static_cast<int>(printers.size()) - 1,
                                unusedFile, currentIsPdf);

    if (onShow_)
        onShow_(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    // The PDF entry switches Qt's printer to PDF output. No queue can share the built-in
    // printer's name: CUPS names have no spaces.
    const bool chosePdf = printer.outputFormat() == QPrinter::PdfFormat;
    const std::string chosen =
        chosePdf ? std::string(PdfFilePrinter::kDeviceName) : printer.printerName().toStdString();
    const auto copies = static_cast<int16_t>(
        std::clamp(printer.copyCount(), 1, static_cast<int>(std::numeric_limits<int16_t>::max())));
    const int16_t orientation =
        printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;

    std::vector<uint8_t> names =
        DevNamesBlock(chosePdf ? "pdf" : "cups", chosen, "",
                      QString::fromStdString(chosen) == QPrinterInfo::defaultPrinterName());
    if (names.empty())
        return 0;  // a name too long for the block: fail rather than hand back a wrong one
    // The sheet and the job's choices stay with the chosen printer for its next jobs.
    const std::optional<PageRange> range =
        rangeOffered ? ChosenRange(printer) : std::optional<PageRange>();
    for (const std::shared_ptr<Surface>& candidate : printers) {
        if (candidate->DeviceName() != chosen)
            continue;
        if (auto* chosenPrinter = dynamic_cast<PrinterSurface*>(candidate.get()))
            TakeChoices(printer, range, rangeOffered, adapter.PropertiesShown(), *chosenPrinter);
        break;
    }
    // Blocks given in are replaced by the new ones and freed, as the dialog's contract has it.
    for (const PlatformHandle given : {record.hDevMode, record.hDevNames}) {
        if (given != 0)
            GlobalFree(given);
    }
    record.hDevMode = NewBlock(DevModeBlock(chosen, orientation, copies));
    record.hDevNames = NewBlock(std::move(names));
    record.nCopies = static_cast<uint16_t>(copies);
    if (range) {
        // As the platform's dialog reports a page range: the flag and the two numbers.
        record.Flags = (record.Flags & ~uint32_t{PD_NOPAGENUMS}) | PD_PAGENUMS;
        record.nFromPage = static_cast<uint16_t>(range->first);
        record.nToPage = static_cast<uint16_t>(range->last);
    }
    return 1;
}

void* QtPrintDialog::GlobalLock(PlatformHandle block) {
    const auto found = blocks_.find(block);
    return found == blocks_.end() ? nullptr : found->second.data();
}

void QtPrintDialog::GlobalUnlock(PlatformHandle) {
    // The blocks never move: a lock is only a way to reach their bytes.
}

uint32_t QtPrintDialog::GlobalSize(PlatformHandle block) {
    const auto found = blocks_.find(block);
    return found == blocks_.end() ? 0 : static_cast<uint32_t>(found->second.size());
}

void QtPrintDialog::GlobalFree(PlatformHandle block) {
    blocks_.erase(block);
}

void QtPrintDialog::RtlMoveMemory(void* destination, const void* source, uint32_t length) {
    if (length != 0)
        std::memmove(destination, source, length);
}

}  // namespace impaginatore::host
