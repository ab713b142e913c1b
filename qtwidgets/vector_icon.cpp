// Rendering an SVG into the pixmaps of an icon.
#include "qtwidgets/vector_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qtwidgets {

QIcon VectorIcon(const QString& path) {
    QSvgRenderer drawing(path);
    QIcon icon;
    if (!drawing.isValid()) return icon;
    // The sizes of the desktop's icon theme; Qt picks the nearest for a title
    // bar, a task bar or a switcher.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace qtwidgets
