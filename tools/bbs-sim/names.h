// Callers as a BBS of the time saw them: names in capitals, a city, chat lines and the
// files, doors and conferences they used.
#pragma once

#include <string>

#include "rng.h"

namespace bbssim {

struct Person {
  std::string name;   // "FIRST LAST", upper case, at most 25 characters
  std::string city;   // "CITY, ST", at most 25 characters
  std::string phone;  // "214-555-0134"
};

Person MakePerson(Rng& rng);
std::string MakeCity(Rng& rng);
std::string MakePhone(Rng& rng);
std::string PickFileName(Rng& rng);
std::string PickDoor(Rng& rng);
std::string PickConference(Rng& rng);
std::string PickChatLine(Rng& rng);
std::string PickBbsName(Rng& rng);

}  // namespace bbssim
