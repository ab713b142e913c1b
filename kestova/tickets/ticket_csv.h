// The tickets as a CSV file, both ways. Written: UTF-8 with a byte order mark,
// CR LF, the header row
//   id,game,ticket,first_issue,last_issue,multiple,extra,note,added
// then one ticket a row (extra 1 or 0). Read: the header names the columns in
// any order and letter case; game, ticket and first_issue are needed, the
// others may be left out or empty (last_issue: the first; multiple: 1; extra:
// no; added: the time of the import); id is not read, as the tickets get new
// ones. Every row is checked before any is stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kestova/prizes/ticket.h"
#include "kestova/tickets/ticket_store.h"

namespace kestova::tickets {

extern const char* const kTicketCsvHeader;

std::string TicketsCsv(const std::vector<CStoredTicket>& tickets);

// Reads the text of a CSV file (UTF-8 with or without a byte order mark, or
// GBK as a Chinese spreadsheet saves it; CR LF or LF; quoted fields) and
// checks every row. False at the first bad row, with its line named in both
// languages ("line 3: ...", "第3行：..."), and tickets left empty.
bool ReadTicketsCsv(std::string_view text, std::vector<CStoredTicket>& tickets,
                    prizes::CTicketError& error);

}  // namespace kestova::tickets
