// CEditBox: GBK text exchange and line access of the main window's edit boxes.
#include "kestova/app/edit_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QtMath>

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
    // A line's selection is painted as tall as the font's line, over the
    // lines next to it: a see-through highlight under the usual text colour
    // keeps their characters readable.
    QPalette colours = palette();
    if (on) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QColor highlight = colours.color(group, QPalette::Highlight);
            highlight.setAlpha(80);
            colours.setColor(group, QPalette::Highlight, highlight);
            colours.setColor(group, QPalette::HighlightedText,
                             colours.color(group, QPalette::Text));
        }
    } else {
        colours = QPalette();
    }
    setPalette(colours);
}

int CEditBox::LineHeight() const {
    return m_layout->BoxLines() ? m_layout->LineHeight() : qCeil(QFontMetricsF(font()).height());
}

void CEditBox::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_boxLines) m_layout->SetBoxLines(true, font());
}

}  // namespace kestova
