// impagina on a real CUPS queue of the private cupsd (private-cupsd.sh, a CTest fixture): copies
// and landscape reach the job, and a queue that refuses jobs fails the run.

#include <gtest/gtest.h>

#include <QFileInfo>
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

TEST_F(ToolCupsTest, AQueueThatRefusesTheJobFailsTheRun) {
    const ToolResult result = RunImpagina({"-P", "Rejecting_Queue"}, dir_.path(), "refused\n");
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(0u, result.err.find("impagina: printer \"Rejecting_Queue\": ")) << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
}

}  // namespace
}  // namespace impaginatore::testing
