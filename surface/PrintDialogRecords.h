#pragma once

// The records exchanged with the platform's Print dialog, laid out byte for byte as the
// published 32-bit records: PRINTDLGA (66 bytes, packed), the first 122 bytes of DEVMODEA, and
// the DEVNAMES header. Handles are 32-bit numbers, as the 66-byte record requires; a handle of 0
// means none. Text fields hold 8-bit characters in the system code page (UTF-8 on this
// platform).

#include <cstddef>
#include <cstdint>

namespace impaginatore {

// A handle to a movable memory block, a window, a device context or a module: an opaque 32-bit
// number that only the platform interprets.
using PlatformHandle = uint32_t;

// PrintDlg flags the engine uses.
inline constexpr uint32_t PD_PAGENUMS = 0x2;
inline constexpr uint32_t PD_NOSELECTION = 0x4;
inline constexpr uint32_t PD_NOPAGENUMS = 0x8;
inline constexpr uint32_t PD_USEDEVMODECOPIES = 0x40000;
inline constexpr uint32_t PD_HIDEPRINTTOFILE = 0x100000;

#pragma pack(push, 1)

// The dialog record: what the caller asks of the dialog, and the blocks the dialog hands back.
struct PRINTDLGA {
    uint32_t lStructSize;
    PlatformHandle hwndOwner;
    PlatformHandle hDevMode;   // out: a DEVMODEA block the caller must free
    PlatformHandle hDevNames;  // out: a DEVNAMES block the caller must free
    PlatformHandle hDC;
    uint32_t Flags;
    uint16_t nFromPage;
    uint16_t nToPage;
    uint16_t nMinPage;
    uint16_t nMaxPage;
    uint16_t nCopies;
    PlatformHandle hInstance;
    uint32_t lCustData;
    uint32_t lpfnPrintHook;  // addresses, 32-bit on the platform the record comes from
    uint32_t lpfnSetupHook;
    uint32_t lpPrintTemplateName;
    uint32_t lpSetupTemplateName;
    PlatformHandle hPrintTemplate;
    PlatformHandle hSetupTemplate;
};

// The first 122 bytes of a device-mode block. The block the dialog returns is longer; the copy
// stops inside dmDisplayFrequency, whose first two bytes close the record.
struct DEVMODEA_122 {
    uint8_t dmDeviceName[32];  // the printer's name, ended by a NUL when shorter than 32 bytes
    uint16_t dmSpecVersion;
    uint16_t dmDriverVersion;
    uint16_t dmSize;
    uint16_t dmDriverExtra;
    uint32_t dmFields;
    int16_t dmOrientation;  // 1 portrait, 2 landscape
    int16_t dmPaperSize;
    int16_t dmPaperLength;
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    uint8_t dmFormName[32];
    uint16_t dmLogPixels;
    uint32_t dmBitsPerPel;
    uint32_t dmPelsWidth;
    uint32_t dmPelsHeight;
    uint32_t dmDisplayFlags;  // dmNup for printers
    uint8_t dmDisplayFrequencyLow[2];
};

// The header of a device-names block. The offsets count bytes from the start of the block to
// NUL-ended strings that follow the header.
struct DEVNAMES {
    uint16_t wDriverOffset;
    uint16_t wDeviceOffset;  // the printer's full name, not cut to 32 bytes
    uint16_t wOutputOffset;
    uint16_t wDefault;
};

#pragma pack(pop)

static_assert(sizeof(PRINTDLGA) == 66);
static_assert(offsetof(PRINTDLGA, lStructSize) == 0);
static_assert(offsetof(PRINTDLGA, hwndOwner) == 4);
static_assert(offsetof(PRINTDLGA, hDevMode) == 8);
static_assert(offsetof(PRINTDLGA, hDevNames) == 12);
static_assert(offsetof(PRINTDLGA, hDC) == 16);
static_assert(offsetof(PRINTDLGA, Flags) == 20);
static_assert(offsetof(PRINTDLGA, nFromPage) == 24);
static_assert(offsetof(PRINTDLGA, nCopies) == 32);
static_assert(offsetof(PRINTDLGA, hInstance) == 34);
static_assert(offsetof(PRINTDLGA, lCustData) == 38);
static_assert(offsetof(PRINTDLGA, lpfnPrintHook) == 42);
static_assert(offsetof(PRINTDLGA, hSetupTemplate) == 62);

static_assert(sizeof(DEVMODEA_122) == 122);
static_assert(offsetof(DEVMODEA_122, dmDeviceName) == 0);
static_assert(offsetof(DEVMODEA_122, dmSpecVersion) == 32);
static_assert(offsetof(DEVMODEA_122, dmFields) == 40);
static_assert(offsetof(DEVMODEA_122, dmOrientation) == 44);
static_assert(offsetof(DEVMODEA_122, dmCopies) == 54);
static_assert(offsetof(DEVMODEA_122, dmFormName) == 70);
static_assert(offsetof(DEVMODEA_122, dmBitsPerPel) == 104);
static_assert(offsetof(DEVMODEA_122, dmDisplayFlags) == 116);
static_assert(offsetof(DEVMODEA_122, dmDisplayFrequencyLow) == 120);

static_assert(sizeof(DEVNAMES) == 8);
static_assert(offsetof(DEVNAMES, wDriverOffset) == 0);
static_assert(offsetof(DEVNAMES, wDeviceOffset) == 2);
static_assert(offsetof(DEVNAMES, wOutputOffset) == 4);
static_assert(offsetof(DEVNAMES, wDefault) == 6);

}  // namespace impaginatore
