/*
 * Runs the script in a bash child and returns its standard output followed by its standard error.
 */
#include "tests/host/PrivateCupsdScript.h"

#include <QProcess>

namespace impaginatore::testing {

QString RunPrivateCupsdScript(const QString& action, const QString& folder) {
    QProcess process;
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(IMPAGINATORE_PRIVATE_CUPSD), action, folder});
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Reaps the killed child, so that the QProcess is not destroyed while it still runs.
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

}  // namespace impaginatore::testing
