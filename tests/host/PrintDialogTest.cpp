// Qt's real Print dialog over the host's printers on a private cupsd, answered by timers under
// the offscreen platform: the printer, copies and orientation chosen in it become the host's
// current printer and the engine's Copies and Orientation; a cancelled dialog changes nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/QtHost.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

constexpr const char* kLongQueue = "Shared_Office_Printer_On_The_Second_Floor";

// What the user does in the dialog.
struct Answer {
    std::string printer;  // the entry to pick, as the dialog shows it
    int copies = 1;
    bool landscape = false;
    bool accept = true;
};

// What the dialog offered, seen from its widgets when it opened.
struct Offered {
    std::vector<std::string> printers;  // the printer entries, separators left out
    std::string preselected;
    bool selectionOffered = true;
    bool pageRangeOffered = true;
    bool fileNameShown = true;
    bool answered = false;
};

template <typename T>
T* Child(QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Whether the dialog shows the widget `name`, enabled, once the part of the dialog that holds it
// is open (the copies and page range sit in a part that opens with the Options button).
bool Offers(QPrintDialog& dialog, const char* name) {
    QWidget* widget = Child<QWidget>(dialog, name);
    if (widget == nullptr)
        return false;
    QWidget* part = widget;
    while (part->parentWidget() != nullptr && part->parentWidget() != &dialog)
        part = part->parentWidget();
    return widget->isVisibleTo(part) && widget->isEnabled();
}

// Answers the next dialog the host shows: records what it offers, picks the printer and the
// copies, sets the orientation in the Properties dialog when asked, and closes it.
void AnswerNextDialog(host::QtHost& host, const Answer& answer, Offered& offered) {
    host.QtDialog().SetOnShow([answer, &offered](QPrintDialog& dialog) {
        QTimer::singleShot(0, &dialog, [answer, &offered, &dialog] {
            auto* printers = Child<QComboBox>(dialog, "printers");
            auto* copies = Child<QSpinBox>(dialog, "copies");
            auto* properties = Child<QAbstractButton>(dialog, "properties");
            if (!printers || !copies || !properties) {
                ADD_FAILURE() << "the dialog lacks its printer list, copies or properties";
                dialog.reject();
                return;
            }
            offered.preselected = printers->currentText().toStdString();
            for (int i = 0; i < printers->count(); ++i) {
                if (!printers->itemText(i).isEmpty())
                    offered.printers.push_back(printers->itemText(i).toStdString());
            }
            const int index = printers->findText(QString::fromStdString(answer.printer));
            EXPECT_GE(index, 0) << answer.printer << " is not offered";
            printers->setCurrentIndex(index);
            copies->setValue(answer.copies);
            // Read after the choice: a change of printer must not bring hidden parts back.
            offered.selectionOffered = Offers(dialog, "printSelection");
            offered.pageRangeOffered = Offers(dialog, "printRange");
            offered.fileNameShown = Offers(dialog, "filename");
            offered.answered = true;

            const auto close = [answer, &dialog] {
                if (answer.accept)
                    dialog.accept();
                else
                    dialog.reject();
            };
            if (!answer.landscape) {
                close();
                return;
            }
            // Orientation sits in the Properties dialog, which runs modally in its own loop.
            QTimer::singleShot(0, &dialog, [&dialog, close] {
                for (QDialog* sub : dialog.findChildren<QDialog*>()) {
                    if (!sub->isVisible())
                        continue;
                    if (auto* landscape = Child<QAbstractButton>(*sub, "landscape"))
                        landscape->click();
                    else
                        ADD_FAILURE() << "the Properties dialog has no landscape button";
                    sub->accept();
                }
                QTimer::singleShot(0, &dialog, close);
            });
            properties->click();
        });
    });
}

class PrintDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(qEnvironmentVariable("CUPS_SERVER")))
            GTEST_SKIP() << "no private cupsd (it needs root)";
    }
    void TearDown() override {
        host_.QtDialog().SetOnShow(nullptr);
        // Every block the dialog handed back was freed by the engine.
        EXPECT_EQ(0u, host_.QtDialog().OpenBlocks());
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;  // Impaginatore_Test, CUPS's default, is current
    Impaginatore engine_{host_};
};

TEST_F(PrintDialogTest, TheChoiceBecomesTheCurrentPrinterCopiesAndOrientation) {
    struct Row {
        const char* why;
        Answer answer;
    };
    const Row rows[] = {
        {"another queue, landscape, three copies", {"Pausable_Queue", 3, true}},
        {"a queue whose name does not fit the device mode's 32 bytes", {kLongQueue, 2, false}},
        {"the built-in PDF printer", {host::PdfFilePrinter::kDeviceName, 4, true}},
        {"the printer that is current already, back to portrait", {"Impaginatore_Test", 1, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Offered offered;
        AnswerNextDialog(host_, row.answer, offered);
        EXPECT_TRUE(engine_.ChoosePrinterOptions());
        ASSERT_TRUE(offered.answered);
        EXPECT_EQ(row.answer.printer, host_.Printer()->DeviceName());
        EXPECT_EQ(row.answer.copies, engine_.Copies);
        EXPECT_EQ(row.answer.landscape ? 2 : 1, engine_.Orientation);
    }
}

TEST_F(PrintDialogTest, TheDialogOffersTheCollectionOnTheCurrentPrinterAndHonoursTheFlags) {
    host_.SetPrinter(host_.PdfPrinter());
    Offered offered;
    AnswerNextDialog(host_, {host::PdfFilePrinter::kDeviceName, 1, false}, offered);
    EXPECT_TRUE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(offered.answered);
    std::vector<std::string> collection;
    for (const auto& printer : host_.Printers())
        collection.push_back(printer->DeviceName());
    EXPECT_EQ(collection, offered.printers);
    EXPECT_EQ(host::PdfFilePrinter::kDeviceName, offered.preselected);
    EXPECT_FALSE(offered.selectionOffered) << "PD_NOSELECTION";
    EXPECT_FALSE(offered.pageRangeOffered) << "PD_NOPAGENUMS";
    EXPECT_FALSE(offered.fileNameShown) << "PD_HIDEPRINTTOFILE";
}

TEST_F(PrintDialogTest, CancelChangesNothing) {
    engine_.Copies = 5;
    engine_.Orientation = 1;
    const std::shared_ptr<Surface> before = host_.Printer();
    Offered offered;
    AnswerNextDialog(host_, {"Pausable_Queue", 3, true, /*accept=*/false}, offered);
    EXPECT_FALSE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(offered.answered);
    EXPECT_EQ(before, host_.Printer());
    EXPECT_EQ(5, engine_.Copies);
    EXPECT_EQ(1, engine_.Orientation);
}

// The next print goes to the chosen printer with the chosen orientation.
TEST_F(PrintDialogTest, TheNextPrintUsesTheChoice) {
    Offered offered;
    AnswerNextDialog(host_, {host::PdfFilePrinter::kDeviceName, 2, true}, offered);
    ASSERT_TRUE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(engine_.PrintText(U"Stampa orizzontale"));
    EXPECT_EQ(2, host_.PdfPrinter()->Copies());
    const PdfDocument pdf(host_.PdfPrinter()->LastFile());
    ASSERT_EQ(1, pdf.Pages());
    EXPECT_EQ(QSizeF(842, 595), pdf.PageSize(0));  // A4 turned
    EXPECT_EQ(1u, pdf.Find(0, "orizzontale").size());
}

}  // namespace
}  // namespace impaginatore::testing
