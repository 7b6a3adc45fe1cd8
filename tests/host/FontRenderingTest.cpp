// Text measures, breaks into lines and prints alike whatever the machine's fontconfig says of
// hinting and antialiasing. fontconfig is read once a process, so each configuration is tried in
// a child, rendering_probe, which reports what the host measures and draws
// (tests/host/RenderingProbe.cpp); its reports and jobs under other settings must be those under
// the tests' own (slight hinting, as Debian sets it up).

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/fonts/TestFonts.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

struct ProbeRun {
    int status = -1;
    std::vector<std::string> lines;
    std::string err;
    QString job;  // the printed PDF
};

// Runs the probe with fontconfig reading `fontconfig`.
ProbeRun RunProbe(const QTemporaryDir& folder, const std::string& fontconfig) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(fontconfig));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(IMPAGINATORE_RENDERING_PROBE), {folder.path()});
    ProbeRun run;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    if (probe.exitStatus() == QProcess::NormalExit)
        run.status = probe.exitCode();
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.lines.push_back(line.toStdString());
    }
    run.err = probe.readAllStandardError().toStdString();
    run.job = folder.filePath(QStringLiteral("job.pdf"));
    return run;
}

std::string Fontconfig(int hintStyle, bool antialias, bool autohint) {
    return "fontconfig hintstyle " + std::to_string(hintStyle) + " antialias " +
           std::to_string(antialias) + " autohint " + std::to_string(autohint);
}

TEST(FontRendering, TextMeasuresAndPrintsAlikeUnderEveryHintingAndAntialiasing) {
    const QTemporaryDir ownFolder;
    const ProbeRun own = RunProbe(ownFolder, TestFontConfig());
    ASSERT_EQ(0, own.status) << own.err;
    ASSERT_GT(own.lines.size(), 50U);
    ASSERT_EQ(Fontconfig(1, true, false), own.lines.front()) << "the tests' own settings";
    // The probe's first font is the host's default: it must measure from cached advances, or a
    // long paragraph is measured again through Qt at every line.
    const auto defaultFont = std::find_if(own.lines.begin(), own.lines.end(),
                                          [](const auto& l) { return l.rfind("font ", 0) == 0; });
    ASSERT_NE(own.lines.end(), defaultFont);
    EXPECT_TRUE(defaultFont->ends_with(" additive 1")) << *defaultFont;
    EXPECT_NE(own.lines.end(), std::find(own.lines.begin(), own.lines.end(), "printed yes"));
    EXPECT_EQ("preview yes", own.lines.back());
    EXPECT_GT(std::count_if(own.lines.begin(), own.lines.end(),
                            [](const auto& l) { return l.rfind("preview line ", 0) == 0; }),
              20);
    const PdfDocument ownJob(own.job);
    ASSERT_GT(ownJob.Pages(), 5);

    struct Row {
        const char* rendering;  // tests/fonts/CMakeLists.txt
        int hintStyle;          // as fontconfig numbers them: 0 none to 3 full
        bool antialias;
        bool autohint;
        const char* why;
    };
    const Row rows[] = {
        {"hintfull", 3, true, false,
         "full hinting: Qt's default would round every advance and kerning to a whole twip"},
        {"hintmedium", 2, true, false, "medium hinting rounds as full hinting does"},
        {"nohintstyle", 3, true, false,
         "no hint style, as without Debian's 10-hinting-slight.conf: fontconfig's default, full"},
        {"autohint", 3, true, true, "full hinting by FreeType's autohinter"},
        {"hintnone", 0, true, false, "no hinting"},
        {"noantialias", 1, false, false, "antialiasing off: glyphs of one bit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QTemporaryDir folder;
        const ProbeRun run = RunProbe(folder, RenderingFontConfig(row.rendering));
        ASSERT_EQ(0, run.status) << run.err;
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(Fontconfig(row.hintStyle, row.antialias, row.autohint), run.lines.front())
            << "the configuration must be in force, or the comparison proves nothing";

        // Every width, glyph position, page end and preview line, after the first line.
        EXPECT_EQ(own.lines.size(), run.lines.size());
        int shown = 0;
        for (size_t i = 1; i < std::min(own.lines.size(), run.lines.size()) && shown < 5; ++i) {
            if (own.lines[i] != run.lines[i]) {
                ADD_FAILURE() << "report line " << i << "\n  own:  " << own.lines[i].substr(0, 400)
                              << "\n  here: " << run.lines[i].substr(0, 400);
                ++shown;
            }
        }

        // And the printed job: each word where the job under the tests' settings has it.
        const PdfDocument job(run.job);
        ASSERT_EQ(ownJob.Pages(), job.Pages());
        for (int page = 0; page < job.Pages(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const std::vector<PdfWord> expected = ownJob.Words(page);
            const std::vector<PdfWord> words = job.Words(page);
            ASSERT_EQ(expected.size(), words.size());
            for (size_t i = 0; i < words.size(); ++i) {
                const PdfWord& a = expected[i];
                const PdfWord& b = words[i];
                if (a.text != b.text || a.left != b.left || a.right != b.right || a.top != b.top) {
                    ADD_FAILURE() << "word " << i << ": own \"" << a.text << "\" at " << a.left
                                  << " to " << a.right << ", " << a.top << "; here \"" << b.text
                                  << "\" at " << b.left << " to " << b.right << ", " << b.top;
                    break;  // the rest of the page follows from it
                }
            }
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
