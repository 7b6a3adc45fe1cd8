// The main of the host test binaries: a headless Qt application (with widgets, for the picture
// box and the Print dialog) with its own runtime folder and the tests' fonts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "tests/fonts/TestFonts.h"

int main(int argc, char** argv) {
    impaginatore::testing::UseTestFonts();
    // Headless unless the caller chose a platform, and quiet about the runtime folder.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir;  // created 0700, removed at exit
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
