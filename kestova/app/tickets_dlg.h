// CTicketsDlg: the modeless "我的号码" window — the stored tickets with an
// editor that checks a ticket as it is typed, each ticket's wins so far, the
// ledger by game and month, and the picture of spent against won. Every
// change is stored at once in the main window's database; closing the window
// loses nothing.
#pragma once

#include <QDialog>
#include <vector>

#include "kestova/db/ado_database.h"
#include "kestova/db/games.h"
#include "kestova/tickets/ticket_check.h"
#include "kestova/tickets/ticket_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace kestova {

class CLedgerView;

class CTicketsDlg : public QDialog {
    Q_OBJECT

public:
    CTicketsDlg(CAdoDatabase& database, QWidget* parent = nullptr);
    ~CTicketsDlg() override;

    // Reads the tickets and draws again (after an update, on opening).
    void Refresh();
    // The game the editor offers while it is empty.
    void SetDefaultGame(GameCode game);

    const std::vector<tickets::CStoredTicket>& Tickets() const { return m_tickets; }
    const tickets::CLedger& Ledger() const { return m_ledger; }
    // The ticket selected in the list; 0 when none.
    int64_t SelectedId() const;
    void SelectTicket(int64_t id);

    // The editor's handlers, as the buttons call them.
    void OnAdd();
    void OnSave();
    void OnRemove();
    void OnImport();
    void OnExport();

private:
    bool EditorTicket(tickets::CStoredTicket& ticket, bool showProblem);
    void OnEditorChanged();
    void OnSelectionChanged();
    void FillTable();
    void FillLedger();
    void ShowWins(const tickets::CStoredTicket* ticket);
    void Message(const std::string& gbk);

    CAdoDatabase& m_db;
    std::vector<tickets::CStoredTicket> m_tickets;
    std::vector<tickets::CTicketResult> m_results;  // per ticket
    tickets::CLedger m_ledger;

    QTableWidget* m_tableTickets = nullptr;
    QLabel* m_labelTotals = nullptr;
    QComboBox* m_comboGame = nullptr;
    QLineEdit* m_editTicket = nullptr;
    QLabel* m_labelProblem = nullptr;
    QLineEdit* m_editFrom = nullptr;
    QLineEdit* m_editTo = nullptr;
    QSpinBox* m_spinMultiple = nullptr;
    QCheckBox* m_checkExtra = nullptr;
    QLineEdit* m_editNote = nullptr;
    QPushButton* m_buttonAdd = nullptr;
    QPushButton* m_buttonSave = nullptr;
    QPushButton* m_buttonRemove = nullptr;
    QPushButton* m_buttonImport = nullptr;
    QPushButton* m_buttonExport = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_tableWins = nullptr;
    QTableWidget* m_tableLedger = nullptr;
    CLedgerView* m_view = nullptr;
};

}  // namespace kestova
