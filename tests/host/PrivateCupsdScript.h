#pragma once

// Starts and stops a cupsd of a test's own with private-cupsd.sh, for the tests that stop,
// freeze or fill a server and so cannot share the suite's.

#include <QString>

namespace impaginatore::testing {

// Runs "private-cupsd.sh ACTION FOLDER" (ACTION "start" or "stop") and waits for it, a minute at
// most. Returns what the script printed, for a failure's message; after "start" the server's
// socket is FOLDER/cups.sock when it started.
QString RunPrivateCupsdScript(const QString& action, const QString& folder);

}  // namespace impaginatore::testing
