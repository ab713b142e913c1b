// The statistics picture rendered into an image: what the statistics window
// shows and what its PNG export and "kestova-cli stats --png" write.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "kestova/analysis/draw_stats.h"
#include "kestova/charts/stats_picture.h"

namespace kestova {

// The picture of DrawStatsPicture at size (logical pixels) on the chart canvas;
// devicePixelRatio > 1 gives a high-DPI image of the same logical size.
QImage RenderStatsImage(const StatsLayout& layout, const DrawStats& stats,
                        const DrawHistory& history, int plotDraws, const QSize& size,
                        qreal devicePixelRatio = 1.0, StatsPart part = StatsPart::All);

}  // namespace kestova
