// impagina on a real CUPS queue of the private cupsd (private-cupsd.sh, a CTest fixture): copies
// and landscape reach the job, and a queue that refuses jobs fails the run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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
                     "Tool landscape", "--margins", "2,2,2,2", "--unit", "cm"},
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

// The queue's job as the tool printed it: the PDF that CUPS received.
std::unique_ptr<PdfDocument> PrintedOnTheQueue(const QStringList& arguments, const QString& folder,
                                               std::string& err) {
    const ToolResult result =
        RunImpagina(QStringList{"-P", "Impaginatore_Test"} + arguments, folder);
    err = result.err;
    if (result.status != 0)
        return nullptr;
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("impagina: sent to Impaginatore_Test as job (\\d+)\n$"))
            .match(QString::fromStdString(result.err));
    if (!sent.hasMatch())
        return nullptr;
    const int jobId = sent.captured(1).toInt();
    WaitForJobEnd(jobId);
    return std::make_unique<PdfDocument>(SpooledDocument(jobId));
}

// Words of a paragraph that wraps over several lines, and a second paragraph.
const QByteArray kParagraphs =
    "Margins count from the edge of the sheet on every printer, so that the words of this "
    "paragraph stand where they stand on the built-in PDF printer, which has no border.\n"
    "second paragraph\n";

// The queue's A4 paper has an unprintable border (its PPD's ImageableArea: 18 points at the
// sides, 36 at the top and bottom, in portrait). The same job on it and on the PDF printer puts
// its text at the same place on the sheet, its header too; a footer that would reach into the
// border is raised out of it. --fit and --count-pages answer the same on both.
TEST_F(ToolCupsTest, TheTextStandsWhereItStandsOnThePdfPrinter) {
    QFile text(dir_.filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(kParagraphs);
    text.close();
    struct Row {
        const char* why;
        QStringList arguments;
        double bottomBorder;  // points, in the orientation printed
    };
    const QStringList margins = {"--margins", "2,2,3,2", "--unit",   "cm",
                                 "--header",  "head %p", "--footer", "foot %p"};
    const std::vector<Row> rows = {
        {"portrait", margins, 36},
        {"landscape: the border turns with the sheet", margins + QStringList{"--landscape"}, 18},
    };
    constexpr double kClose = 0.5;  // points
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult pdf =
            RunImpagina(row.arguments + QStringList{"text.txt", "-o", "ref.pdf"}, dir_.path());
        ASSERT_EQ(0, pdf.status) << pdf.err;
        const PdfDocument reference(dir_.filePath(QStringLiteral("ref.pdf")));
        std::string err;
        const auto queued =
            PrintedOnTheQueue(row.arguments + QStringList{"text.txt"}, dir_.path(), err);
        ASSERT_TRUE(queued) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << "no warning: " << err;
        ASSERT_NEAR(reference.PageSize(0).width(), queued->PageSize(0).width(), kClose);
        ASSERT_NEAR(reference.PageSize(0).height(), queued->PageSize(0).height(), kClose);

        const std::vector<PdfLine> expected = reference.Lines(0), printed = queued->Lines(0);
        ASSERT_EQ(expected.size(), printed.size());
        ASSERT_GE(expected.size(), 4u) << "header, wrapped lines, footer";
        for (size_t i = 0; i + 1 < expected.size(); ++i) {  // all but the footer
            SCOPED_TRACE(expected[i].words.front().text);
            ASSERT_EQ(expected[i].words.size(), printed[i].words.size());
            EXPECT_NEAR(expected[i].Left(), printed[i].Left(), kClose);
            EXPECT_NEAR(expected[i].top, printed[i].top, kClose);
            EXPECT_NEAR(expected[i].Right(), printed[i].Right(), kClose);
        }
        const double height = queued->PageSize(0).height();
        const PdfLine &footer = printed.back(), &referenceFooter = expected.back();
        ASSERT_EQ("foot", footer.words.front().text);
        EXPECT_NEAR(referenceFooter.Left(), footer.Left(), kClose);
        if (referenceFooter.words.front().bottom <= height - row.bottomBorder) {
            EXPECT_NEAR(referenceFooter.top, footer.top, kClose) << "clear of the border";
        } else {
            EXPECT_LE(footer.words.front().bottom, height - row.bottomBorder + kClose);
            EXPECT_LT(footer.top, referenceFooter.top) << "raised out of the border";
        }

        for (const char* question : {"--fit", "--count-pages"}) {
            SCOPED_TRACE(question);
            const QStringList asked = row.arguments + QStringList{question, "text.txt"};
            const ToolResult onFile = RunImpagina(asked + QStringList{"-o", "q.pdf"}, dir_.path());
            const ToolResult onQueue =
                RunImpagina(asked + QStringList{"-P", "Impaginatore_Test"}, dir_.path());
            ASSERT_EQ(0, onFile.status) << onFile.err;
            ASSERT_EQ(0, onQueue.status) << onQueue.err;
            EXPECT_EQ(onFile.out, onQueue.out);
        }
    }
}

