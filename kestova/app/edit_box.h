// CEditBox: the multi-line edit boxes of the main window (SQL box, results
// box). Text crosses in GBK with CR LF lines; a text the program sets is not
// set again when it did not change, and edits by the user are told apart from
// texts the program sets.
#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace kestova {

class CBoxLineLayout;

class CEditBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CEditBox(QWidget* parent = nullptr);

    // The whole text, GBK, lines joined by CR LF.
    std::string TextGbk();
    // Sets the text unless it is the one the box already holds; returns
    // whether the box was changed.
    bool SetTextGbk(const std::string& gbkCrLf);

    int FirstVisibleLine() const;
    int LineCount() const;
    // Line i without its line break in GBK, cut to maxBytes bytes; empty past the end.
    std::string LineGbk(int i, size_t maxBytes) const;
    // Up to count lines from first on (fewer at the end of the text).
    std::vector<std::string> LinesGbk(int first, int count, size_t maxBytes) const;

    // Caret at the end of the text with an empty selection, scrolled into view.
    void MoveCaretToEnd();

    // Lines exactly as tall as the font's box-drawing glyphs, so that the
    // lines of a box-drawn table join; off by default.
    void SetBoxLines(bool on);
    // Pixels from the top of one line to the next.
    int LineHeight() const;
    // Where line i (its first row) lies in the viewport: a band LineHeight() high.
    QRect LineBand(int i) const;

protected:
    void changeEvent(QEvent* event) override;
    // With box lines the box paints its lines itself: each clipped to its own
    // band, the selection a solid highlight exactly one line high with its
    // text in the highlighted-text colour, the caret as tall as the line.
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

signals:
    // The user changed the text (typing, paste, cut, undo); not sent when the
    // program sets it.
    void EditedByUser();
    // The first visible line is another one, whatever moved it; not sent
    // when the program sets the text (SetTextGbk), which shows its top.
    void FirstVisibleLineChanged();

private:
    void OnContentsChanged();
    void CheckFirstVisibleLine();
    void PaintBoxLines(const QRect& area);
    // The caret shows at once after a move, then blinks.
    void RestartCaretBlink();

    std::string m_synced;  // GBK text last set or read, valid while !m_dirty
    bool m_dirty = false;
    bool m_settingText = false;
    bool m_boxLines = false;
    CBoxLineLayout* m_layout;
    int m_firstVisibleLine = 0;
    QBasicTimer m_caretBlink;
    bool m_caretOn = true;
};

}  // namespace kestova
