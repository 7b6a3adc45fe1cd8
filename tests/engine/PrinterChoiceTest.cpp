// The printer selection dialog: what the engine passes to the dialog, what it takes from the
// blocks the dialog hands back, and that it releases them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"
#include "tests/support/ScriptedPrintDialog.h"

namespace impaginatore {
namespace {

using testing::Bytes;
using testing::Cancel;
using testing::Confirm;
using testing::DevMode;
using testing::DevModeBlock;
using testing::DevNamesBlock;
using testing::DialogAnswer;
using testing::FakeHost;
using testing::ScriptedPrintDialog;

// The sum of the five PD_ flags named in the first test: 2 + 4 + 8 + 0x40000 + 0x100000. It is
// compared with the value that EngineProbe::DialogFlags reads from the engine.
constexpr double kDialogFlags = 1310734;  // 0x14000E

// 41 bytes: too long for the 32-byte dmDeviceName, which holds its first 31 and a NUL.
const std::string kLongName = "HP LaserJet Pro MFP M428fdw Secondo Piano";

// Takes the bytes through memcpy, so the members' types do not matter. The text goes into the
// message of a failed memcmp, where a differing byte is found by its position.
std::string Hex(const PRINTDLGA& record) {
    unsigned char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    std::string text;
    char pair[4];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x ", byte);
        text += pair;
    }
    return text;
}

// A test scripts the dialog's answer, calls ChoosePrinterOptions and then asks the same dialog
// what it received and what was freed. The two table tests attach a new dialog per row, so that
// its counts start afresh.
class PrinterChoice : public ::testing::Test {
  protected:
    PrinterChoice() { host.SetPrintDialog(&dialog); }

    // Every block the dialog handed back was freed exactly once, and no lock is left.
    void ExpectBlocksReleased() {
        // Sorting both lists makes the order of freeing irrelevant, while a double free still
        // shows as an extra entry: handles 1 and 2 freed as 2, 1 pass, but freed as 1, 1, 2 they
        // fail.
        std::vector<PlatformHandle> handedBack;
        for (PlatformHandle handle : {dialog.DevModeHandle(), dialog.DevNamesHandle()}) {
            // A zero handle stands for a block that was not handed back, so no free is expected
            // for it.
            if (handle != 0)
                handedBack.push_back(handle);
        }
        std::vector<PlatformHandle> freed = dialog.Freed();
        std::sort(handedBack.begin(), handedBack.end());
        std::sort(freed.begin(), freed.end());
        EXPECT_EQ(handedBack, freed);
        EXPECT_EQ(0u, dialog.LiveBlocks());
        EXPECT_EQ(0, dialog.OutstandingLocks());
    }

