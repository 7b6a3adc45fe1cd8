// impaginatore_grab_window WINDOW FILE: saves what a window of the X display shows (WINDOW its
// id, decimal or 0x hexadecimal) as a PNG file. scripts/window-picture grabs the demonstration
// window with it for the README.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: impaginatore_grab_window WINDOW FILE.png\n");
        return 2;
    }
    bool isNumber = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&isNumber, 0);
    if (!isNumber) {
        std::fprintf(stderr, "impaginatore_grab_window: \"%s\" is not a window id\n", argv[1]);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull()) {
        std::fprintf(stderr, "impaginatore_grab_window: window %s could not be read\n", argv[1]);
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "impaginatore_grab_window: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
