// Tables of names, places and things callers did; nothing here names a configuration key, so
// a name can stand in MVMON.CFG without feeding a second setting.
#include "names.h"

#include <array>
#include <string_view>

namespace bbssim {
namespace {

using Table = std::span<const std::string_view>;

// The declared size has to change together with the list: with too few entries the rest of the
// array is filled with empty strings, which could then be drawn as names, while too many do not
// compile. The same holds for the tables below. First names here have at most 6 characters.
constexpr std::array<std::string_view, 48> kFirst = {
    "JOHN",   "MIKE",  "DAVID", "STEVE",  "JAMES",  "ROBERT", "BILL",  "TOM",    "CHRIS", "MARK",
    "PAUL",   "KEVIN", "BRIAN", "GARY",   "JEFF",   "SCOTT",  "ERIC",  "DAN",    "TIM",   "RICK",
    "KAREN",  "LISA",  "SUSAN", "MARY",   "LINDA",  "DONNA",  "CAROL", "SANDRA", "NANCY", "DEBBIE",
    "JASON",  "TODD",  "GREG",  "LARRY",  "DOUG",   "RANDY",  "WAYNE", "TERRY",  "CRAIG", "KEITH",
    "ANGELA", "TRACY", "WENDY", "DENISE", "BRENDA", "JOE",    "FRANK", "RAY"};
// The longest entries have 8 characters, so a full name is at most 6 + 1 + 8 = 15. That keeps it
// within the 25 promised in names.h and within the 16 that ChatHistory cuts names to. A much
// longer entry would be cut there.
constexpr std::array<std::string_view, 48> kLast = {
    "SMITH",    "JOHNSON", "WILLIAMS", "BROWN",    "JONES",    "MILLER",  "DAVIS",    "WILSON",
    "ANDERSON", "TAYLOR",  "THOMAS",   "MOORE",    "MARTIN",   "JACKSON", "THOMPSON", "WHITE",
    "HARRIS",   "CLARK",   "LEWIS",    "ROBINSON", "WALKER",   "YOUNG",   "ALLEN",    "KING",
    "WRIGHT",   "SCOTT",   "HILL",     "GREEN",    "ADAMS",    "BAKER",   "NELSON",   "CARTER",
    "MITCHELL", "ROBERTS", "TURNER",   "PHILLIPS", "CAMPBELL", "PARKER",  "EVANS",    "EDWARDS",
    "COLLINS",  "STEWART", "MORRIS",   "MURPHY",   "COOK",     "ROGERS",  "MORGAN",   "COOPER"};
// The longest entries, such as RICHMOND, VA, have 12 characters, well under the limit of 25 in
// names.h.
constexpr std::array<std::string_view, 24> kCity = {
    "DALLAS, TX", "PLANO, TX", "AUSTIN, TX",  "TULSA, OK",    "WICHITA, KS", "OMAHA, NE",
    "DENVER, CO", "BOISE, ID", "FRESNO, CA",  "TUCSON, AZ",   "DAYTON, OH",  "TOLEDO, OH",
    "AKRON, OH",  "FLINT, MI", "PEORIA, IL",  "MADISON, WI",  "DULUTH, MN",  "FARGO, ND",
    "MOBILE, AL", "MACON, GA", "RALEIGH, NC", "RICHMOND, VA", "ALBANY, NY",  "SCRANTON, PA"};
// Not matched to kCity: a caller from FARGO, ND can have a 214 number. Each code needs three
// digits to keep the phone format.
constexpr std::array<std::string_view, 12> kAreaCode = {"214", "817", "512", "918", "316", "402",
                                                        "303", "208", "209", "520", "937", "419"};
// Every entry fits the DOS form of up to eight characters, a dot and three more.
constexpr std::array<std::string_view, 20> kFile = {
    "PKZ204G.EXE", "TWGAME.ZIP", "QMODEM45.ZIP", "DOOM19S.ZIP", "ARJ241A.EXE",  "TELIX322.ZIP", "LHA213.EXE",
    "NORTON.ZIP",  "FONTS.ZIP",  "WOLF3D.ZIP",   "SCAN112.ZIP", "GIFVIEW.ZIP",  "DSZ0920.ZIP",  "4DOS50.ZIP",
    "QEDIT30.ZIP", "MODEMS.TXT", "BBSLIST.ZIP",  "KEEN1.ZIP",   "STARTREK.GIF", "NEWFILES.TXT"};
constexpr std::array<std::string_view, 10> kDoor = {"Trade Wars 2002",     "Legend of the Red Dragon",
                                                    "Barren Realms Elite", "Usurper",
                                                    "Solar Realms",        "Operation Overkill II",
                                                    "Tele-Arena",          "Global War",
                                                    "Pimp Wars",           "Food Fight"};
constexpr std::array<std::string_view, 10> kConference = {
    "Main Board",  "Local Chit-Chat", "Computer Help", "Buy and Sell", "Games",
    "Programming", "Amateur Radio",   "Sports",        "Politics",     "Fidonet Echoes"};
// Plain text only: "is the sysop around?" pages nobody. The longest line has 41 characters.
constexpr std::array<std::string_view, 16> kChat = {"hi there, anybody on?",
                                                    "what's new on the board tonight?",
                                                    "just got my new 14.4 modem, it flies",
                                                    "anyone playing trade wars tonight?",
                                                    "the download ratio is killing me",
                                                    "lol",
                                                    "brb, my mom needs the phone",
                                                    "did you see the new files section?",
                                                    "how do I get a higher time limit?",
                                                    "my sector got nuked again",
                                                    "gotta go, see you tomorrow",
                                                    "is the sysop around?",
                                                    "thanks for the help with the zmodem thing",
                                                    "who runs the other board in town?",
                                                    "ok cool",
                                                    "anybody know a good terminal program?"};
constexpr std::array<std::string_view, 6> kBbsName = {"The Night Owl", "Midnight Express", "Dragon's Lair",
                                                      "The Outpost",   "Byte Bunker",      "Silicon Prairie"};

// Table is a span, so this one helper serves arrays of every size. The result is a string of its
// own, which the callers can join to other text.
std::string Pick(Rng& rng, Table table) {
  return std::string(rng.Pick(table));
}

}  // namespace

std::string MakeCity(Rng& rng) {
  return Pick(rng, kCity);
}

// Adding 10000 and dropping the first digit pads the line number to four digits: 134 becomes
// 10134, then "0134", which gives "214-555-0134". This works only while the number stays below
// 10000; the range drawn from ends at 9999.
std::string MakePhone(Rng& rng) {
  std::string phone = Pick(rng, kAreaCode) + "-555-";
  const int line = rng.Between(100, 9999);
  const std::string digits = std::to_string(10000 + line).substr(1);
  return phone + digits;
}

// All parts come from the caller's random stream, so adding a draw here, or swapping city and
// phone, changes what a given seed produces from then on. Nothing checks for repeats: two calls
// may return the same name with another city.
Person MakePerson(Rng& rng) {
  Person p;
  p.name = Pick(rng, kFirst) + " " + Pick(rng, kLast);
  p.city = MakeCity(rng);
  p.phone = MakePhone(rng);
  return p;
}

std::string PickFileName(Rng& rng) {
  return Pick(rng, kFile);
}
std::string PickDoor(Rng& rng) {
  return Pick(rng, kDoor);
}
std::string PickConference(Rng& rng) {
  return Pick(rng, kConference);
}
// Earlier picks are not remembered, so one chat history can hold the same line twice.
std::string PickChatLine(Rng& rng) {
  return Pick(rng, kChat);
}
// With six names to choose from, boards made from different seeds will often share one.
std::string PickBbsName(Rng& rng) {
  return Pick(rng, kBbsName);
}

}  // namespace bbssim
