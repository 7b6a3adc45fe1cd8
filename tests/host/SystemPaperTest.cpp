// The built-in PDF printer's paper when the program sets none: PAPERSIZE, then the paper file
// (PAPERCONF, else /etc/papersize), then the locale's LC_PAPER, then A4. Every row sets each of
// these in the test's own environment, so the machine's paper plays no part; the locale with
// Letter paper is compiled into a folder of the test's own (LOCPATH).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <optional>

#include "host/printing/PdfFilePrinter.h"
#include "host/printing/SystemPaper.h"
#include "surface/HostError.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// Sets (or, for nothing, unsets) environment variables until destruction.
class ScopedEnvironment {
  public:
    // Each variable's old value is saved before it is overwritten. Unset is kept apart from empty:
    // nullopt removes the variable, while "" leaves it set with no text, a case the rows below try
    // for PAPERSIZE.
    explicit ScopedEnvironment(const std::map<const char*, std::optional<QByteArray>>& values) {
        for (const auto& [name, value] : values) {
            saved_.emplace(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
            Put(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            Put(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    static void Put(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // The keys are bare pointers, ordered by address and not copied, so the names must outlive
    // this object; string literals do.
    std::map<const char*, std::optional<QByteArray>> saved_;
};

// The compiled locale is shared by the whole suite through the static members, so localedef runs
// once. Each test has its own dir_ for its paper files and PDFs.
class SystemPaperTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        locales_ = new QTemporaryDir;
        // en_US has Letter paper (216 x 279 mm in the locale's whole millimetres).
        QProcess localedef;
        // An output name with a slash in it makes localedef write a folder there instead of adding
        // to the system's locale archive. The folder bears the locale's name, so LOCPATH can point
        // at its parent.
        localedef.start(
            QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
             QStringLiteral("UTF-8"), locales_->filePath(QStringLiteral("en_US.UTF-8"))});
        // False when localedef does not start, takes over a minute, or reports an error. Nothing
        // fails here: the test that needs the locale asserts it.
        localeMade_ = localedef.waitForFinished(60000) && localedef.exitCode() == 0;
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }

    // A paper file of the test's own holding `text`.
    QByteArray PaperFile(const QByteArray& text) {
        // The counter gives each call a file of its own. The table of rows is built whole before
        // its first row runs, so its five paper files must exist side by side.
        const QString path = dir_.filePath(QStringLiteral("papersize%1").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The text reaches the disk when `file` is destroyed on return, before anyone can read the
        // path.
        return QFile::encodeName(path);
    }
    // A path that PaperFile never creates, as its names all start with "papersize".
    QByteArray NoFile() const { return QFile::encodeName(dir_.filePath(QStringLiteral("none"))); }

    static QTemporaryDir* locales_;
    static bool localeMade_;
    QTemporaryDir dir_;
    int files_ = 0;
};
QTemporaryDir* SystemPaperTest::locales_ = nullptr;
bool SystemPaperTest::localeMade_ = false;

TEST_F(SystemPaperTest, ThePdfPrinterTakesTheFirstPaperTheSystemNames) {
    ASSERT_TRUE(localeMade_) << "localedef could not compile en_US.UTF-8 (package locales)";
    const QByteArray us = "en_US.UTF-8";
    struct Row {
        const char* why;
        std::optional<QByteArray> papersize;  // PAPERSIZE
        QByteArray paperconf;                 // PAPERCONF: the paper file
        std::optional<QByteArray> lcPaper;    // LC_PAPER
        std::optional<QByteArray> lcAll;      // LC_ALL
        QSizeF points;                        // the page printed
        // Empty stands for the row's own paper file, whose path is known only at run time.
        QString source;
    };
    const Row rows[] = {
        {"PAPERSIZE names Letter", "letter", NoFile(), std::nullopt, "C", QSizeF(612, 792),
         "PAPERSIZE"},
        {"PAPERSIZE goes before the file and the locale, in any case", "A4", PaperFile("letter\n"),
         us, std::nullopt, QSizeF(595, 842), "PAPERSIZE"},
        {"the paper file names Letter", std::nullopt, PaperFile("letter\n"), std::nullopt, "C",
         QSizeF(612, 792), QString()},
        {"an unknown PAPERSIZE falls to the file; its comments and blank lines are skipped",
         "no-such-paper", PaperFile("# the paper\n\n  legal  \n"), std::nullopt, "C",
         QSizeF(612, 1008), QString()},
        {"an empty PAPERSIZE and no file: the locale's Letter", "", NoFile(), us, std::nullopt,
         QSizeF(612, 792), "LC_PAPER"},
        {"the file goes before the locale", std::nullopt, PaperFile("a4\n"), us, std::nullopt,
         QSizeF(595, 842), QString()},
        {"LC_ALL goes before LC_PAPER, as in the C library", std::nullopt, NoFile(), us, "C",
         QSizeF(595, 842), "LC_PAPER"},
        {"nothing but the C locale: A4", std::nullopt, NoFile(), std::nullopt, "C",
         QSizeF(595, 842), "LC_PAPER"},
        {"a locale that is not installed: A4", std::nullopt, PaperFile("# nothing\n"), std::nullopt,
         "xx_XX.UTF-8", QSizeF(595, 842), "default"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Declared before the printer, so the variables are in place when it is built and until it
        // is gone. LANG is unset because it would otherwise name the locale in rows that leave
        // both LC_ALL and LC_PAPER unset.
        const ScopedEnvironment environment({{"PAPERSIZE", row.papersize},
                                             {"PAPERCONF", row.paperconf},
                                             {"LOCPATH", QFile::encodeName(locales_->path())},
                                             {"LANG", std::nullopt},
                                             {"LC_PAPER", row.lcPaper},
                                             {"LC_ALL", row.lcAll}});
        EXPECT_EQ(row.source.isEmpty() ? QString::fromUtf8(row.paperconf) : row.source,
                  host::SystemPaperSource());
        host::PdfFilePrinter printer;
        const QString file = dir_.filePath(QStringLiteral("paper.pdf"));
        printer.SetOutputFile(file);
        // ScaleWidth is in twips, 20 to a point: Letter's 612 points give 12240. It is checked
        // before anything is printed, so the paper must be known by then.
        EXPECT_FLOAT_EQ(row.points.width() * 20, printer.ScaleWidth());
        printer.Print(U"paper");
        // The document must be ended before the file is read back.
        printer.EndDoc();
        const PdfDocument pdf(file);
        ASSERT_EQ(1, pdf.Pages());
        // Half a point is tight enough to tell true Letter from the locale's rounded millimetres:
        // 279 mm is about 790.9 points, more than a point short of 792.
        EXPECT_NEAR(row.points.width(), pdf.PageSize(0).width(), 0.5);
        EXPECT_NEAR(row.points.height(), pdf.PageSize(0).height(), 0.5);
    }
}

// A sheet the program sets replaces the system's for the pages begun afterwards.
TEST_F(SystemPaperTest, ASheetSetByTheProgramWins) {
    // PAPERSIZE comes first in the search, so setting it alone is enough, whatever paper file or
    // locale the machine has.
    const ScopedEnvironment environment({{"PAPERSIZE", QByteArray("letter")}});
    host::PdfFilePrinter printer;
    const QString file = dir_.filePath(QStringLiteral("set.pdf"));
    printer.SetOutputFile(file);
    printer.Print(U"letter");
    // The first page has already been printed on, so it must stay Letter; A5 starts with NewPage.
    printer.SetPageSize(QPageSize(QPageSize::A5));
    printer.NewPage();
    printer.Print(U"a5");
    printer.EndDoc();
    const PdfDocument pdf(file);
    ASSERT_EQ(2, pdf.Pages());
    EXPECT_NEAR(612, pdf.PageSize(0).width(), 0.5);
    // A5 is 148 x 210 mm, about 419.5 x 595.3 points.
    EXPECT_NEAR(420, pdf.PageSize(1).width(), 0.5);
    EXPECT_NEAR(595, pdf.PageSize(1).height(), 0.5);
    // A default-constructed QPageSize is not a valid size, and the printer must refuse it with an
    // error.
    EXPECT_THROW(printer.SetPageSize(QPageSize()), HostError);
}

}  // namespace
}  // namespace impaginatore::testing
