// Rendering of the statistics picture through the QPainter chart canvas.
#include "kestova/render/stats_image.h"

#include <QPainter>
#include <QSaveFile>
#include <cmath>

#include "kestova/charts/stats_picture.h"
#include "kestova/render/qpainter_canvas.h"

namespace kestova {

QImage RenderStatsImage(const StatsLayout& layout, const DrawStats& stats,
                        const DrawHistory& history, int plotDraws, const QSize& size,
                        qreal devicePixelRatio, StatsPart part) {
    if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
    const QSize deviceSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                           static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterCanvas canvas(painter);
        DrawStatsPicture(layout, stats, history, plotDraws,
                         ChartRect{0, 0, size.width(), size.height()}, canvas, part);
    }
    return image;
}

bool SaveStatsPng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace kestova
