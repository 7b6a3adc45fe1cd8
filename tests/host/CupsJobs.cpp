/*
 * Reads jobs back from the test server by running ipptool and searching the text it prints.
 * WaitForJobEnd polls JobAttributes, which goes through RunTool, and Attribute picks single values
 * out of the result.
 */
#include "tests/host/CupsJobs.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <chrono>

namespace impaginatore::testing {

QString ServerDir() {
    return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the tool cannot be started. The text returned then holds no attribute line,
    // so Attribute finds nothing in it.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("(%1 did not finish)").arg(program);
    }
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QString JobAttributes(int jobId) {
    // The socket's path, percent-encoded, stands as the host name. Concatenated, not passed
    // through arg(), which would read "%2F" as a placeholder.
    const QString socket =
        QString::fromUtf8(QUrl::toPercentEncoding(ServerDir() + QStringLiteral("/cups.sock")));
    return RunTool(
        QStringLiteral("ipptool"),
        {QStringLiteral("-tv"),
         QStringLiteral("ipp://") + socket + QStringLiteral("/jobs/") + QString::number(jobId),
         QStringLiteral(IMPAGINATORE_JOB_ATTRIBUTES_TEST)});
}

QString Attribute(const QString& attributes, const QString& name) {
    // For "copies", the line "copies (integer) = 3" gives "3"; without a match the result is
    // empty.
    const QRegularExpression line(QStringLiteral("\\b%1 \\([^)]*\\) = ([^\\n]*)").arg(name));
    return line.match(attributes).captured(1).trimmed();
}

QString WaitForJobEnd(int jobId) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QString attributes;
    // The time is checked only between readings. When it runs out the last reading is returned, so
    // callers must check job-state themselves.
    while (std::chrono::steady_clock::now() < deadline) {
        attributes = JobAttributes(jobId);
        const QString state = Attribute(attributes, QStringLiteral("job-state"));
        if (state == u"completed" || state == u"aborted" || state == u"canceled")
            return attributes;
        QThread::msleep(100);
    }
    return attributes;
}

QString SpooledDocument(int jobId) {
    // Job 42 gives spool/d00042-001: the number is padded with zeros to five digits.
    return QStringLiteral("%1/spool/d%2-001").arg(ServerDir()).arg(jobId, 5, 10, QChar(u'0'));
}

}  // namespace impaginatore::testing
