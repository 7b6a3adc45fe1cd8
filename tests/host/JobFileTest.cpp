// The printers' job files: made beside their target and named in one step that never follows a
// link and never writes through one, with the mode of the file they replace or of a new file,
// and leaving nothing when the job is not completed. Each test runs with unnamed files
// (O_TMPFILE) and with the hidden names that file systems without them get.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/printing/JobFile.h"
#include "tests/host/FileEntries.h"

namespace impaginatore::testing {
namespace {

using host::JobFile;

class JobFileTest : public ::testing::TestWithParam<JobFile::Naming> {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
};

// What stands at the target's name before the job.
enum class Before { kNothing, kRegularFile, kLinkToAnotherFile, kDanglingLink };

TEST_P(JobFileTest, ReplacesTheNameNeverWhatItLinksTo) {
    struct Row {
        const char* why;
        Before before;
        mode_t existingMode;  // of the regular file there
        mode_t mask;          // the umask during the job
        mode_t expectedMode;
    };
    const std::vector<Row> rows = {
        {"a new name under umask 022", Before::kNothing, 0, 022, 0644},
        {"a new name under umask 077", Before::kNothing, 0, 077, 0600},
        {"a 0600 file keeps its mode", Before::kRegularFile, 0600, 022, 0600},
        {"a 0640 file keeps its mode, whatever the umask", Before::kRegularFile, 0640, 077, 0640},
        {"a link to another's 0600 file is replaced by a new file", Before::kLinkToAnotherFile, 0,
         022, 0644},
        {"a dangling link is replaced; nothing is made where it pointed", Before::kDanglingLink, 0,
         022, 0644},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QTemporaryDir folder;
        const QTemporaryDir elsewhere;
        const QString target = QDir(folder.path()).filePath(QStringLiteral("out.pdf"));
        const QString other = QDir(elsewhere.path()).filePath(QStringLiteral("other"));
        ASSERT_TRUE(WriteFile(other, "another's secret", 0600));
        const QString missing = QDir(elsewhere.path()).filePath(QStringLiteral("missing"));
        switch (row.before) {
            case Before::kNothing:
                break;
            case Before::kRegularFile:
                ASSERT_TRUE(WriteFile(target, "old contents", row.existingMode));
                break;
            case Before::kLinkToAnotherFile:
                ASSERT_TRUE(QFile::link(other, target));
                break;
            case Before::kDanglingLink:
                ASSERT_TRUE(QFile::link(missing, target));
                break;
        }
        {
            const ScopedUmask mask(row.mask);
            const auto file = JobFile::Replacing(target, GetParam());
            EXPECT_FALSE(file->WritesInPlace());
            ASSERT_EQ(12, file->write("new contents"));
            file->close();
            file->Commit();
        }
        EXPECT_TRUE(S_ISREG(EntryMode(target)));
        EXPECT_EQ("new contents", Contents(target));
        EXPECT_EQ(row.expectedMode, Permissions(target));
        EXPECT_EQ(Names{"out.pdf"}, Entries(folder.path())) << "no hidden file is left";
        EXPECT_EQ("another's secret", Contents(other));
        EXPECT_EQ(0600u, Permissions(other));
        EXPECT_FALSE(QFile::exists(missing));
    }
}

// A job that is not completed (its object destroyed without Commit or Publish, as when the job
// fails) leaves the folder as it was: the old file, and nothing else.
TEST_P(JobFileTest, AJobNotCompletedLeavesTheFolderAsItWas) {
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("out.pdf")), "old contents", 0640));
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind == 0 ? "replacing" : kind == 1 ? "in the folder" : "anonymous");
        {
            const QString folder = dir_.path();
            const auto file = kind == 0   ? JobFile::Replacing(Path("out.pdf"), GetParam())
                              : kind == 1 ? JobFile::InFolder(folder, GetParam())
                                          : JobFile::Anonymous(folder, GetParam());
            ASSERT_EQ(9, file->write("half done"));
            ASSERT_TRUE(file->flush());
        }
        EXPECT_EQ(Names{"out.pdf"}, Entries(dir_.path()));
        EXPECT_EQ("old contents", Contents(Path("out.pdf")));
        EXPECT_EQ(0640u, Permissions(Path("out.pdf")));
    }
}

// A name in the folder is taken whatever stands there, a link to nothing or to another's file
// included: neither is followed, and the file takes the first free name.
TEST_P(JobFileTest, PublishTakesOnlyAFreeName) {
    const QTemporaryDir elsewhere;
    const QString other = QDir(elsewhere.path()).filePath(QStringLiteral("other"));
    const QString missing = QDir(elsewhere.path()).filePath(QStringLiteral("missing"));
    ASSERT_TRUE(WriteFile(other, "another's secret", 0600));
    ASSERT_TRUE(WriteFile(Path("a.pdf"), "kept", 0644));
    ASSERT_TRUE(QFile::link(missing, Path("b.pdf")));
    ASSERT_TRUE(QFile::link(other, Path("c.pdf")));

    const ScopedUmask mask(027);
    const auto file = JobFile::InFolder(dir_.path(), GetParam());
    ASSERT_EQ(12, file->write("new contents"));
    file->close();
    EXPECT_FALSE(file->Publish(QStringLiteral("a.pdf")));
    EXPECT_FALSE(file->Publish(QStringLiteral("b.pdf")));
    EXPECT_FALSE(file->Publish(QStringLiteral("c.pdf")));
    EXPECT_TRUE(file->Publish(QStringLiteral("d.pdf")));

    EXPECT_EQ((Names{"a.pdf", "b.pdf", "c.pdf", "d.pdf"}), Entries(dir_.path()));
    EXPECT_EQ("kept", Contents(Path("a.pdf")));
    EXPECT_TRUE(S_ISLNK(EntryMode(Path("b.pdf"))));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ("another's secret", Contents(other));
    EXPECT_EQ(0600u, Permissions(other));
    EXPECT_EQ("new contents", Contents(Path("d.pdf")));
    EXPECT_EQ(0640u, Permissions(Path("d.pdf")));
}

