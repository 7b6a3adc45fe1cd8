/*
 * Launches the built tool as a child process and collects what it wrote and how it ended.
 * RunImpagina prepares the process and then hands it to RunToEnd, while StartImpagina shares the
 * preparation but leaves the running child to its caller. The environment and folder must be set
 * before the start, because the child receives them then.
 */
#include "tests/cli/ToolRun.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace impaginatore::testing {

void SetUpImpagina(QProcess& process, const QString& folder, const QStringList& environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("IMPAGINATORE_PDF_DIR"), folder);
    // Applied after the folder is inserted, so a setting can override IMPAGINATORE_PDF_DIR.
    for (const QString& setting : environment) {
        const QString name = setting.section(u'=', 0, 0);
        // Takes everything after the first '=', so "A=b=c" sets A to "b=c".
        const QString value = setting.section(u'=', 1);
        if (value.isEmpty())
            variables.remove(name);
        else
            variables.insert(name, value);
    }
    process.setProcessEnvironment(variables);
    process.setWorkingDirectory(folder);
}

bool StartImpagina(QProcess& process, const QStringList& arguments, const QString& folder,
                   const QStringList& environment) {
    SetUpImpagina(process, folder, environment);
    process.start(QStringLiteral(IMPAGINATORE_TOOL), arguments);
    return process.waitForStarted(10000);
}

ToolResult RunToEnd(QProcess& process, const QString& program, const QStringList& arguments,
                    const QByteArray& input, int timeoutMs) {
    ToolResult result;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // The child sees end of file once the pending input is written; otherwise a tool reading
    // standard input would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    // An exit code means something only after a normal exit; a crash keeps -1, but also the output
    // read above.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

ToolResult RunImpagina(const QStringList& arguments, const QString& folder, const QByteArray& input,
                       const QStringList& environment) {
    QProcess process;
    SetUpImpagina(process, folder, environment);
    return RunToEnd(process, QStringLiteral(IMPAGINATORE_TOOL), arguments, input, 60000);
}

}  // namespace impaginatore::testing
