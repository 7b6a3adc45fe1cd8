#pragma once

// A PrinterForm on a fake host and a recording shell, with its sample file in a temporary
// program folder.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "demo/PrinterForm.h"
#include "tests/demo/RecordingShell.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::testing {

class FormFixture : public ::testing::Test {
  protected:
    // Opens the window with `sampleFile` as the bytes of TestoEsempio.txt, or with no such file.
    void Open(const std::optional<std::string>& sampleFile) {
        ASSERT_TRUE(folder.isValid());
        if (sampleFile) {
            std::ofstream(folder.filePath(demo::PrinterForm::kSampleFileName).toStdString(),
                          std::ios::binary)
                << *sampleFile;
        }
        form = std::make_unique<demo::PrinterForm>(host, shell, folder.path());
    }

    // The sample file the build puts beside the program.
    static std::string InstalledSampleFile() {
        std::ifstream file(IMPAGINATORE_SAMPLE_TEXT_FILE, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    FakePrinter& Printer() { return host.CurrentPrinter(); }

    FakeHost host;
    RecordingShell shell;
    QTemporaryDir folder;
    std::unique_ptr<demo::PrinterForm> form;
};

}  // namespace impaginatore::testing
