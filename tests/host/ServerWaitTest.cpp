// Every wait for the CUPS server has an end: on a server that accepts and never answers, or one
// that cannot be reached, the queues, the default printer and a queue's jobs fail with the device
// error naming the server (and the setting of the time limit), within that limit; an interrupt
// ends the wait at once; nothing goes to the PDF printer in their place.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <thread>

#include <cups/cups.h>

#include "engine/Impaginatore.h"
#include "host/desktop/CupsPrinter.h"
#include "host/desktop/QtHost.h"
#include "host/desktop/ServerWaits.h"
#include "host/desktop/UnreachableServerPrinter.h"
#include "tests/host/HangGuard.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/SilentServer.h"

namespace impaginatore::testing {
namespace {

using namespace std::chrono_literals;

// The CUPS server of this thread while it lives, as a program sets it (cupsSetServer); then
// the environment's again (none configured, in these tests).
class ScopedServer {
  public:
    explicit ScopedServer(const std::string& server) { cupsSetServer(server.c_str()); }
    ~ScopedServer() { cupsSetServer(nullptr); }
};

// The host's time limit while it lives; then the environment's again.
class ScopedTimeout {
  public:
    explicit ScopedTimeout(double seconds) { host::SetServerTimeout(seconds); }
    ~ScopedTimeout() { host::SetServerTimeout(0); }
};

// The message of the device error that `call` raises; empty (and a failure) when it raises none.
std::string DeviceError(const std::function<void()>& call) {
    try {
        call();
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
        return error.what();
    }
    ADD_FAILURE() << "the call succeeded";
    return {};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Server {
    const char* why;
    std::function<std::unique_ptr<SilentServer>(const QString& folder)> silent;  // or none
    std::string missing;  // the server when there is no silent one
};

// A silent server (on loopback or a Unix socket) or a socket nobody listens on: the default
// printer stands in for the unknown queue and fails, a queue fails, and no job goes to a file.
TEST(ServerWaits, SilentAndMissingServersFailWithTheDeviceErrorNamingThem) {
    const Server servers[] = {
        {"a silent server on loopback", [](const QString&) { return SilentServer::OnLoopback(); },
         ""},
        {"a silent server on a Unix socket",
         [](const QString& folder) {
             return SilentServer::OnUnixSocket(QDir(folder).filePath("silent.sock").toStdString());
         },
         ""},
        {"a socket nobody listens on", nullptr, "/nonexistent/cups.sock"},
    };
    for (const Server& row : servers) {
        SCOPED_TRACE(row.why);
        const QTemporaryDir folder;
        const std::unique_ptr<SilentServer> silent =
            row.silent ? row.silent(folder.path()) : nullptr;
        ASSERT_TRUE(!row.silent || silent);
        const std::string address = silent ? silent->Address() : row.missing;
        const std::string reason =
            "the print server " + address +
            (silent ? " did not answer within 0.5 s (SetServerTimeout)" : " cannot be reached");
        const ScopedServer server(address);
        const ScopedTimeout timeout(0.5);
        const ScopedPdfFolder pdfFolder;
        const HangGuard guard(row.why, 60s);

        host::QtHost host;
        const std::shared_ptr<Surface> current = host.Printer();
        EXPECT_EQ(host::UnreachableServerPrinter::kDeviceName, current->DeviceName());
        EXPECT_EQ(reason, host.QueuesProblem());
        EXPECT_EQ((std::vector<std::shared_ptr<Surface>>{current, host.PdfPrinter()}),
                  host.Printers());

        Impaginatore engine(host);
        ASSERT_TRUE(engine.DocumentStart());
        EXPECT_EQ("printer \"CUPS default\": " + reason,
                  DeviceError([&] { engine.DocumentPrintText(U"to the default printer"); }));
        EXPECT_TRUE(Contains(DeviceError([&] { engine.DocumentEnd(); }), reason));

        host::CupsPrinter queue("Office_Laser");
        EXPECT_EQ("printer \"Office_Laser\": " + reason,
                  DeviceError([&] { queue.Print(U"to a queue"); }));
        EXPECT_THROW(queue.EndDoc(), HostError);
        EXPECT_EQ(0, queue.LastJobId());
        EXPECT_TRUE(QDir(pdfFolder.Path()).isEmpty()) << "a job went to the PDF printer";
    }
}

// The flag a signal handler would set, set from another thread once the silent server has a
// connection: the wait ends, long before its limit, and says it was interrupted.
TEST(ServerWaits, AnInterruptEndsTheWait) {
    const std::unique_ptr<SilentServer> silent = SilentServer::OnLoopback();
    ASSERT_TRUE(silent);
    const ScopedServer server(silent->Address());
    const ScopedTimeout timeout(600);
    static volatile std::sig_atomic_t flag = 0;
    host::SetServerInterrupt(&flag);
    const std::string reason =
        "interrupted while waiting for the print server " + silent->Address();

    // Made while the flag is set, so that its look at the server ends at once.
    flag = SIGINT;
    host::CupsPrinter queue("Office_Laser");
    struct Row {
        const char* why;
        std::function<std::string()> wait;  // the problem it ends with
    };
    const Row rows[] = {
        {"the queue list",
         [] {
             host::QtHost host;
             host.Printers();
             return host.QueuesProblem();
         }},
        {"a queue's state before its job",
         [&] { return DeviceError([&] { queue.Print(U"text"); }); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        flag = 0;
        const int before = silent->Accepted();
        std::thread interrupter([&] {
            for (int i = 0; i < 600 && silent->Accepted() == before; ++i)
                std::this_thread::sleep_for(50ms);
            flag = SIGINT;
        });
        const HangGuard guard(row.why, 60s);
        const std::string problem = row.wait();
        interrupter.join();
        EXPECT_TRUE(Contains(problem, reason)) << problem;
    }
    // Set before the call, the flag stops it before it connects.
    flag = SIGTERM;
    const int before = silent->Accepted();
    host::QtHost host;
    host.Printers();
    EXPECT_EQ(reason, host.QueuesProblem());
    EXPECT_EQ(before, silent->Accepted());
    host::SetServerInterrupt(nullptr);
}

// The limit is the program's setting, else IMPAGINATORE_CUPS_TIMEOUT, else 30 s; a variable
// that holds no time is an error that names it, and so is every print that needs the server.
TEST(ServerWaits, TheTimeLimitComesFromTheSettingTheVariableOrTheDefault) {
    struct Row {
        const char* why;
        const char* variable;  // nullptr: unset
        double set;            // given to SetServerTimeout
        double seconds;        // expected, when valid
        const char* setting;
        bool valid;
    };
    const Row rows[] = {
        {"neither", nullptr, 0, 30, "IMPAGINATORE_CUPS_TIMEOUT", true},
        {"an empty variable", "", 0, 30, "IMPAGINATORE_CUPS_TIMEOUT", true},
        {"whole seconds", "12", 0, 12, "IMPAGINATORE_CUPS_TIMEOUT", true},
        {"a fraction", "0.25", 0, 0.25, "IMPAGINATORE_CUPS_TIMEOUT", true},
        {"the setting wins over the variable", "12", 4, 4, "SetServerTimeout", true},
        {"the setting wins over a bad variable", "soon", 4, 4, "SetServerTimeout", true},
        {"a word", "soon", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
        {"a unit after the number", "5s", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
        {"zero", "0", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
        {"negative", "-3", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
        {"infinite", "inf", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
        {"not a number", "nan", 0, 0, "IMPAGINATORE_CUPS_TIMEOUT", false},
    };
    const QByteArray saved = qgetenv(host::kServerTimeoutVariable);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        if (row.variable)
            qputenv(host::kServerTimeoutVariable, row.variable);
        else
            qunsetenv(host::kServerTimeoutVariable);
        const ScopedTimeout timeout(row.set);
        const host::ServerTimeout limit = host::CurrentServerTimeout();
        EXPECT_EQ(row.setting, limit.setting);
        if (row.valid) {
            EXPECT_EQ("", limit.error);
            EXPECT_DOUBLE_EQ(row.seconds, limit.seconds);
            continue;
        }
        EXPECT_EQ(std::string("IMPAGINATORE_CUPS_TIMEOUT is \"") + row.variable +
                      "\", not a number of seconds above 0",
                  limit.error);
        // No wait can begin without a limit: the queue fails at once, naming the variable.
        const std::unique_ptr<SilentServer> silent = SilentServer::OnLoopback();
        ASSERT_TRUE(silent);
        const ScopedServer server(silent->Address());
        host::CupsPrinter queue("Office_Laser");
        EXPECT_EQ("printer \"Office_Laser\": " + limit.error,
                  DeviceError([&] { queue.Print(U"text"); }));
        EXPECT_EQ(0, silent->Accepted());
    }
    if (saved.isNull())
        qunsetenv(host::kServerTimeoutVariable);
    else
        qputenv(host::kServerTimeoutVariable, saved);

    for (double wrong : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(wrong);
        try {
            host::SetServerTimeout(wrong);
            ADD_FAILURE() << "accepted";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::InvalidArgument, error.Code());
        }
    }
    EXPECT_EQ(host::kServerTimeoutVariable, host::CurrentServerTimeout().setting);
}

}  // namespace
}  // namespace impaginatore::testing
