// CEditBox: GBK text exchange and line access of the main window's edit boxes.
#include "kestova/app/edit_box.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimerEvent>
#include <QtMath>
#include <algorithm>

#include "kestova/app/box_line_layout.h"
#include "qtwidgets/gbk_text.h"

namespace kestova {

using qtwidgets::EditTextToQString;
using qtwidgets::QStringToEditText;
using qtwidgets::QStringToGbk;

CEditBox::CEditBox(QWidget* parent) : QPlainTextEdit(parent) {
    auto* text = new QTextDocument(this);
    m_layout = new CBoxLineLayout(text);
    text->setDocumentLayout(m_layout);
    setDocument(text);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus as in a dialog; the text can still hold tabs (pasted).
    setTabChangesFocus(true);
    // No limit on the text: a query may list every draw of every game.
    setMaximumBlockCount(0);
    connect(document(), &QTextDocument::contentsChanged, this, &CEditBox::OnContentsChanged);
    // The box moves its first line in many ways (keys, caret moves, its own
    // scrolls, a new layout) and sets its scroll bar with the bar's signals
    // blocked; every one of them asks for a repaint of the view, though.
    connect(this, &QPlainTextEdit::updateRequest, this, &CEditBox::CheckFirstVisibleLine);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CEditBox::CheckFirstVisibleLine);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CEditBox::RestartCaretBlink);
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { viewport()->update(); });
}

void CEditBox::CheckFirstVisibleLine() {
    const int line = FirstVisibleLine();
    if (line == m_firstVisibleLine) return;
    m_firstVisibleLine = line;
    emit FirstVisibleLineChanged();
}

void CEditBox::OnContentsChanged() {
    if (m_settingText) return;
    m_dirty = true;
    emit EditedByUser();
}

std::string CEditBox::TextGbk() {
    if (m_dirty) {
        m_synced = QStringToEditText(toPlainText());
        m_dirty = false;
    }
    return m_synced;
}

bool CEditBox::SetTextGbk(const std::string& gbkCrLf) {
    if (!m_dirty && gbkCrLf == m_synced) return false;
    m_settingText = true;
    setPlainText(EditTextToQString(gbkCrLf));
    m_settingText = false;
    // The view's return to the top that comes with a new text is no scroll.
    m_firstVisibleLine = FirstVisibleLine();
    m_synced = gbkCrLf;
    m_dirty = false;
    return true;
}

int CEditBox::FirstVisibleLine() const {
    const QTextBlock block = firstVisibleBlock();
    return block.isValid() ? block.blockNumber() : 0;
}

int CEditBox::LineCount() const { return document()->blockCount(); }

std::string CEditBox::LineGbk(int i, size_t maxBytes) const {
    const QTextBlock block = document()->findBlockByNumber(i);
    if (!block.isValid()) return {};
    std::string line = QStringToGbk(block.text());
    if (line.size() > maxBytes) line.resize(maxBytes);
    return line;
}

std::vector<std::string> CEditBox::LinesGbk(int first, int count, size_t maxBytes) const {
    std::vector<std::string> lines;
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        std::string line = QStringToGbk(block.text());
        if (line.size() > maxBytes) line.resize(maxBytes);
        lines.push_back(std::move(line));
    }
    return lines;
}

void CEditBox::MoveCaretToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CEditBox::SetBoxLines(bool on) {
    m_boxLines = on;
    m_layout->SetBoxLines(on, font());
    viewport()->update();
}

void CEditBox::RestartCaretBlink() {
    m_caretOn = true;
    const int period = QApplication::cursorFlashTime() / 2;
    if (m_boxLines && hasFocus() && period > 0)
        m_caretBlink.start(period, this);
    else
        m_caretBlink.stop();
    if (m_boxLines) viewport()->update();
}

void CEditBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_caretBlink.timerId()) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    m_caretOn = !m_caretOn;
    viewport()->update();
}

void CEditBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    RestartCaretBlink();
}

void CEditBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    m_caretBlink.stop();
    if (m_boxLines) viewport()->update();
}

void CEditBox::paintEvent(QPaintEvent* event) {
    if (!m_boxLines) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    PaintBoxLines(event->rect());
}

void CEditBox::PaintBoxLines(const QRect& area) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const QPalette& colours = palette();
    const QColor text = colours.color(group, QPalette::Text);
    const int lineHeight = m_layout->LineHeight();
    const int width = viewport()->width();
    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart(), selectionEnd = cursor.selectionEnd();
    const bool caret = m_caretOn && hasFocus() && isEnabled() &&
                       (!isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard));
    painter.setPen(text);

    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        offset.ry() += r.height();
        if (r.top() > area.bottom()) break;
        if (!block.isVisible() || r.bottom() < area.top()) continue;
        QTextLayout* layout = block.layout();
        const int start = block.position(), length = block.length();

        QVector<QTextLayout::FormatRange> selections;
        if (selectionStart < selectionEnd && selectionStart < start + length &&
            selectionEnd > start) {
            QTextLayout::FormatRange range;
            range.start = std::max(selectionStart - start, 0);
            range.length = std::min(selectionEnd - start, length) - range.start;
            range.format.setBackground(colours.color(group, QPalette::Highlight));
            range.format.setForeground(colours.color(group, QPalette::HighlightedText));
            selections.append(range);
        }
        // Each line within its own band: a taller line's selection or
        // characters never reach into the lines above and below.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF band(0, r.top() + i * lineHeight, width, lineHeight);
            const QRectF clip = band.intersected(QRectF(area));
            if (clip.isEmpty()) continue;
            painter.save();
            painter.setClipRect(clip);
            layout->draw(&painter, r.topLeft(), selections, clip);
            painter.restore();
        }
        const int position = cursor.position() - start;
        if (caret && position >= 0 && position < length) {
            const QTextLine line = layout->lineForTextPosition(position);
            if (line.isValid()) {
                const qreal x = r.left() + line.cursorToX(position);
                painter.fillRect(
                    QRectF(x, r.top() + line.lineNumber() * lineHeight, cursorWidth(), lineHeight),
                    text);
            }
        }
    }
}

int CEditBox::LineHeight() const {
    return m_layout->BoxLines() ? m_layout->LineHeight() : qCeil(QFontMetricsF(font()).height());
}

QRect CEditBox::LineBand(int i) const {
    const QTextBlock block = document()->findBlockByNumber(i);
    if (!block.isValid()) return {};
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(0, qRound(r.top()), viewport()->width(), LineHeight());
}

void CEditBox::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_boxLines) m_layout->SetBoxLines(true, font());
}

}  // namespace kestova
