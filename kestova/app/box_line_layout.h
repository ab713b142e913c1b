// CBoxLineLayout: the line layout of a plain text box whose lines are exactly
// as tall as the font's box-drawing glyphs, so that │ ┼ ─ of one line meet
// those of the next (the CJK fonts' lines are about 1.45 em tall, their box
// glyphs 1 em). Off, it lays out as QPlainTextDocumentLayout does.
#pragma once

#include <QFont>
#include <QPlainTextDocumentLayout>

namespace kestova {

class CBoxLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit CBoxLineLayout(QTextDocument* document);

    // Lines as tall as font's │ (on) or the font's own lines (off).
    void SetBoxLines(bool on, const QFont& font);
    bool BoxLines() const { return m_lineHeight > 0; }
    // Height of a line in pixels while on; 0 while off.
    int LineHeight() const { return m_lineHeight; }

    // Every line of the block stands m_lineHeight below the one before, its
    // baseline m_baseline below its top; the block is that many lines tall.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

private:
    int m_lineHeight = 0;
    int m_baseline = 0;
};

}  // namespace kestova
