// fontconfig's configuration loaded by the tool before Qt asks for it: the same fonts, and the
// same face and rendering settings for every request, as fontconfig's own initialisation gives,
// under the tests' configuration and under one with other rendering rules; and fontconfig's
// complaints about a faulty configuration said once, not once more when FcInit reads it again.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/job/FontconfigStart.h"
#include "tests/cli/ToolRun.h"
#include "tests/fonts/TestFonts.h"

namespace impaginatore::testing {
namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

std::string Unparsed(FcPattern* pattern) {
    FcChar8* text = FcNameUnparse(pattern);
    std::string unparsed = text ? reinterpret_cast<const char*>(text) : "(none)";
    FcStrFree(text);
    return unparsed;
}

// Every face the configuration offers, as fontconfig describes it, sorted.
std::vector<std::string> Faces(FcConfig* config) {
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* list = FcFontList(config, any, objects);
    std::vector<std::string> faces;
    for (int i = 0; list && i < list->nfont; ++i)
        faces.push_back(Unparsed(list->fonts[i]));
    if (list)
        FcFontSetDestroy(list);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The face, and all that fontconfig says about drawing it, that a request ends in.
std::string Match(FcConfig* config, const char* request) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    const std::string unparsed = match ? Unparsed(match) : "(no match)";
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return unparsed;
}

TEST(FontconfigStart, GivesTheConfigurationFontconfigWouldLoad) {
    const char* requests[] = {
        "Liberation Serif",
        "Liberation Serif:bold:italic",
        "Times New Roman",
        "Arial:bold",
        "serif",
        "sans-serif",
        "monospace",
        "Foo Sans",
        "DejaVu Sans:weight=50",
        "Liberation Mono:oblique",
    };
    const char* previous = std::getenv("FONTCONFIG_FILE");
    const std::string kept = previous ? previous : "";
    for (const std::string& file :
         {TestFontConfig(), RenderingFontConfig("hintfull"), RenderingFontConfig("noantialias")}) {
        SCOPED_TRACE(file);
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        const Config reference(FcInitLoadConfigAndFonts());  // what FcInit would make current
        ASSERT_TRUE(reference);
        // A configuration without fonts in place first, so that what follows shows it replaced.
        {
            const Config empty(FcConfigCreate());
            ASSERT_TRUE(FcConfigBuildFonts(empty.get()));
            ASSERT_TRUE(FcConfigSetCurrent(empty.get()));
        }
        cli::StartFontconfig();
        const Config started(FcConfigReference(nullptr));
        ASSERT_TRUE(started);
        const std::vector<std::string> faces = Faces(reference.get());
        EXPECT_FALSE(faces.empty());
        EXPECT_EQ(faces, Faces(started.get()));
        for (const char* request : requests) {
            SCOPED_TRACE(request);
            EXPECT_EQ(Match(reference.get(), request), Match(started.get(), request));
        }
    }
    setenv("FONTCONFIG_FILE", kept.c_str(), 1);
}

TEST(FontconfigStart, SaysEachComplaintAboutTheConfigurationOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char* name, const std::string& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return dir.filePath(name);
    };
    write("h.txt", "hello\n");
    struct Row {
        const char* why;
        std::string configuration;
    };
    const Row rows[] = {
        // It loads, with warnings: the tool's own reading is the one that counts.
        {"an element fontconfig does not know", "<fontconfig><include>" + TestFontConfig() +
                                                    "</include><match><bogus/></match>"
                                                    "</fontconfig>\n"},
        // It does not load: FcInit falls back to its built-in configuration.
        {"a file that is not XML", "<fontconfig><dir>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString conf = write("faulty.conf", row.configuration);
        QFile::remove(dir.filePath("out.pdf"));
        const ToolResult result =
            RunImpagina({"-o", "out.pdf", "h.txt"}, dir.path(), {}, {"FONTCONFIG_FILE=" + conf});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
        std::map<std::string, int> said;
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Fontconfig", 0) == 0)
                ++said[line];
        }
        EXPECT_FALSE(said.empty()) << result.err;
        for (const auto& [line, times] : said)
            EXPECT_EQ(1, times) << line;
    }
}

}  // namespace
}  // namespace impaginatore::testing
