// impagina on a real CUPS queue of the private cupsd (private-cupsd.sh, a CTest fixture): copies
// and landscape reach the job, and a queue that refuses jobs fails the run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/cli/ToolRun.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

class ToolCupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
            GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    }
    QTemporaryDir dir_;
};

TEST_F(ToolCupsTest, CopiesAndLandscapeReachTheQueue) {
    const ToolResult listed = RunImpagina({"--list-printers"}, dir_.path());
    EXPECT_EQ(0, listed.status) << listed.err;
    EXPECT_EQ(0u, listed.out.find("Impaginatore_Test (default)\n")) << listed.out;

    const ToolResult result =
        RunImpagina({"-P", "Impaginatore_Test", "--copies", "2", "--landscape", "-t",
                     "Tool landscape", "--margins", "1,1,1,1", "--unit", "cm"},
                    dir_.path(), "printed through CUPS\n");
    ASSERT_EQ(0, result.status) << result.err;
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("^impagina: sent to Impaginatore_Test as job (\\d+)\n$"))
            .match(QString::fromStdString(result.err));
    ASSERT_TRUE(sent.hasMatch()) << result.err;
    const int jobId = sent.captured(1).toInt();

    const QString attributes = WaitForJobEnd(jobId);
    EXPECT_EQ(QStringLiteral("completed"), Attribute(attributes, QStringLiteral("job-state")))
        << attributes.toStdString();
    EXPECT_EQ(QStringLiteral("2"), Attribute(attributes, QStringLiteral("copies")))
        << attributes.toStdString();
    EXPECT_EQ(QStringLiteral("Tool landscape"), Attribute(attributes, QStringLiteral("job-name")))
        << attributes.toStdString();

    const PdfDocument received(SpooledDocument(jobId));
    ASSERT_EQ(1, received.Pages());
    EXPECT_GT(received.PageSize(0).width(), received.PageSize(0).height());
    EXPECT_EQ(1u, received.Find(0, "CUPS").size());
}

// The user's lpoptions reach the job: an option set for a queue goes with every job to it, and an
// instance ("queue/instance") prints on its queue with the options of its own, its paper
// included. The lpoptions file is written by lpoptions itself, into a home of the test's own.
TEST_F(ToolCupsTest, TheUsersLpoptionsReachTheJob) {
    const QString home = dir_.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const auto lpoptions = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("lpoptions"), arguments);
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(lpoptions({"-p", "Letter_Queue", "-o", "sides=two-sided-long-edge"}));
    ASSERT_TRUE(lpoptions({"-p", "Letter_Queue/legal", "-o", "sides=two-sided-short-edge", "-o",
                           "media=na_legal_8.5x14in"}));

    struct Row {
        const char* why;
        QString printer;
        QString sides;
        QString media;
        QSizeF points;
    };
    const Row rows[] = {
        {"the queue's own option", "Letter_Queue", "two-sided-long-edge", "na_letter_8.5x11in",
         QSizeF(612, 792)},
        {"an instance with options of its own", "Letter_Queue/legal", "two-sided-short-edge",
         "na_legal_8.5x14in", QSizeF(612, 1008)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = RunImpagina({"-P", row.printer}, dir_.path(), "two sides\n",
                                              {QStringLiteral("HOME=") + home});
        ASSERT_EQ(0, result.status) << result.err;
        const QRegularExpressionMatch sent =
            QRegularExpression(QStringLiteral("^impagina: sent to %1 as job (\\d+)\n$")
                                   .arg(QRegularExpression::escape(row.printer)))
                .match(QString::fromStdString(result.err));
        ASSERT_TRUE(sent.hasMatch()) << result.err;
        const int jobId = sent.captured(1).toInt();
        const QString attributes = WaitForJobEnd(jobId);
        EXPECT_EQ(QStringLiteral("completed"), Attribute(attributes, QStringLiteral("job-state")))
            << attributes.toStdString();
        EXPECT_EQ(row.sides, Attribute(attributes, QStringLiteral("sides")))
            << attributes.toStdString();
        EXPECT_EQ(row.media, Attribute(attributes, QStringLiteral("media")))
            << attributes.toStdString();
        const PdfDocument received(SpooledDocument(jobId));
        ASSERT_EQ(1, received.Pages());
        EXPECT_NEAR(row.points.width(), received.PageSize(0).width(), 0.5);
        EXPECT_NEAR(row.points.height(), received.PageSize(0).height(), 0.5);
    }

    // Without that home the queue's jobs are not two-sided: the options were the user's.
    const ToolResult plain = RunImpagina({"-P", "Letter_Queue"}, dir_.path(), "one side\n",
                                         {QStringLiteral("HOME=") + dir_.path()});
    ASSERT_EQ(0, plain.status) << plain.err;
    const QRegularExpressionMatch sent = QRegularExpression(QStringLiteral("as job (\\d+)\n$"))
                                             .match(QString::fromStdString(plain.err));
    ASSERT_TRUE(sent.hasMatch()) << plain.err;
    const QString sides =
        Attribute(WaitForJobEnd(sent.captured(1).toInt()), QStringLiteral("sides"));
    EXPECT_FALSE(sides.startsWith(QStringLiteral("two-sided"))) << sides.toStdString();
    // An instance that no lpoptions file defines is no printer.
    EXPECT_EQ(1, RunImpagina({"-P", "Letter_Queue/legal"}, dir_.path(), "none\n",
                             {QStringLiteral("HOME=") + dir_.path()})
                     .status);
}

TEST_F(ToolCupsTest, AQueueThatRefusesTheJobFailsTheRun) {
    const ToolResult result = RunImpagina({"-P", "Rejecting_Queue"}, dir_.path(), "refused\n");
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(0u, result.err.find("impagina: printer \"Rejecting_Queue\": ")) << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
}

}  // namespace
}  // namespace impaginatore::testing
