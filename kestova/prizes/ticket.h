// A ticket of any game in its one text form: the ball games' zones with
// bankers and drags, the digit games' positions or 组选 digits; its parsing
// with a message naming the problem, its canonical text and its bet count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestova/db/games.h"

namespace kestova::prizes {

// The shape of a game's tickets and draws.
struct CZoneForm {
    int pick;  // numbers of one bet
    int low, high;
};

struct CTicketForm {
    GameCode game;
    std::vector<CZoneForm> zones;   // ball games: front [, back]
    std::vector<int> positionHigh;  // digit games: the highest value of each position (low is 0)
    bool groupPlays = false;        // 组三 and 组六 are sold
    bool special = false;  // the draw has a special number after the basic ones (七乐彩)
    std::vector<const char*> drawColumns;  // the draw's numbers in the game's table, in order

    bool IsDigitGame() const { return !positionHigh.empty(); }
};

const CTicketForm& TicketForm(GameCode game);

enum class Play { kDirect, kGroup3, kGroup6 };

struct CZone {
    std::vector<int> bankers;  // ascending
    std::vector<int> drags;    // ascending, none of them a banker
};

struct CTicket {
    GameCode game = GameCode::DLT;
    Play play = Play::kDirect;
    std::vector<CZone> zones;                 // ball games
    std::vector<std::vector<int>> positions;  // digit games, 直选: the values of each position
    // 组三 and 组六: the distinct digits, ascending; a single 组三 bet (two
    // equal digits typed) keeps its pair digit in pair and its other in digits.
    std::vector<int> digits;
    int pair = -1;
};

// Why a text is not a ticket, in the command line's words and the window's.
struct CTicketError {
    std::string english;  // ASCII
    std::string chinese;  // GBK
};

// Reads a ticket typed as GBK text (full-width digits, plus and blanks and
// 【】 are read as their ASCII forms). False with the problem in error.
bool ParseTicket(GameCode game, std::string_view text, CTicket& ticket, CTicketError& error);

// The ticket in its canonical text form (GBK): "[01 02] 03 04 05 06 + 07 08",
// "1 2,3,4", "组三 1 2 3".
std::string TicketText(const CTicket& ticket);

// Bets the ticket holds.
uint64_t BetCount(const CTicket& ticket);

// n choose k for the small numbers of a ticket; 0 when k is out of 0..n.
uint64_t Choose(int n, int k);

}  // namespace kestova::prizes
