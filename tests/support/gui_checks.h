// What the window tests share on the Qt side: the check of an icon drawn from
// vector art, and the dark palette of the notes' screenshots.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QtTest>

namespace testsupport {

// The icon is drawn at every size of the icon theme, not scaled from a small
// bitmap: at 256 pixels its outline has sharp edges, a few blended pixels wide.
inline void CheckVectorIcon(const QIcon& icon) {
    for (int size : {16, 32, 48, 64, 128, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    const QImage image = icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(256, 256));
    // Along the middle row, from the transparent margin into the tile: the
    // alpha rises from 0 to 255 within two pixels.
    int x = 0;
    while (x < 128 && qAlpha(image.pixel(x, 128)) == 0) ++x;
    QVERIFY(x > 0 && x < 32);
    QCOMPARE(qAlpha(image.pixel(x + 2, 128)), 255);
}

// A dark desktop's palette, for screenshots of how a window looks there.
inline QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B2B2B));
    dark.setColor(QPalette::WindowText, QColor(0xE0E0E0));
    dark.setColor(QPalette::Base, QColor(0x1E1E1E));
    dark.setColor(QPalette::Text, QColor(0xE0E0E0));
    dark.setColor(QPalette::Button, QColor(0x3A3A3A));
    dark.setColor(QPalette::ButtonText, QColor(0xE0E0E0));
    return dark;
}

}  // namespace testsupport
