// impaginatore-demo: the demonstration window on the Qt host. Closing the window ends the
// program.

#include <QApplication>
#include <QDir>
#include <exception>

#include "demo/ErrorReport.h"
#include "demo/FormShell.h"
#include "demo/PreviewShell.h"
#include "demo/PrinterForm.h"
#include "demo/Translations.h"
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
    // No display name: Qt would add it to every window's title, and the window's caption is
    // to read exactly as it is written. The message boxes carry the application's title.
    QApplication::setApplicationName(QStringLiteral("impaginatore-demo"));
    const impaginatore::demo::ItalianTranslations translations;
    try {
        impaginatore::host::QtHost host;
        host.SetJobName(QStringLiteral("Impaginatore"));
        impaginatore::demo::PreviewShell shell;
        impaginatore::demo::PrinterForm form(host, shell, SampleFolder());
        form.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // The window cannot exist without its engine, which reads the current printer when made.
        impaginatore::demo::MessageBoxShell().ShowFailure(
            nullptr, impaginatore::demo::ApplicationTitle(),
            QStringLiteral("Impossibile avviare il programma."),
            impaginatore::demo::ReportOf(error));
        return 1;
    }
}
