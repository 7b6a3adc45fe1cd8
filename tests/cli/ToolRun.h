#pragma once

// Runs the built impagina as a user would, for the end-to-end tests.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace impaginatore::testing {

struct ToolResult {
    int status = -1;  // the exit status; -1 when it crashed or did not finish
    std::string out;  // standard output
    std::string err;  // standard error
};

// Starts `program` with `arguments` on `process`, which already has its environment, folder and
// channels; hands it `input` when its standard input is not redirected, and closes that. Waits
// `timeoutMs` at most: a program that does not start or finish by then is killed, and its result
// has status -1 and no output. Standard output is empty when it went to a file.
ToolResult RunToEnd(QProcess& process, const QString& program, const QStringList& arguments,
                    const QByteArray& input, int timeoutMs);

// Runs impagina with `arguments` in `folder`, `input` on its standard input. The environment is
// the test's (CUPS_SERVER included) with IMPAGINATORE_PDF_DIR aimed at `folder`, and then each
// "NAME=value" of `environment` (an empty value unsets NAME).
ToolResult RunImpagina(const QStringList& arguments, const QString& folder,
                       const QByteArray& input = {}, const QStringList& environment = {});

// Gives `process` the environment and working folder that RunImpagina gives impagina, for a run
// whose channels the caller sets.
void SetUpImpagina(QProcess& process, const QString& folder, const QStringList& environment = {});

// Starts impagina as RunImpagina does, without waiting for it (to signal it, say); false when it
// did not start.
bool StartImpagina(QProcess& process, const QStringList& arguments, const QString& folder,
                   const QStringList& environment = {});

}  // namespace impaginatore::testing
