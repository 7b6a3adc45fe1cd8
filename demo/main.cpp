// impaginatore-demo: the demonstration window on the Qt host. Closing the window ends the
// program.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <exception>

#include "demo/PreviewShell.h"
#include "demo/PrinterForm.h"
#include "host/desktop/QtHost.h"

namespace {

// Where the sample text is: beside the program in the build tree, else in the data folder of the
// prefix the program is installed in.
QString SampleFolder() {
    const QDir program(QCoreApplication::applicationDirPath());
    if (program.exists(QString::fromUtf8(impaginatore::demo::PrinterForm::kSampleFileName)))
        return program.path();
    return QDir::cleanPath(program.filePath(QStringLiteral(IMPAGINATORE_DEMO_DATA_DIR)));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("impaginatore-demo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Impaginatore"));
    try {
        impaginatore::host::QtHost host;
        host.SetJobName(QStringLiteral("Impaginatore"));
        impaginatore::demo::PreviewShell shell;
        impaginatore::demo::PrinterForm form(host, shell, SampleFolder());
        form.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // The window cannot exist without its engine, which reads the current printer when made.
        QMessageBox box(QMessageBox::Critical, impaginatore::demo::ApplicationTitle(),
                        QStringLiteral("Impossibile avviare il programma."), QMessageBox::Ok);
        box.setInformativeText(QString::fromUtf8(error.what()));
        box.exec();
        return 1;
    }
}
