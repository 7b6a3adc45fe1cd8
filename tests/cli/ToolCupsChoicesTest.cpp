// impagina's printing options on a real CUPS queue: paper, sides, collation, copies, page ranges
// and CUPS options given with -o reach the job's attributes, and what the queue's filters hand
// its backend holds only the chosen pages, on the chosen paper. The backend of a queue writes
// one file, which another test's job would overwrite: these jobs go to a cupsd of the test's
// own (private-cupsd.sh, in a folder of its own).

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/FivePages.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PrivateCupsdScript.h"

namespace impaginatore::testing {
namespace {

class ToolCupsChoicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "a cupsd of the test's own needs root";
        server_ = QDir::temp().filePath(QStringLiteral("impaginatore-choices-cupsd-%1")
                                            .arg(QCoreApplication::applicationPid()));
        const QString log = Script(QStringLiteral("start"));
        ASSERT_TRUE(QFileInfo::exists(Socket())) << log.toStdString();
        started_ = true;
        // CupsJobs.h asks the server that CUPS_SERVER names; so does the tool.
        savedServer_ = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QFile::encodeName(Socket()));
        QFile file(dir_.filePath(QStringLiteral("five.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FivePages());
    }
    void TearDown() override {
        if (started_) {
            qputenv("CUPS_SERVER", savedServer_);
            Script(QStringLiteral("stop"));
        }
    }

    QString Socket() const { return server_ + QStringLiteral("/cups.sock"); }
    QString Script(const QString& action) const { return RunPrivateCupsdScript(action, server_); }

    // Prints five.txt with `arguments` and returns the job's attributes once CUPS is done with
    // it; 0 in `jobId` when the tool did not send it.
    QString Print(const QStringList& arguments, int& jobId) {
        jobId = 0;
        const ToolResult result = RunImpagina(QStringList(arguments) << "five.txt", dir_.path(), {},
                                              {"CUPS_SERVER=" + Socket()});
        EXPECT_EQ(0, result.status) << result.err;
        const QRegularExpressionMatch sent =
            QRegularExpression(QStringLiteral("^impagina: sent to \\S+ as job (\\d+)\n$"))
                .match(QString::fromStdString(result.err));
        EXPECT_TRUE(sent.hasMatch()) << result.err;
        if (!sent.hasMatch())
            return {};
        jobId = sent.captured(1).toInt();
        return WaitForJobEnd(jobId);
    }

    QTemporaryDir dir_;
    QString server_;
    bool started_ = false;
    QByteArray savedServer_;
};

TEST_F(ToolCupsChoicesTest, EveryChoiceReachesTheJobAndOnlyTheChosenPagesArePrinted) {
    int jobId = 0;
    const QString attributes =
        Print({"--paper", "Letter", "--sides", "two-sided-long-edge", "--collate", "--copies", "2",
               "--pages", "2-3", "-o", "job-priority=80", "-P", "Impaginatore_Test"},
              jobId);
    ASSERT_GT(jobId, 0);
    const auto attribute = [&](const char* name) {
        return Attribute(attributes, QString::fromLatin1(name)).toStdString();
    };
    EXPECT_EQ("completed", attribute("job-state")) << attributes.toStdString();
    EXPECT_EQ("na_letter_8.5x11in", attribute("media"));
    EXPECT_EQ("two-sided-long-edge", attribute("sides"));
    EXPECT_EQ("separate-documents-collated-copies", attribute("multiple-document-handling"));
    EXPECT_EQ("2", attribute("copies"));
    EXPECT_EQ("2-3", attribute("page-ranges"));
    EXPECT_EQ("80", attribute("job-priority"));

    // The queue's default paper is A4: the document it received is on Letter.
    const PdfDocument received(SpooledDocument(jobId));
    ASSERT_GT(received.Pages(), 0);
    for (int page = 0; page < received.Pages(); ++page) {
        EXPECT_NEAR(612, received.PageSize(page).width(), 0.5) << page;
        EXPECT_NEAR(792, received.PageSize(page).height(), 0.5) << page;
    }
    // What reached the backend: pages 2 and 3 only, on Letter, in two collated copies.
    const PdfDocument printed(server_ + QStringLiteral("/out/Impaginatore_Test.prn"));
    EXPECT_EQ((std::vector<int>{2, 3, 2, 3}), PageNumbers(printed));
    for (int page = 0; page < printed.Pages(); ++page) {
        EXPECT_NEAR(612, printed.PageSize(page).width(), 0.5) << page;
        EXPECT_NEAR(792, printed.PageSize(page).height(), 0.5) << page;
    }
}

// As with lp, the user's own -o options go over those the tool sets for the same names.
TEST_F(ToolCupsChoicesTest, TheUsersCupsOptionsWinOverTheToolsOwn) {
    int jobId = 0;
    const QString attributes =
        Print({"--copies", "2", "--sides", "one-sided", "-o", "copies=3 sides=two-sided-short-edge",
               "-P", "Impaginatore_Test"},
              jobId);
    ASSERT_GT(jobId, 0);
    EXPECT_EQ(QStringLiteral("3"), Attribute(attributes, QStringLiteral("copies")))
        << attributes.toStdString();
    EXPECT_EQ(QStringLiteral("two-sided-short-edge"),
              Attribute(attributes, QStringLiteral("sides")))
        << attributes.toStdString();
}

// A sheet CUPS has no name for travels as a PWG custom size; a standard one by its name, turned
// or not.
TEST_F(ToolCupsChoicesTest, ThePaperTravelsAsTheJobsMedia) {
    struct Row {
        const char* why;
        QStringList arguments;
        QString media;
        QSizeF points;  // of the document sent
    };
    const double mm = 72 / 25.4;  // the file's page sizes are in whole points
    const std::vector<Row> rows = {
        {"a custom size",
         {"--paper", "123x234mm"},
         "custom_123x234mm_123x234mm",
         QSizeF(123 * mm, 234 * mm)},
        {"a standard sheet given by its size",
         {"--paper", "148x210mm"},
         "iso_a5_148x210mm",
         QSizeF(148 * mm, 210 * mm)},
        {"turned: the media is the sheet, the pages lie across it",
         {"--paper", "A5", "--landscape"},
         "iso_a5_148x210mm",
         QSizeF(210 * mm, 148 * mm)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        int jobId = 0;
        const QString attributes = Print(QStringList(row.arguments) << "-P"
                                                                    << "Impaginatore_Test",
                                         jobId);
        ASSERT_GT(jobId, 0);
        EXPECT_EQ(row.media, Attribute(attributes, QStringLiteral("media")))
            << attributes.toStdString();
        const PdfDocument received(SpooledDocument(jobId));
        ASSERT_EQ(5, received.Pages());
        EXPECT_NEAR(row.points.width(), received.PageSize(0).width(), 0.5);
        EXPECT_NEAR(row.points.height(), received.PageSize(0).height(), 0.5);
    }
}

}  // namespace
}  // namespace impaginatore::testing
