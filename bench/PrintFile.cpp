// The engine and the Qt host on a text file, without the command-line tool: prints INPUT
// (UTF-8, a paragraph per line) into OUTPUT.pdf with the built-in PDF printer, A4, margins of
// 2 cm, Liberation Serif 11 pt, justified. The input is fed a few paragraphs at a time, each
// piece continuing below the last, so memory does not grow with the file.
//     impaginatore-print-file INPUT.txt OUTPUT.pdf

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "engine/Impaginatore.h"
#include "host/printing/PdfFilePrinter.h"

namespace {

using namespace impaginatore;

class OnePrinter final : public Host {
  public:
    explicit OnePrinter(std::shared_ptr<host::PdfFilePrinter> printer)
        : printer_(std::move(printer)) {}
    std::shared_ptr<Surface> Printer() override { return printer_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}
    std::vector<std::shared_ptr<Surface>> Printers() override { return {printer_}; }
    std::shared_ptr<StdFont> NewStdFont() override {
        return std::make_shared<StdFont>("Liberation Serif", 11);
    }

  private:
    std::shared_ptr<host::PdfFilePrinter> printer_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.txt OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir folder(QFileInfo(target).absolutePath() + QStringLiteral("/.print-XXXXXX"));
    qputenv(host::PdfFilePrinter::kFolderVariable, QFile::encodeName(folder.path()));

    auto printer = std::make_shared<host::PdfFilePrinter>();
    OnePrinter host(printer);
    Impaginatore engine(host);
    engine.SetFont(host.NewStdFont());
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = 3;
    engine.DocumentStart();
    std::u32string piece;
    bool first = true;
    const auto flush = [&] {
        engine.DocumentPrintText(piece, !first);
        first = false;
        piece.clear();
    };
    constexpr std::size_t kPiece = 64 * 1024;
    while (!input.atEnd()) {
        QByteArray line = input.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (!piece.empty())
            piece += U"\r\n";
        piece += QString::fromUtf8(line).toStdU32String();
        if (piece.size() >= kPiece)
            flush();
    }
    if (!piece.empty() || first)
        flush();
    engine.DocumentEnd();
    QFile::remove(target);
    if (!QFile::rename(printer->LastFile(), target)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
