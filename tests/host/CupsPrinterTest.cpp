// CUPS queues on a private cupsd (private-cupsd.sh, run as a CTest fixture): the collection in
// CUPS order, a job with orientation and copies as CUPS receives it, and the faults of queues
// that are missing, stopped or rejecting, raised from the engine's calls.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <optional>

#include <cups/cups.h>

#include "engine/Impaginatore.h"
#include "host/desktop/CupsPrinter.h"
#include "host/desktop/QtHost.h"
#include "host/desktop/UnreachableServerPrinter.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PrivateCupsdScript.h"

namespace impaginatore::testing {
namespace {

using host::CupsPrinter;

class CupsPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
            GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    }
};

TEST_F(CupsPrinterTest, CollectionIsTheQueuesInCupsOrderThenThePdfPrinter) {
    host::QtHost host;
    std::vector<std::string> names;
    for (const auto& printer : host.Printers())
        names.push_back(printer->DeviceName());
    const std::vector<std::string> expected = {"Impaginatore_Test",
                                               "Letter_Queue",
                                               "Pausable_Queue",
                                               "Rejecting_Queue",
                                               "Shared_Office_Printer_On_The_Second_Floor",
                                               "Stopped_Queue",
                                               host::PdfFilePrinter::kDeviceName};
    EXPECT_EQ(expected, names);
    // CUPS's default queue is the current printer, and reading the collection again keeps the
    // same objects.
    EXPECT_EQ("Impaginatore_Test", host.Printer()->DeviceName());
    EXPECT_EQ(host.Printer(), host.Printers().front());

    host.SetPrinter(host.PdfPrinter());
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
}

// CUPS is asked for its default only when the current printer is first wanted; asked before the
// collection is read, it is the same queue, the same object the collection then holds, and a
// printer set before it was ever asked stays current.
TEST_F(CupsPrinterTest, TheDefaultQueueIsCurrentWhicheverIsAskedFirst) {
    host::QtHost host;
    const std::shared_ptr<Surface> current = host.Printer();
    EXPECT_EQ("Impaginatore_Test", current->DeviceName());
    EXPECT_EQ(current, host.Printers().front());
    EXPECT_EQ(current, host.Printer());

    host::QtHost setFirst;
    setFirst.SetPrinter(setFirst.PdfPrinter());
    EXPECT_EQ(setFirst.PdfPrinter(), setFirst.Printer());
}

// A server that cannot be reached when the host first looks: the stand-in for its default queue
// is current, and the collection has no queue; once the server answers, reading the collection
// again gives its queues, and its default queue becomes current.
TEST_F(CupsPrinterTest, TheDefaultQueueComesBackWhenTheServerAnswersAgain) {
    cupsSetServer("/nonexistent/cups.sock");
    host::QtHost host;
    EXPECT_EQ(host::UnreachableServerPrinter::kDeviceName, host.Printer()->DeviceName());
    EXPECT_EQ(2u, host.Printers().size());
    cupsSetServer(nullptr);  // back to the private cupsd of CUPS_SERVER
    const std::vector<std::shared_ptr<Surface>> printers = host.Printers();
    EXPECT_EQ("", host.QueuesProblem());
    ASSERT_EQ(7u, printers.size());
    EXPECT_EQ(printers.front(), host.Printer());
    EXPECT_EQ("Impaginatore_Test", host.Printer()->DeviceName());
}

