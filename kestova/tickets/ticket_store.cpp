// MyTickets through the database's one door: Access SQL with bound values.
#include "kestova/tickets/ticket_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/gbk.h"

namespace kestova::tickets {

const char* const kTicketTable = "MyTickets";

namespace {

const char* const kCreate =
    "CREATE TABLE MyTickets (ID COUNTER, Game TEXT(5) NOT NULL, Ticket TEXT(255) NOT NULL, "
    "FirstIssue TEXT(7) NOT NULL, LastIssue TEXT(7) NOT NULL, Multiple INTEGER NOT NULL, "
    "Extra BIT NOT NULL, Note TEXT(255), Added DATETIME NOT NULL)";
const char* const kSelect =
    "select ID, Game, Ticket, FirstIssue, LastIssue, Multiple, Extra, Note, Added "
    "from MyTickets";
const char* const kInsert =
    "insert into MyTickets (Game, Ticket, FirstIssue, LastIssue, Multiple, Extra, Note, Added) "
    "values (?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kUpdate =
    "update MyTickets set Game = ?, Ticket = ?, FirstIssue = ?, LastIssue = ?, Multiple = ?, "
    "Extra = ?, Note = ? where ID = ?";

std::vector<DbParam> ValuesOf(const CStoredTicket& t) {
    return {DbParam::Text(Game(t.game).code),
            DbParam::Text(t.ticket),
            DbParam::Text(t.firstIssue),
            DbParam::Text(t.lastIssue),
            DbParam::Number(std::to_string(t.multiple)),
            DbParam::Number(t.extra ? "-1" : "0"),
            DbParam::Text(t.note)};
}

int64_t ToInt(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

// Reads the rows of the current result set; rows whose game is not one of
// the eight (a row a player typed by hand) are passed over.
void ReadRows(CAdoDatabase& db, std::vector<CStoredTicket>& tickets) {
    std::string field;
    while (!db.IsEof()) {
        CStoredTicket t;
        db.GetFieldText(0, field);
        t.id = ToInt(field);
        db.GetFieldText(1, field);
        const auto game = ParseGameCode(field);
        db.GetFieldText(2, t.ticket);
        db.GetFieldText(3, t.firstIssue);
        db.GetFieldText(4, t.lastIssue);
        db.GetFieldText(5, field);
        t.multiple = static_cast<int>(ToInt(field));
        db.GetFieldText(6, field);
        t.extra = ToInt(field) != 0;
        db.GetFieldText(7, t.note);
        db.GetFieldText(8, t.added);
        if (game) {
            t.game = *game;
            tickets.push_back(std::move(t));
        }
        db.MoveNext();
    }
}

}  // namespace

bool CStoredTicket::SameAs(const CStoredTicket& o) const {
    return game == o.game && ticket == o.ticket && firstIssue == o.firstIssue &&
           lastIssue == o.lastIssue && multiple == o.multiple && extra == o.extra && note == o.note;
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

bool CTicketStore::Fail() {
    m_error = m_db.GetErrorText();
    m_db.CloseResultSet();
    return false;
}

bool CTicketStore::Open() {
    m_error.clear();
    if (m_db.HasTable(kTicketTable) || m_db.IsReadOnly()) return true;
    if (!m_db.Execute(kCreate)) return Fail();
    m_db.CloseResultSet();
    return true;
}

bool CTicketStore::List(std::vector<CStoredTicket>& tickets) {
    tickets.clear();
    m_error.clear();
    if (!m_db.HasTable(kTicketTable)) return true;
    if (!m_db.Execute(std::string(kSelect) + " order by ID")) return Fail();
    try {
        ReadRows(m_db, tickets);
    } catch (const CComError& e) {
        m_error = e.Message();
        m_db.CloseResultSet();
        return false;
    }
    m_db.CloseResultSet();
    return true;
}

bool CTicketStore::Find(int64_t id, CStoredTicket& ticket) {
    m_error.clear();
    if (!m_db.HasTable(kTicketTable)) return false;
    if (!m_db.Execute(std::string(kSelect) + " where ID = ?",
                      {DbParam::Number(std::to_string(id))}))
        return Fail();
    std::vector<CStoredTicket> found;
    try {
        ReadRows(m_db, found);
    } catch (const CComError& e) {
        m_error = e.Message();
        m_db.CloseResultSet();
        return false;
    }
    m_db.CloseResultSet();
    if (found.empty()) return false;
    ticket = std::move(found.front());
    return true;
}

bool CTicketStore::Insert(CStoredTicket& ticket) {
    if (ticket.added.empty()) ticket.added = NowText();
    std::vector<DbParam> values = ValuesOf(ticket);
    values.push_back(DbParam::Text(ticket.added));
    if (!m_db.Execute(kInsert, values)) return false;
    // Inside the transaction no other writer comes between: the newest id is ours.
    if (!m_db.Execute("select max(ID) from MyTickets")) return false;
    std::string id;
    try {
        m_db.GetFieldText(0, id);
    } catch (const CComError&) {
        return false;
    }
    m_db.CloseResultSet();
    ticket.id = ToInt(id);
    return true;
}

bool CTicketStore::Add(CStoredTicket& ticket) {
    std::vector<CStoredTicket> one{ticket};
    if (!AddAll(one)) return false;
    ticket = one.front();
    return true;
}

bool CTicketStore::AddAll(std::vector<CStoredTicket>& tickets) {
    m_error.clear();
    if (!Open()) return false;
    if (!m_db.BeginTransaction()) return Fail();
    std::vector<CStoredTicket> stored = tickets;
    for (CStoredTicket& t : stored) {
        if (!Insert(t)) {
            Fail();
            m_db.Rollback();
            return false;
        }
    }
    if (!m_db.Commit()) {
        Fail();
        m_db.Rollback();
        return false;
    }
    tickets = std::move(stored);
    return true;
}

bool CTicketStore::AddMissing(std::vector<CStoredTicket>& tickets, size_t& already) {
    already = 0;
    std::vector<CStoredTicket> stored;
    if (!List(stored)) return false;
    std::vector<CStoredTicket> fresh;
    for (CStoredTicket& t : tickets) {
        const bool known = std::any_of(stored.begin(), stored.end(),
                                       [&t](const CStoredTicket& s) { return s.SameAs(t); });
        if (known)
            ++already;
        else
            fresh.push_back(std::move(t));
    }
    if (!AddAll(fresh)) return false;
    tickets = std::move(fresh);
    return true;
}

bool CTicketStore::Update(const CStoredTicket& ticket) {
    m_error.clear();
    CStoredTicket old;
    if (!Find(ticket.id, old)) return false;
    std::vector<DbParam> values = ValuesOf(ticket);
    values.push_back(DbParam::Number(std::to_string(ticket.id)));
    if (!m_db.Execute(kUpdate, values)) return Fail();
    m_db.CloseResultSet();
    return true;
}

bool CTicketStore::Remove(int64_t id) {
    m_error.clear();
    CStoredTicket old;
    if (!Find(id, old)) return false;
    if (!m_db.Execute("delete from MyTickets where ID = ?", {DbParam::Number(std::to_string(id))}))
        return Fail();
    m_db.CloseResultSet();
    return true;
}

}  // namespace kestova::tickets
