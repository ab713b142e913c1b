// CDialogWindow: Enter and Esc are taken before QDialog turns them into
// accept() (default button) and reject().
#include "qtwidgets/dialog_window.h"

#include <QKeyEvent>

namespace qtwidgets {

CDialogWindow::CDialogWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void CDialogWindow::accept() {}
void CDialogWindow::reject() {}

void CDialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace qtwidgets
