// impaginatore-demo: the demonstration window on the Qt host. Closing the window ends the
// program.

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "demo/PreviewShell.h"
#include "demo/PrinterForm.h"
#include "host/desktop/QtHost.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // No display name: Qt would add it to every window's title, and the window's caption is
    // to read exactly as it is written. The message boxes carry the application's title.
    QApplication::setApplicationName(QStringLiteral("impaginatore-demo"));
    try {
        impaginatore::host::QtHost host;
        host.SetJobName(QStringLiteral("Impaginatore"));
        impaginatore::demo::PreviewShell shell;
        impaginatore::demo::PrinterForm form(host, shell);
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
