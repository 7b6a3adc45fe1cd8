#pragma once

// Asking the private cupsd of the tests (private-cupsd.sh, CUPS_SERVER names its socket) about
// its jobs, through the CUPS command-line tools.

#include <QString>
#include <QStringList>

namespace impaginatore::testing {

// The private server's folder: its socket, spool and output files are inside.
QString ServerDir();

// Runs a CUPS command-line tool against the private server and returns what it printed.
QString RunTool(const QString& program, const QStringList& arguments);

// The job's attributes as ipptool reads them from the server's socket.
QString JobAttributes(int jobId);

// One attribute's value in what JobAttributes returned.
QString Attribute(const QString& attributes, const QString& name);

// Waits (at most 30 s) until CUPS has finished with the job, and returns its attributes.
QString WaitForJobEnd(int jobId);

// The document of the job exactly as CUPS received it (kept by PreserveJobFiles).
QString SpooledDocument(int jobId);

}  // namespace impaginatore::testing