    FakeHost host;  // "Fake Printer", current
    ScriptedPrintDialog dialog;
};

TEST_F(PrinterChoice, TheDialogIsShownWithTheFlagsAndNothingElse) {
    Impaginatore engine(host);
    // Members other than the size and the flags stay zero, so the memcmp below also catches a
    // stray handle, page range or copy count. 66 is the size of the byte-packed 32-bit record.
    PRINTDLGA expected{};
    expected.lStructSize = 66;
    expected.Flags =
        PD_PAGENUMS | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE;
    ASSERT_EQ(0x14000Eu, expected.Flags);

    // One engine serves both answers: the second showing proves that a confirmed dialog leaves
    // nothing behind in the next record, and the last check that a cancel keeps the flags.
    for (const DialogAnswer& answer : {Confirm("Fake Printer", 2, 3), Cancel()}) {
        dialog.SetAnswer(answer);
        engine.ChoosePrinterOptions();
        const PRINTDLGA received = dialog.Received();
        EXPECT_EQ(66u, received.lStructSize);
        EXPECT_EQ(0x14000Eu, received.Flags);
        EXPECT_EQ(0u, received.hwndOwner) << "no owner window";
        EXPECT_EQ(0, std::memcmp(&expected, &received, sizeof expected))
            << "expected " << Hex(expected) << "\nreceived " << Hex(received);
        EXPECT_EQ(kDialogFlags, EngineProbe::DialogFlags(engine)) << "and it stays so";
    }
    EXPECT_EQ(2, dialog.Shown());
}

struct UnusableRow {
    const char* why;
    DialogAnswer answer;
};

// Where a row carries a device mode, it asks for 3 copies on "Ufficio", while the engine holds 4
// copies with the first printer current, so adopting either by mistake would show.
TEST_F(PrinterChoice, AnUnusableAnswerReturnsFalseAndChangesNothing) {
    const auto other = host.AddPrinter("Ufficio");
    Bytes shortDevMode = DevModeBlock(DevMode("Ufficio", 2, 3), 100);
    const UnusableRow rows[] = {
        {"cancelled", Cancel()},
        {"cancelled, yet blocks handed back: they are freed, not read",
         {0, DevModeBlock(DevMode("Ufficio", 2, 3)), DevNamesBlock("cups", "Ufficio", "")}},
        {"confirmed without a device mode: there is nothing to adopt",
         {1, std::nullopt, DevNamesBlock("cups", "Ufficio", "")}},
        {"confirmed with a device mode too short for the 122 bytes read: none read past its end",
         {1, shortDevMode, DevNamesBlock("cups", "Ufficio", "")}},
    };
    for (const UnusableRow& row : rows) {
        SCOPED_TRACE(row.why);
        ScriptedPrintDialog rowDialog;
        host.SetPrintDialog(&rowDialog);
        // The rows share the host, and a failed EXPECT does not stop the loop, so the current
        // printer is set back here. It must precede the engine's creation, when ChoosenPrinter is
        // recorded.
        host.SetPrinter(host.FirstPrinter());
        Impaginatore engine(host);
        engine.Copies = 4;
        engine.Orientation = 2;
        const SurfacePtr chosenBefore = engine.ChoosenPrinter;
        rowDialog.SetAnswer(row.answer);

        EXPECT_FALSE(engine.ChoosePrinterOptions());

        EXPECT_EQ(1, rowDialog.Shown());
        EXPECT_EQ(host.FirstPrinter(), host.Printer());
        EXPECT_EQ(4, engine.Copies);
        EXPECT_EQ(2, engine.Orientation);
        EXPECT_EQ(chosenBefore, engine.ChoosenPrinter);
        EXPECT_EQ(kDialogFlags, EngineProbe::DialogFlags(engine));
        EXPECT_EQ(0u, rowDialog.LiveBlocks()) << "every block handed back is freed";
        EXPECT_EQ(0, rowDialog.OutstandingLocks());
        EXPECT_EQ("", other->LogText()) << "the other printer is left alone";
    }
    // The last row's dialog is destroyed by now, so the host gets the fixture's dialog back
    // instead of keeping a pointer to a dead one.
    host.SetPrintDialog(&dialog);
}

struct ChoiceRow {
    const char* why;
    std::vector<std::string> printers;  // added after "Fake Printer", which is index 0
    // Called when its row runs, which lets a row patch the bytes of a block before handing it
    // over.
    std::function<DialogAnswer()> answer;
    size_t current;  // index in the collection of the printer current afterwards
    int16_t copies;
    int32_t orientation;
};

// The rows pin down how the name is found: first in the device-names block, then in dmDeviceName
// if that block is absent or its offset is out of range. It must match a printer exactly;
// otherwise the current printer stays, yet the call still returns true and adopts copies and
// orientation.
TEST_F(PrinterChoice, ConfirmingSelectsTheNamedPrinterAndAdoptsCopiesAndOrientation) {
    const std::string cutName = kLongName.substr(0, 31);
    const std::string fullField(32, 'W');  // fills dmDeviceName with no NUL
    const ChoiceRow rows[] = {
        {"confirming the current printer adopts its copies and orientation",
         {"Ufficio"},
         [] { return Confirm("Fake Printer", 2, 5); },
         0,
         5,
         2},
        {"landscape with 3 copies on another printer",
         {"Ufficio"},
         [] { return Confirm("Ufficio", 2, 3); },
         1,
         3,
         2},
        {"a name differing only in case matches nothing; copies and orientation still adopted",
         {"Ufficio"},
         [] { return Confirm("ufficio", 2, 3); },
         0,
         3,
         2},
        {"a name with a trailing space is another name",
         {"Ufficio"},
         [] { return Confirm("Ufficio ", 1, 2); },
         0,
         2,
         1},
        {"a name longer than 31 bytes is found through the device-names block",
         {"Ufficio", kLongName},
         [] { return Confirm(kLongName, 2, 3); },
         2,
         3,
         2},
        {"the full name wins over a printer named like its cut form",
         {cutName, kLongName},
         [] { return Confirm(kLongName, 1, 1); },
         2,
         1,
         1},
        {"without a device-names block the name comes from the device mode",
         {"Ufficio"},
         [] {
             return DialogAnswer{1, DevModeBlock(DevMode("Ufficio", 2, 3)), std::nullopt};
         },
         1,
         3,
         2},
        {"without a device-names block a long name arrives cut and matches nothing",
         {kLongName},
         [] {
             // The device mode holds the first 31 of the 41 bytes, which is not the name of the
             // printer added, so index 0 stays current.
             return DialogAnswer{1, DevModeBlock(DevMode(kLongName, 2, 3)), std::nullopt};
         },
         0,
         3,
         2},
        {"a device-names offset outside its block falls back to the device mode",
         {"Ufficio", "Altro"},
         [] {
             Bytes names = DevNamesBlock("cups", "Altro", "");
             // The offset is little-endian: 0xF4, 0x01 is 0x01F4, or 500, far past the end of this
             // short block. "Altro" is a real printer here, so index 2 instead of 1 would show
             // that the block's name was used after all.
             names[2] = 0xF4, names[3] = 0x01;  // wDeviceOffset 500
             return DialogAnswer{1, DevModeBlock(DevMode("Ufficio", 1, 2)), names};
         },
         1,
         2,
         1},
        {"a name filling all 32 bytes of dmDeviceName is the whole field and no more",
         {fullField},
         [&fullField] {
             // The name is copied in afterwards as 32 raw bytes, leaving no room for a NUL. A
             // reader that ran on into the next member would get a longer name and match nothing.
             DEVMODEA_122 head = DevMode("", 1, 2);
             std::memcpy(head.dmDeviceName, fullField.data(), sizeof head.dmDeviceName);
             return DialogAnswer{1, DevModeBlock(head), std::nullopt};
         },
         1,
         2,
         1},
        {"of two printers with the same name the first is chosen",
         {"Doppia", "Doppia"},
         [] { return Confirm("Doppia", 1, 1); },
         1,
         1,
         1},
        {"the 16-bit orientation is widened with its sign",
         {},
         [] { return Confirm("Fake Printer", -2, 1); },
         0,
         1,
         -2},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.why);
        FakeHost rowHost;
        for (const std::string& name : row.printers)
            rowHost.AddPrinter(name);
        ScriptedPrintDialog rowDialog;
        rowHost.SetPrintDialog(&rowDialog);
        Impaginatore engine(rowHost);
        const SurfacePtr chosenBefore = engine.ChoosenPrinter;
        rowDialog.SetAnswer(row.answer());

        EXPECT_TRUE(engine.ChoosePrinterOptions());

        const auto printers = rowHost.Printers();
        // The printer is identified by its position because a name cannot tell the two "Doppia"
        // apart. If the current printer were not in the collection, the result would be the
        // collection's size, which no row expects.
        const size_t current = static_cast<size_t>(
            std::find(printers.begin(), printers.end(), rowHost.Printer()) - printers.begin());
        EXPECT_EQ(row.current, current)
            << "current is \"" << rowHost.Printer()->DeviceName() << '"';
        EXPECT_EQ(row.copies, engine.Copies);
        EXPECT_EQ(row.orientation, engine.Orientation);
        EXPECT_EQ(chosenBefore, engine.ChoosenPrinter) << "the creation printer stays recorded";
        EXPECT_EQ(kDialogFlags, EngineProbe::DialogFlags(engine));
        EXPECT_EQ(0u, rowDialog.LiveBlocks());
        EXPECT_EQ(0, rowDialog.OutstandingLocks());
    }
}

