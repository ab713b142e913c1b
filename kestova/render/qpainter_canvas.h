// CQPainterCanvas: the chart canvas on a QPainter, with the pixel rules of the
// charts (fills without their right and bottom edge, 1-pixel lines without
// their end point, text by its top-left corner), crisp on high-DPI devices.
// Also the chart font and the rendering of a chart into an image.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "kestova/charts/canvas.h"
#include "kestova/charts/chart.h"

class QPainter;

namespace kestova {

class CTextImageCache;

// The chart font: bold CJK at 12 pixels, the font the charts' text is drawn in.
QFont ChartFont();

class CQPainterCanvas : public ICanvas {
public:
    // Draws in the painter's logical (device-independent) pixels. The painter's
    // state is saved here and restored by the destructor.
    explicit CQPainterCanvas(QPainter& painter, const QFont& font = ChartFont());
    ~CQPainterCanvas() override;
    CQPainterCanvas(const CQPainterCanvas&) = delete;
    CQPainterCanvas& operator=(const CQPainterCanvas&) = delete;

    void FillRect(int left, int top, int right, int bottom, uint32_t rgb) override;
    void SelectPen(uint32_t rgb, int width) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetTextColor(uint32_t rgb) override;
    void TextOut(int x, int y, const std::string& text) override;

private:
    // Logical pixel rectangle [left, right) x [top, bottom) with each edge on
    // the nearest device pixel edge, so that neighbouring rectangles meet
    // without a seam or an overlap at any pixel ratio.
    QRectF DeviceSnapped(int left, int top, int right, int bottom) const;
    void FillPixels(int left, int top, int right, int bottom, const QColor& color);
    void ThinLine(int x0, int y0, int x1, int y1);

    QPainter& m_painter;
    QFont m_font;
    CTextImageCache* m_texts = nullptr;  // the texts of m_font as images
    qreal m_dpr = 1.0;
    QColor m_penColor;
    int m_penWidth = 1;
    QPen m_widePen;
    QColor m_textColor;
    int m_x = 0;
    int m_y = 0;
};

// An image of size (logical pixels) filled with background, with draw run on
// the chart canvas over the whole of it; devicePixelRatio > 1 gives a
// high-DPI image of the same logical size.
QImage RenderOnCanvas(const QSize& size, const QColor& background, qreal devicePixelRatio,
                      const std::function<void(ICanvas&, const ChartRect&)>& draw);

// Writes image as a PNG file at path, replacing the file only once the whole
// image is written. False when it could not be written.
bool SavePng(const QImage& image, const QString& path);

// The window's background behind the chart: the application palette's Window colour.
QColor ChartBackgroundColor();

// Renders what the window shows in a client area of clientSize pixels: the
// background, then the chart that sqlBoxText selects drawn at the client's top
// left from visibleLines (the results box's lines from its first visible one).
// drawn, when given, tells whether the game has a chart. devicePixelRatio > 1
// gives a high-DPI image of the same logical size.
QImage RenderChartImage(const std::string& sqlBoxText, const std::vector<std::string>& visibleLines,
                        const QSize& clientSize, bool* drawn = nullptr,
                        const QColor& background = ChartBackgroundColor(),
                        qreal devicePixelRatio = 1.0);

}  // namespace kestova