// The file of a CUPS job has no name at any time, and is read back whole through its descriptor.
TEST_P(JobFileTest, AnAnonymousFileIsReadThroughItsDescriptor) {
    const auto file = JobFile::Anonymous(dir_.path(), GetParam());
    const QByteArray bytes(100000, 'x');
    ASSERT_EQ(bytes.size(), file->write(bytes));
    file->close();
    EXPECT_EQ(Names{}, Entries(dir_.path()));
    QByteArray read(bytes.size() + 1, '\0');
    EXPECT_EQ(bytes.size(), pread(file->Descriptor(), read.data(), read.size(), 0));
    EXPECT_EQ(bytes, read.left(bytes.size()));
}

// The names in `folder` (bytes, read without Qt), sorted, but for . and ..
Names NamesIn(const std::string& folder) {
    Names names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ContentsOf(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

// Files and folders named by bytes that are not UTF-8 (Latin-1 here), which Qt would turn into
// other names: each way of making a job file writes the very entries named, and leaves nothing
// else.
TEST_P(JobFileTest, NamesThatAreNotUtf8AreTheEntriesWritten) {
    const std::string root = QFile::encodeName(dir_.path()).toStdString();
    const std::string folder = root + "/dossier\xE9";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const std::string target = folder + "/caf\xE9.pdf";
    ASSERT_EQ(0, symlink("/nonexistent/elsewhere", target.c_str())) << "replaced, not followed";
    {
        const auto file = JobFile::Replacing(std::filesystem::path(target), GetParam());
        EXPECT_FALSE(file->WritesInPlace());
        ASSERT_EQ(8, file->write("replaced"));
        file->close();
        file->Commit();
    }
    struct stat entry {};
    ASSERT_EQ(0, lstat(target.c_str(), &entry));
    EXPECT_TRUE(S_ISREG(entry.st_mode));
    EXPECT_EQ("replaced", ContentsOf(target));
    {
        const auto file = JobFile::InFolder(std::filesystem::path(folder), GetParam());
        ASSERT_EQ(9, file->write("published"));
        file->close();
        EXPECT_TRUE(file->Publish(QStringLiteral("new.pdf")));
    }
    {
        const auto file = JobFile::Anonymous(std::filesystem::path(folder), GetParam());
        ASSERT_EQ(9, file->write("anonymous"));
        file->close();
    }
    EXPECT_EQ((Names{"caf\xE9.pdf", "new.pdf"}), NamesIn(folder));
    EXPECT_EQ("published", ContentsOf(folder + "/new.pdf"));
    EXPECT_EQ(Names{"dossier\xE9"}, NamesIn(root)) << "no folder of the name Qt would make of it";
    // Qt cannot remove what it cannot name: the folder goes by bytes.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// A target whose name takes all 255 bytes a name can have: the file's hidden name beside it, the
// stem cut to fit, is a name the folder takes, and between characters for a UTF-8 name. Checked
// while the job is drawn, when the file has a hidden name (without O_TMPFILE), and by the
// target's name after Commit.
TEST_P(JobFileTest, ATargetOfTheLongestNameIsReplaced) {
    const std::string root = QFile::encodeName(dir_.path()).toStdString();
    struct Row {
        const char* why;
        std::string name;
        bool utf8;
    };
    // Whether the folder's file system has unnamed files at all.
    const int probe = open(root.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamedFiles = probe >= 0;
    if (probe >= 0)
        close(probe);
    std::string accents = "n";  // then two-byte letters: a cut at 242 bytes falls inside one
    while (accents.size() + 2 <= 251)
        accents += "\xC3\xA9";
    const std::vector<Row> rows = {
        {"ASCII letters", std::string(251, 'n') + ".pdf", true},
        {"letters of two bytes each", accents + ".pdf", true},
        {"Latin-1 bytes, which are not UTF-8", std::string(251, '\xE9') + ".pdf", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_EQ(255u, row.name.size());
        const std::string target = root + "/" + row.name;
        {
            const auto file = JobFile::Replacing(std::filesystem::path(target), GetParam());
            ASSERT_EQ(4, file->write("long"));
            ASSERT_TRUE(file->flush());
            const Names drawing = NamesIn(root);
            EXPECT_EQ(GetParam() == JobFile::Naming::kNamedOnly || !unnamedFiles ? 1u : 0u,
                      drawing.size())
                << "a hidden name only without unnamed files";
            for (const std::string& name : drawing) {
                SCOPED_TRACE(name);
                EXPECT_LE(name.size(), 255u);
                EXPECT_TRUE(name.starts_with('.') && name.ends_with(".part"));
                if (row.utf8) {
                    EXPECT_EQ(name, QString::fromUtf8(name).toStdString())
                        << "whole UTF-8 characters";
                }
            }
            file->close();
            file->Commit();
        }
        EXPECT_EQ(Names{row.name}, NamesIn(root)) << "the target, and no hidden file";
        EXPECT_EQ("long", ContentsOf(target));
        std::error_code error;
        std::filesystem::remove(target, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Namings, JobFileTest,
                         ::testing::Values(JobFile::Naming::kUnnamedWhenPossible,
                                           JobFile::Naming::kNamedOnly),
                         [](const ::testing::TestParamInfo<JobFile::Naming>& info) {
                             return info.param == JobFile::Naming::kNamedOnly ? "HiddenNames"
                                                                              : "UnnamedFiles";
                         });

}  // namespace
}  // namespace impaginatore::testing
