// The window tests run on Qt's offscreen platform unless told otherwise, so they need no display,
// and with the tests' fonts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

#include "tests/fonts/TestFonts.h"

int main(int argc, char** argv) {
    impaginatore::testing::UseTestFonts();
    // Set before QApplication exists: test discovery runs this binary without the test's
    // environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::temp().filePath("impaginatore-demo-tests-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