// A margin narrower than the border prints from the border, and the user is told so.
TEST_F(ToolCupsTest, AMarginInsideTheBorderPrintsFromTheBorder) {
    QFile text(dir_.filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(kParagraphs);
    text.close();
    std::string err;
    const auto queued = PrintedOnTheQueue(
        {"--left", "10", "--top", "40", "--unit", "points", "text.txt"}, dir_.path(), err);
    ASSERT_TRUE(queued) << err;
    ASSERT_FALSE(queued->Lines(0).empty());
    EXPECT_EQ(0u, err.find("impagina: the left margin (10 pt) is inside the unprintable border "
                           "of printer \"Impaginatore_Test\" (18 pt): printing from 18 pt\n"
                           "impagina: sent to Impaginatore_Test as job "))
        << err;
    const PdfLine first = queued->Lines(0).front();
    EXPECT_NEAR(18, first.Left(), 0.5);
    EXPECT_GE(first.top, 40 - 0.5) << "the top margin, outside the border, as given";
    EXPECT_LT(first.top, 41);
}

// The box around every pixel of `image` darker than mid grey.
QRect Ink(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The preview of a job for the queue shows the queue's printable area: its ink is the ink of
// the paper, moved by the border (18 points across, 36 down: 24 and 48 pixels at 96 dpi).
TEST_F(ToolCupsTest, ThePreviewOfAQueueShowsWhatItsPaperShows) {
    QFile text(dir_.filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(kParagraphs);
    text.close();
    const QStringList arguments = {"--margins", "2,2,3,2", "--unit",  "cm",
                                   "--footer",  "%p",      "text.txt"};
    const QString snapshots = dir_.filePath(QStringLiteral("snapshots"));
    ASSERT_TRUE(QDir().mkpath(snapshots));
    const ToolResult preview = RunImpagina(
        arguments + QStringList{"-P", "Impaginatore_Test", "--preview"}, dir_.path(), {},
        {"QT_QPA_PLATFORM=offscreen", "IMPAGINATORE_PREVIEW_SNAPSHOT=" + snapshots});
    ASSERT_EQ(0, preview.status) << preview.err;
    std::string err;
    const auto queued = PrintedOnTheQueue(arguments, dir_.path(), err);
    ASSERT_TRUE(queued) << err;
    ASSERT_EQ(1, queued->Pages());
    ASSERT_EQ(QStringList{"page-1.png"}, QDir(snapshots).entryList(QDir::Files));

    const QImage shown(QDir(snapshots).filePath(QStringLiteral("page-1.png")));
    const QImage paper = queued->Render(0, 96);
    EXPECT_NEAR(paper.width() - 2 * 24, shown.width(), 1) << "the printable area across";
    const QRect shownInk = Ink(shown), paperInk = Ink(paper);
    ASSERT_FALSE(shownInk.isEmpty());
    EXPECT_NEAR(paperInk.left(), shownInk.left() + 24, 2);
    EXPECT_NEAR(paperInk.top(), shownInk.top() + 48, 2);
    EXPECT_NEAR(paperInk.right(), shownInk.right() + 24, 2);
    EXPECT_NEAR(paperInk.bottom(), shownInk.bottom() + 48, 2) << "the footer too";
}

TEST_F(ToolCupsTest, AQueueThatRefusesTheJobFailsTheRun) {
    const ToolResult result = RunImpagina({"-P", "Rejecting_Queue"}, dir_.path(), "refused\n");
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(0u, result.err.find("impagina: printer \"Rejecting_Queue\": ")) << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
}

}  // namespace
}  // namespace impaginatore::testing