// The engine sets orientation 2 and copies 3 on the current printer; CUPS receives a landscape
// document of two pages, and the job carries copies = 3 and the job's name.
TEST_F(CupsPrinterTest, OrientationAndCopiesReachCups) {
    host::QtHost host;
    host.SetJobName(QStringLiteral("Landscape copies"));
    auto queue = std::dynamic_pointer_cast<CupsPrinter>(host.Printer());
    ASSERT_TRUE(queue);
    const float portraitWidth = queue->ScaleWidth();

    Impaginatore engine(host);
    engine.Orientation = 2;
    engine.Copies = 3;
    ASSERT_TRUE(engine.DocumentStart());
    EXPECT_EQ(2, queue->Orientation());
    EXPECT_EQ(3, queue->Copies());
    EXPECT_FLOAT_EQ(queue->ScaleHeight(), engine.ScaleHeight());
    EXPECT_GT(engine.ScaleWidth(), portraitWidth);  // landscape: the long side across
    ASSERT_TRUE(engine.DocumentPrintText(U"Landscape page one"));
    ASSERT_TRUE(engine.DocumentNewPage());
    ASSERT_TRUE(engine.DocumentPrintText(U"Landscape page two"));
    ASSERT_TRUE(engine.DocumentEnd());
    const int jobId = queue->LastJobId();
    ASSERT_GT(jobId, 0);

    const QString attributes = WaitForJobEnd(jobId);
    EXPECT_EQ(QStringLiteral("completed"), Attribute(attributes, QStringLiteral("job-state")))
        << attributes.toStdString();
    EXPECT_EQ(QStringLiteral("3"), Attribute(attributes, QStringLiteral("copies")))
        << attributes.toStdString();
    EXPECT_EQ(QStringLiteral("Landscape copies"), Attribute(attributes, QStringLiteral("job-name")))
        << attributes.toStdString();

    // The document exactly as CUPS received it (kept by PreserveJobFiles).
    const PdfDocument received(
        QStringLiteral("%1/spool/d%2-001").arg(ServerDir()).arg(jobId, 5, 10, QChar(u'0')));
    ASSERT_EQ(2, received.Pages());
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const QSizeF size = received.PageSize(page);
        EXPECT_GT(size.width(), size.height());
        EXPECT_NEAR(842, size.width(), 1);
    }
    // The drawing area is the queue's printable area: (0, 0) is inside the sheet's margins.
    const auto first = received.Find(0, "Landscape");
    ASSERT_EQ(1u, first.size());
    const double marginLeft = (received.PageSize(0).width() - Points(queue->ScaleWidth())) / 2;
    EXPECT_GT(marginLeft, 0);
    EXPECT_NEAR(marginLeft, first[0].left, kPositionTolerance);
    EXPECT_EQ(1u, received.Find(1, "two").size());
}

// The sheet of a job that the program left alone is the queue's default paper: the document is
// laid out on it and the job asks for it, so CUPS neither shrinks nor fits the pages. A sheet
// the program sets goes the same way. Impaginatore_Test's default is A4, Letter_Queue's Letter
// (private-cupsd.sh sets both).
TEST_F(CupsPrinterTest, TheJobIsLaidOutOnTheQueuesPaperAndAsksForIt) {
    struct Row {
        const char* why;
        std::string queue;
        std::optional<QPageSize::PageSizeId> set;  // the sheet the program sets, if any
        QSizeF points;                             // the spooled document's page
        QString media;                             // the job's media attribute
    };
    const Row rows[] = {
        {"a Letter queue, nothing set", "Letter_Queue", std::nullopt, QSizeF(612, 792),
         QStringLiteral("na_letter_8.5x11in")},
        {"an A4 queue, nothing set", "Impaginatore_Test", std::nullopt, QSizeF(595, 842),
         QStringLiteral("iso_a4_210x297mm")},
        {"a Letter queue, A4 set by the program", "Letter_Queue", QPageSize::A4, QSizeF(595, 842),
         QStringLiteral("iso_a4_210x297mm")},
        {"an A4 queue, Legal set by the program", "Impaginatore_Test", QPageSize::Legal,
         QSizeF(612, 1008), QStringLiteral("na_legal_8.5x14in")},
    };
    host::QtHost host;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto queue = std::make_shared<CupsPrinter>(row.queue);
        if (row.set)
            queue->SetPageSize(QPageSize(*row.set));
        else
            EXPECT_EQ(row.points.toSize(), queue->PageSize().sizePoints());
        host.SetPrinter(queue);
        Impaginatore engine(host);
        ASSERT_TRUE(engine.PrintText(U"On the queue's paper"));
        const int jobId = queue->LastJobId();
        ASSERT_GT(jobId, 0);
        const QString attributes = WaitForJobEnd(jobId);
        EXPECT_EQ(QStringLiteral("completed"), Attribute(attributes, QStringLiteral("job-state")))
            << attributes.toStdString();
        EXPECT_EQ(row.media, Attribute(attributes, QStringLiteral("media")))
            << attributes.toStdString();
        const PdfDocument received(SpooledDocument(jobId));
        ASSERT_EQ(1, received.Pages());
        EXPECT_NEAR(row.points.width(), received.PageSize(0).width(), 0.5);
        EXPECT_NEAR(row.points.height(), received.PageSize(0).height(), 0.5);
        // The drawing area is that sheet inside the queue's margins: the text starts at the left
        // margin, half of what the sheet has beyond the drawing area's width.
        const double marginLeft = (received.PageSize(0).width() - Points(queue->ScaleWidth())) / 2;
        EXPECT_GT(marginLeft, 0);
        const auto words = received.Find(0, "On");
        ASSERT_EQ(1u, words.size());
        EXPECT_NEAR(marginLeft, words[0].left, kPositionTolerance);
    }
}

