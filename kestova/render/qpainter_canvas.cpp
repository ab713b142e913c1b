// The chart canvas on QPainter and the chart image rendering.
#include "kestova/render/qpainter_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/gbk.h"
#include "kestova/charts/chart.h"

namespace kestova {
namespace {

QColor Rgb(uint32_t rgb) {
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString TextFromGbk(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return QString::fromStdString(common::GbkToUtf8(text));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The charts draw the same few short texts in the same few colours hundreds of
// times per paint. Each is drawn once into a small transparent image that later
// paints blit: the pixels are those of drawing the text itself.
class CTextImageCache {
public:
    struct Entry {
        QImage image;
        QPointF offset;  // from the text's top-left point to the image's
    };

    // The cache of the calling thread, emptied when the font or the pixel ratio changes.
    static CTextImageCache& For(const QFont& font, qreal dpr) {
        thread_local CTextImageCache cache;
        const QString key = font.key();
        if (key != cache.m_fontKey || dpr != cache.m_dpr) cache.Reset(font, key, dpr);
        return cache;
    }

    const Entry& Get(const std::string& text, QRgb color) {
        const QString q = TextFromGbk(text);
        const QPair<QString, QRgb> key(q, color);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) return it.value();
        if (m_entries.size() > 4096) m_entries.clear();
        constexpr int kMargin = 2;
        const QFontMetrics fm(m_font);
        const int width = fm.horizontalAdvance(q) + 2 * kMargin + 2;
        const int height = m_height + 2 * kMargin;
        QImage image(static_cast<int>(std::ceil(width * m_dpr)),
                     static_cast<int>(std::ceil(height * m_dpr)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setFont(m_font);
            p.setPen(QColor::fromRgb(color));
            p.drawText(QPointF(kMargin, kMargin + m_ascent), q);
        }
        const Entry entry{image, QPointF(-kMargin, m_baseline - m_ascent - kMargin)};
        return m_entries.insert(key, entry).value();
    }

private:
    void Reset(const QFont& font, const QString& key, qreal dpr) {
        m_entries.clear();
        m_fontKey = key;
        m_dpr = dpr;
        m_font = font;
        const QFontMetrics fm(font);
        m_ascent = fm.ascent();
        m_height = fm.height();
        // The point is the top of the font's em square, as for a 12-pixel font
        // of the classic CJK kind whose cell is its em; CJK fonts put the
        // ideographic em box 0.88 em above the baseline, so the digits sit
        // inside their cells.
        const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        m_baseline = static_cast<int>(std::lround(pixels * 0.88));
    }

    QHash<QPair<QString, QRgb>, Entry> m_entries;
    QString m_fontKey;
    QFont m_font;
    qreal m_dpr = 0;
    int m_ascent = 0;
    int m_height = 0;
    int m_baseline = 0;
};

QFont ChartFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    return font;
}

CQPainterCanvas::CQPainterCanvas(QPainter& painter, const QFont& font)
    : m_painter(painter), m_font(font) {
    m_painter.save();
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.setFont(m_font);
    if (m_painter.device()) m_dpr = m_painter.device()->devicePixelRatio();
    m_texts = &CTextImageCache::For(m_font, m_dpr);
    m_widePen = QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_penColor = Qt::black;
    m_textColor = Qt::black;
}

CQPainterCanvas::~CQPainterCanvas() { m_painter.restore(); }

QRectF CQPainterCanvas::DeviceSnapped(int left, int top, int right, int bottom) const {
    if (m_dpr == 1.0) return QRectF(left, top, right - left, bottom - top);
    const qreal l = std::floor(left * m_dpr + 0.5) / m_dpr;
    const qreal t = std::floor(top * m_dpr + 0.5) / m_dpr;
    const qreal r = std::floor(right * m_dpr + 0.5) / m_dpr;
    const qreal b = std::floor(bottom * m_dpr + 0.5) / m_dpr;
    return QRectF(l, t, r - l, b - t);
}

void CQPainterCanvas::FillPixels(int left, int top, int right, int bottom, const QColor& color) {
    if (right <= left || bottom <= top) return;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.fillRect(DeviceSnapped(left, top, right, bottom), color);
}

void CQPainterCanvas::FillRect(int left, int top, int right, int bottom, uint32_t rgb) {
    FillPixels(left, top, right, bottom, Rgb(rgb));
}

void CQPainterCanvas::SelectPen(uint32_t rgb, int width) {
    m_penColor = Rgb(rgb);
    m_penWidth = width;
    m_widePen.setColor(m_penColor);
    m_widePen.setWidth(width);
}

void CQPainterCanvas::MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

// A 1-pixel line lights the pixels from its start up to, not including, its
// end point, stepping along the major axis.
void CQPainterCanvas::ThinLine(int x0, int y0, int x1, int y1) {
    if (y0 == y1) {
        if (x1 > x0)
            FillPixels(x0, y0, x1, y0 + 1, m_penColor);
        else if (x1 < x0)
            FillPixels(x1 + 1, y0, x0 + 1, y0 + 1, m_penColor);
        return;
    }
    if (x0 == x1) {
        if (y1 > y0)
            FillPixels(x0, y0, x0 + 1, y1, m_penColor);
        else
            FillPixels(x0, y1 + 1, x0 + 1, y0 + 1, m_penColor);
        return;
    }
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const int steps = std::max(dx, dy);
    for (int i = 0; i < steps; ++i) {
        // The minor axis position rounded to the nearest pixel.
        int x, y;
        if (dx >= dy) {
            x = x0 + sx * i;
            y = y0 + sy * static_cast<int>((static_cast<long long>(2 * i) * dy + dx) / (2LL * dx));
        } else {
            y = y0 + sy * i;
            x = x0 + sx * static_cast<int>((static_cast<long long>(2 * i) * dx + dy) / (2LL * dy));
        }
        FillPixels(x, y, x + 1, y + 1, m_penColor);
    }
}

void CQPainterCanvas::LineTo(int x, int y) {
    if (m_penWidth <= 1) {
        ThinLine(m_x, m_y, x, y);
    } else {
        // A wide pen is centred on the line through the points, with round
        // ends that cover both of them, and lights whole pixels.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(m_widePen);
        m_painter.drawLine(QPointF(m_x, m_y), QPointF(x, y));
    }
    m_x = x;
    m_y = y;
}

void CQPainterCanvas::SetTextColor(uint32_t rgb) { m_textColor = Rgb(rgb); }

void CQPainterCanvas::TextOut(int x, int y, const std::string& text) {
    if (text.empty()) return;
    const CTextImageCache::Entry& entry = m_texts->Get(text, m_textColor.rgb());
    m_painter.drawImage(QPointF(x, y) + entry.offset, entry.image);
}

QColor ChartBackgroundColor() { return QGuiApplication::palette().color(QPalette::Window); }

QImage RenderOnCanvas(const QSize& size, const QColor& background, qreal devicePixelRatio,
                      const std::function<void(ICanvas&, const ChartRect&)>& draw) {
    if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
    const QSize deviceSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                           static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(background);
    {
        QPainter painter(&image);
        CQPainterCanvas canvas(painter);
        draw(canvas, ChartRect{0, 0, size.width(), size.height()});
    }
    return image;
}

bool SavePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QImage RenderChartImage(const std::string& sqlBoxText, const std::vector<std::string>& visibleLines,
                        const QSize& clientSize, bool* drawn, const QColor& background,
                        qreal devicePixelRatio) {
    bool ok = false;
    QImage image = RenderOnCanvas(clientSize, background, devicePixelRatio,
                                  [&](ICanvas& canvas, const ChartRect& client) {
                                      ok = DrawChart(sqlBoxText, visibleLines, client, canvas);
                                  });
    if (drawn) *drawn = ok;
    return image;
}

}  // namespace kestova