TEST_F(PrinterChoice, BothReturnedBlocksAreFreedOnce) {
    host.AddPrinter("Ufficio");
    Impaginatore engine(host);
    dialog.SetAnswer(Confirm("Ufficio", 2, 3));

    ASSERT_TRUE(engine.ChoosePrinterOptions());

    // Without these two checks, a dialog that handed back nothing would pass as well:
    // ExpectBlocksReleased would compare two empty lists.
    ASSERT_NE(0u, dialog.DevModeHandle());
    ASSERT_NE(0u, dialog.DevNamesHandle());
    ExpectBlocksReleased();
}

TEST_F(PrinterChoice, TheNextPrinterDocumentGoesToTheChoiceWithItsSettings) {
    const auto office = host.AddPrinter("Ufficio");
    Impaginatore engine(host);
    dialog.SetAnswer(Confirm("Ufficio", 2, 3));

    ASSERT_TRUE(engine.ChoosePrinterOptions());
    // The document must open on the host's new current printer, not on ChoosenPrinter, which still
    // holds the one from the engine's creation.
    ASSERT_TRUE(engine.DocumentStart());

    EXPECT_EQ(office, EngineProbe::Surface(engine));
    EXPECT_EQ(2, office->Orientation());
    EXPECT_EQ(3, office->Copies());
    EXPECT_EQ("", host.FirstPrinter()->LogText()) << "the former printer is left alone";
}

TEST_F(PrinterChoice, AHostWithoutADialogRaisesMemberNotSupported) {
    host.SetPrintDialog(nullptr);
    Impaginatore engine(host);
    engine.Copies = 4;
    // Caught by hand instead of with EXPECT_THROW, because the error's code is checked too.
    try {
        engine.ChoosePrinterOptions();
        ADD_FAILURE() << "no error raised";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::MemberNotSupported, error.Code());
    }
    EXPECT_EQ(4, engine.Copies);
    EXPECT_EQ(host.FirstPrinter(), host.Printer());
}

}  // namespace
}  // namespace impaginatore