// The job's printing choices reach CUPS as its attributes, before the queue's own defaults; those
// left to the queue are the queue's.
TEST_F(CupsPrinterTest, TheJobsChoicesReachCups) {
    struct Row {
        const char* why;
        host::JobChoices choices;
        QString sides, colour, handling, pages;  // as the job's attributes read; empty: none
    };
    const Row rows[] = {
        {"two-sided on the long edge, grey, collated, pages 1 to 2",
         {host::Sides::LongEdge, false, true, {{1, 2}}},
         "two-sided-long-edge",
         "monochrome",
         "separate-documents-collated-copies",
         "1-2"},
        {"two-sided on the short edge, colour, not collated, two ranges",
         {host::Sides::ShortEdge, true, false, {{1, 1}, {3, 3}}},
         "two-sided-short-edge",
         "color",
         "separate-documents-uncollated-copies",
         "1-1,3-3"},
        // Colour left to the queue is the queue's default, which goes with the destination's
        // options (Impaginatore_Test prints in grey unless told).
        {"one-sided",
         {host::Sides::OneSided, std::nullopt, std::nullopt, {}},
         "one-sided",
         "monochrome",
         "",
         ""},
        {"everything left to the queue", {}, "", "monochrome", "", ""},
    };
    host::QtHost host;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto queue = std::make_shared<CupsPrinter>("Impaginatore_Test");
        queue->SetChoices(row.choices);
        queue->SetCopies(2);
        EXPECT_EQ(row.choices, queue->Choices());
        for (int page = 1; page <= 3; ++page) {
            queue->Print(U"page");
            if (page < 3)
                queue->NewPage();
        }
        queue->EndDoc();
        ASSERT_GT(queue->LastJobId(), 0);
        const QString attributes = WaitForJobEnd(queue->LastJobId());
        EXPECT_EQ(QStringLiteral("completed"), Attribute(attributes, QStringLiteral("job-state")))
            << attributes.toStdString();
        const auto read = [&](const char* name) {
            return Attribute(attributes, QString::fromLatin1(name)).toStdString();
        };
        EXPECT_EQ(row.sides.toStdString(), read("sides"));
        EXPECT_EQ(row.colour.toStdString(), read("print-color-mode"));
        EXPECT_EQ(row.handling.toStdString(), read("multiple-document-handling"));
        EXPECT_EQ(row.pages.toStdString(), read("page-ranges"));
    }
    auto queue = std::make_shared<CupsPrinter>("Impaginatore_Test");
    EXPECT_THROW(queue->SetChoices({host::Sides::DeviceDefault, {}, {}, {{0, 2}}}), HostError);
    EXPECT_THROW(queue->SetChoices({host::Sides::DeviceDefault, {}, {}, {{3, 2}}}), HostError);
}

// Options in CUPS's own words go with the job as they are, over the choices and the queue's own
// options of the same names (Impaginatore_Test prints in grey unless told), as lp -o's do.
TEST_F(CupsPrinterTest, DeviceOptionsGoOverTheChoicesAndTheQueuesOptions) {
    host::QtHost host;
    auto queue = std::make_shared<CupsPrinter>("Impaginatore_Test");
    queue->SetChoices({host::Sides::OneSided, std::nullopt, std::nullopt, {}});
    queue->SetJobDeviceOptions(
        {{"sides", "two-sided-long-edge"}, {"print-color-mode", "color"}, {"job-priority", "70"}});
    queue->Print(U"options");
    queue->EndDoc();
    ASSERT_GT(queue->LastJobId(), 0);
    const QString attributes = WaitForJobEnd(queue->LastJobId());
    const auto read = [&](const char* name) {
        return Attribute(attributes, QString::fromLatin1(name)).toStdString();
    };
    EXPECT_EQ("completed", read("job-state")) << attributes.toStdString();
    EXPECT_EQ("two-sided-long-edge", read("sides"));
    EXPECT_EQ("color", read("print-color-mode"));
    EXPECT_EQ("70", read("job-priority"));
    // Taken at EndDoc like the other choices: the next job carries them too.
    queue->Print(U"again");
    queue->EndDoc();
    EXPECT_EQ("70", Attribute(WaitForJobEnd(queue->LastJobId()), QStringLiteral("job-priority"))
                        .toStdString());
}

void ExpectDeviceError(const std::function<void()>& call, const std::string& printer,
                       const std::string& reason) {
    try {
        call();
        ADD_FAILURE() << "the call succeeded";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
        const std::string message = error.what();
        EXPECT_NE(std::string::npos, message.find(printer)) << message;
        EXPECT_NE(std::string::npos, message.find(reason)) << message;
    }
}

