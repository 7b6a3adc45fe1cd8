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

// Runs impagina with `arguments` in `folder`, `input` on its standard input. The environment is
// the test's (CUPS_SERVER included) with IMPAGINATORE_PDF_DIR aimed at `folder`, and then each
// "NAME=value" of `environment` (an empty value unsets NAME).
ToolResult RunImpagina(const QStringList& arguments, const QString& folder,
                       const QByteArray& input = {}, const QStringList& environment = {});

// Starts impagina as RunImpagina does, without waiting for it (to signal it, say); false when it
// did not start.
bool StartImpagina(QProcess& process, const QStringList& arguments, const QString& folder,
                   const QStringList& environment = {});

}  // namespace impaginatore::testing
