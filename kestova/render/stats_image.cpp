// Rendering of the statistics picture through the QPainter chart canvas.
#include "kestova/render/stats_image.h"

#include "kestova/charts/stats_picture.h"
#include "kestova/render/qpainter_canvas.h"

namespace kestova {

QImage RenderStatsImage(const StatsLayout& layout, const DrawStats& stats,
                        const DrawHistory& history, int plotDraws, const QSize& size,
                        qreal devicePixelRatio, StatsPart part) {
    return RenderOnCanvas(
        size, Qt::white, devicePixelRatio, [&](ICanvas& canvas, const ChartRect& client) {
            DrawStatsPicture(layout, stats, history, plotDraws, client, canvas, part);
        });
}

}  // namespace kestova
