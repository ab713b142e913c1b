// Rendering of the ledger picture through the QPainter chart canvas.
#include "kestova/render/ledger_image.h"

#include "kestova/render/qpainter_canvas.h"

namespace kestova {

QImage RenderLedgerImage(const std::vector<CLedgerMonth>& months, const QSize& size,
                         qreal devicePixelRatio) {
    return RenderOnCanvas(size, Qt::white, devicePixelRatio,
                          [&](ICanvas& canvas, const ChartRect& client) {
                              DrawLedgerPicture(months, client, canvas);
                          });
}

}  // namespace kestova
