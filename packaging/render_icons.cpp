// kestova_render_icons: renders one vector icon at the sizes of the desktop's
// icon theme, so the installed icons come from the one drawing in resources/.
//   kestova_render_icons SOURCE.svg NAME OUTDIR SIZE...
// writes OUTDIR/hicolor/SIZExSIZE/apps/NAME.png for each SIZE and the drawing
// itself as OUTDIR/hicolor/scalable/apps/NAME.svg.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SOURCE.svg NAME OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer source(sourcePath);
    if (!source.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString root = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString dir = QString("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        const QString file = QString("%1/%2.png").arg(dir, name);
        // Drawn at each size from the vectors, never scaled from another size.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            source.render(&painter, QRectF(0, 0, size, size));
        }
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    const QString scalable = QString("%1/hicolor/scalable/apps").arg(root);
    const QString copy = QString("%1/%2.svg").arg(scalable, name);
    QFile::remove(copy);
    if (!QDir().mkpath(scalable) || !QFile::copy(sourcePath, copy)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(copy));
        return 1;
    }
    return 0;
}
