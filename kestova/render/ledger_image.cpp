// Rendering of the ledger picture through the QPainter chart canvas.
#include "kestova/render/ledger_image.h"

#include <QPainter>
#include <cmath>

#include "kestova/render/qpainter_canvas.h"

namespace kestova {

QImage RenderLedgerImage(const std::vector<CLedgerMonth>& months, const QSize& size,
                         qreal devicePixelRatio) {
    if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
    const QSize deviceSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                           static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterCanvas canvas(painter);
        DrawLedgerPicture(months, ChartRect{0, 0, size.width(), size.height()}, canvas);
    }
    return image;
}

}  // namespace kestova
