// The ledger picture rendered into an image: what the tickets window shows
// and what its PNG export and "kestova-cli tickets report --png" write.
#pragma once

#include <QImage>
#include <QSize>
#include <vector>

#include "kestova/charts/ledger_picture.h"

namespace kestova {

// The picture of DrawLedgerPicture at size (logical pixels) on the chart canvas.
QImage RenderLedgerImage(const std::vector<CLedgerMonth>& months, const QSize& size,
                         qreal devicePixelRatio = 1.0);

}  // namespace kestova