// A queue that cannot take the job fails the engine's first call that outputs; nothing is sent.
TEST_F(CupsPrinterTest, QueuesThatCannotPrintRaiseFromTheEngine) {
    struct Row {
        const char* why;
        std::string queue;
        std::string reason;
    };
    const Row rows[] = {
        {"a stopped queue", "Stopped_Queue", "stopped"},
        {"a queue rejecting jobs", "Rejecting_Queue", "not accepting jobs"},
        {"a queue that is not there", "No_Such_Queue", "no such queue"},
    };
    host::QtHost host;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto queue = std::make_shared<CupsPrinter>(row.queue);
        host.SetPrinter(queue);
        Impaginatore engine(host);
        ASSERT_TRUE(engine.DocumentStart());
        ExpectDeviceError([&] { engine.DocumentNewPage(); }, row.queue, row.reason);
        // Ending the document reports the failed job again, closes the document, sends nothing.
        ExpectDeviceError([&] { engine.DocumentEnd(); }, row.queue, "the job was not printed");
        EXPECT_EQ(0, queue->LastJobId());
        EXPECT_TRUE(engine.DocumentStart());
        ExpectDeviceError([&] { queue->Print(U"direct"); }, row.queue, row.reason);
        ExpectDeviceError([&] { engine.DocumentEnd(); }, row.queue, row.reason);
    }
}

// A queue stopped while the job is drawn: EndDoc raises instead of leaving the job parked.
TEST_F(CupsPrinterTest, AQueueStoppedDuringTheJobFailsEndDoc) {
    host::QtHost host;
    auto queue = std::make_shared<CupsPrinter>("Pausable_Queue");
    host.SetPrinter(queue);
    Impaginatore engine(host);
    ASSERT_TRUE(engine.DocumentStart());
    queue->Print(U"drawn before the stop");
    ASSERT_TRUE(queue->JobOpen());
    RunTool(QStringLiteral("cupsdisable"), {QStringLiteral("Pausable_Queue")});
    ExpectDeviceError([&] { engine.DocumentEnd(); }, "Pausable_Queue", "stopped");
    RunTool(QStringLiteral("cupsenable"), {QStringLiteral("Pausable_Queue")});
    EXPECT_FALSE(queue->JobOpen());
    EXPECT_EQ(0, queue->LastJobId());

    // Enabled again, the next job goes through.
    queue->Print(U"after the restart");
    queue->EndDoc();
    EXPECT_GT(queue->LastJobId(), 0);
}

// A CUPS server of the test's own, so that stopping it leaves the shared one to the other tests.
class OwnCupsd {
  public:
    OwnCupsd()
        : dir_(QDir::temp().filePath(QStringLiteral("impaginatore-own-cupsd-%1")
                                         .arg(QCoreApplication::applicationPid()))) {}
    ~OwnCupsd() {
        Stop();
        cupsSetServer(nullptr);  // back to CUPS_SERVER
    }
    OwnCupsd(const OwnCupsd&) = delete;
    OwnCupsd& operator=(const OwnCupsd&) = delete;

    // Starts it, with the test queues, and aims this thread's CUPS calls at it.
    bool Start() {
        const QString log = Script(QStringLiteral("start"));
        const QByteArray socket = QFile::encodeName(dir_ + QStringLiteral("/cups.sock"));
        cupsSetServer(socket.constData());
        return QFileInfo::exists(dir_ + QStringLiteral("/cups.sock")) &&
               log.contains("Impaginatore_Test");
    }
    void Stop() { Script(QStringLiteral("stop")); }
    std::string Socket() const {
        return QFile::encodeName(dir_ + QStringLiteral("/cups.sock")).toStdString();
    }

  private:
    QString Script(const QString& action) const { return RunPrivateCupsdScript(action, dir_); }

    QString dir_;
};

// The server itself stopped while the job is drawn: EndDoc raises, naming the queue; with the
// server back the next job goes through.
TEST_F(CupsPrinterTest, ACupsdStoppedDuringTheJobFailsEndDoc) {
    OwnCupsd server;
    ASSERT_TRUE(server.Start());
    host::QtHost host;
    auto queue = std::make_shared<CupsPrinter>("Impaginatore_Test");
    host.SetPrinter(queue);
    Impaginatore engine(host);
    ASSERT_TRUE(engine.DocumentStart());
    queue->Print(U"drawn before the server stops");
    ASSERT_TRUE(queue->JobOpen());
    server.Stop();
    ExpectDeviceError([&] { engine.DocumentEnd(); }, "Impaginatore_Test",
                      "the print server " + server.Socket() + " cannot be reached");
    EXPECT_FALSE(queue->JobOpen());
    EXPECT_EQ(0, queue->LastJobId());

    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(engine.DocumentStart());
    queue->Print(U"after the restart");
    engine.DocumentEnd();
    EXPECT_GT(queue->LastJobId(), 0);
}

}  // namespace
}  // namespace impaginatore::testing
