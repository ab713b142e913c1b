// A ticket as the player gives it (the window's fields, the command line's
// arguments, a row of a CSV file), checked and put into its stored form.
#pragma once

#include <optional>
#include <string>

#include "kestova/prizes/ticket.h"
#include "kestova/tickets/ticket_store.h"

namespace kestova::tickets {

// Whether the game sells 追加 (under its newest rule).
bool GameHasExtra(GameCode game);

// Checks every field of ticket and puts it into its stored form: the ticket
// text canonical (as the ticket parser writes it), an empty last issue the
// first. False with the problem, in the command line's words and the window's.
bool NormalizeTicket(CStoredTicket& ticket, prizes::CTicketError& error);

// A multiple as typed ("1" to "99"); nullopt for anything else.
std::optional<int> ParseMultiple(const std::string& text);

}  // namespace kestova::tickets
