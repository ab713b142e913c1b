// CDialogWindow: the base of both programs' main windows, a dialog that Enter
// and Esc never end; only closing the window (close box, system menu, Alt+F4)
// does, through the window's own close handler.
#pragma once

#include <QDialog>

namespace qtwidgets {

class CDialogWindow : public QDialog {
    Q_OBJECT

public:
    explicit CDialogWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qtwidgets
