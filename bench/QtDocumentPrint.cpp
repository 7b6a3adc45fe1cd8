// The peer made of Qt alone: a plain text laid out by QTextDocument and printed to a PDF file
// with QPrinter, on A4 with margins of 2 cm in Liberation Serif 11 pt (or the family and size
// given), justified.
//     impaginatore-qt-document-print INPUT.txt OUTPUT.pdf [FAMILY [POINTS]]

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s INPUT.txt OUTPUT.pdf [FAMILY [POINTS]]\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(input.readAll());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(argv[2]));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));

    // Laid out on the printer itself, so that 11 points are 11 points on paper and the page is
    // the printer's page less its margins.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    document.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    document.setDocumentMargin(0);
    QFont font(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("Liberation Serif"));
    font.setPointSizeF(argc > 4 ? QString::fromLocal8Bit(argv[4]).toDouble() : 11);
    document.setDefaultFont(font);
    document.setPlainText(text);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    cursor.mergeBlockFormat(justified);
    document.print(&printer);
    return 0;
}
