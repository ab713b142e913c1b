// Box-glyph line heights for a plain text box.
#include "kestova/app/box_line_layout.h"

#include <QPainterPath>
#include <QRawFont>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextLine>
#include <cmath>

namespace kestova {

CBoxLineLayout::CBoxLineLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void CBoxLineLayout::SetBoxLines(bool on, const QFont& font) {
    int height = 0, baseline = 0;
    if (on) {
        const QRawFont raw = QRawFont::fromFont(font);
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUtf8("│"));
        // The outline itself; the glyph's metrics box is rounded out to pixels.
        const QRectF box =
            glyphs.isEmpty() ? QRectF() : raw.pathForGlyph(glyphs.first()).boundingRect();
        if (box.height() > 0) {
            // Rounding the top down and the height up lets the glyphs of two
            // lines overlap by a fraction of a pixel rather than leave a gap.
            baseline = static_cast<int>(std::ceil(-box.top()));
            height = static_cast<int>(std::floor(box.height()));
        }
    }
    if (height == m_lineHeight && baseline == m_baseline) return;
    m_lineHeight = height;
    m_baseline = baseline;
    // Lay the whole text out again, as after a change of all of it.
    documentChanged(0, 0, document()->characterCount());
}

QRectF CBoxLineLayout::blockBoundingRect(const QTextBlock& block) const {
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (m_lineHeight <= 0 || !block.isVisible()) return rect;
    QTextLayout* layout = block.layout();
    const int lines = layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        const qreal y = i * m_lineHeight + m_baseline - line.ascent();
        if (line.y() != y) line.setPosition(QPointF(line.x(), y));
    }
    // As QPlainTextDocumentLayout, the document's margin below the last block.
    const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
    rect.setHeight(lines * m_lineHeight + margin);
    return rect;
}

}  // namespace kestova
