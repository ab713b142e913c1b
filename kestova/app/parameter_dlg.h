// The small dialog that asks the value of each parameter a statement declares
// (PARAMETERS name type; ...): the names as labels, one line for each value.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "kestova/db/access_sql.h"

class QLineEdit;

namespace kestova {

class CParameterDlg : public QDialog {
    Q_OBJECT

public:
    CParameterDlg(const std::vector<CDeclaredParameter>& declared, QWidget* parent);

    // The line of the i-th declaration.
    QLineEdit* Edit(size_t i) const { return m_edits[i]; }
    // The texts typed, UTF-8, in declaration order.
    std::vector<std::string> Values() const;

    // Asks modally; true with the values when the user pressed OK, false on
    // Cancel (the statement then runs nothing).
    static bool Ask(QWidget* parent, const std::vector<CDeclaredParameter>& declared,
                    std::vector<std::string>& values);

    // Test seam: Ask hands the real dialog to the hook instead of showing it
    // modally; the hook fills its lines and accepts or rejects it.
    static void SetAnswerHook(std::function<void(CParameterDlg&)> hook);

private:
    std::vector<QLineEdit*> m_edits;
    static std::function<void(CParameterDlg&)> s_answerHook;
};

}  // namespace kestova
