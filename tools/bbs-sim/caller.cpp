// The evening on one node. Times are simulated seconds; the record's stamps are real clock
// times, so that the console's due-off and hung checks see what a real node would show.
// Hung callers overstay their due-off time by real minutes, whatever the time factor, because
// the console's hung tolerance is counted in real seconds.
#include "caller.h"

#include <algorithm>
#include <cmath>

#include "names.h"

namespace bbssim {
namespace {

// Plays one node as a state machine that edits the node's record in place. Start leaves the node
// waiting, and repeated calls of Step then take it through sign-on, the caller's time on line and
// back to waiting, with short events, busy lines and modem crashes between callers. Step reads the
// down and log-off requests from flags in the record and otherwise acts when simulated time
// reaches a deadline such as nextSim_. Log lines, messages, chat lines and counts go out through
// Effects for the calling code to deal with. Once GoDown has run, Step does nothing until the next
// Start.
constexpr std::array<int, 14> kSpeeds = {300,   1200,  2400,  4800,  9600,  14400, 16800,
                                         19200, 21600, 24000, 26400, 28800, 31200, 33600};
constexpr std::array<std::string_view, 3> kTerminals = {"AN", "AV", "AS"};

// Stable user numbers: the same caller has the same record in the user file every call.
int UserNumber(const std::string& name) {
  // An FNV-1a hash, written out so that the number does not depend on the library's std::hash. The
  // unsigned multiplication is meant to wrap.
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  // Gives 2 to 3999. LogOn gives 1 to the sysop, so no other caller may get it; two names can
  // share a number.
  return 2 + static_cast<int>(h % 3998);
}

std::string Pad4(int v) {
  // The clamp keeps the text within four characters; a longer one would make 4 - s.size() wrap to
  // a huge count. 17 gives "0017" and 12000 gives "9999".
  std::string s = std::to_string(std::clamp(v, 0, 9999));
  return std::string(4 - s.size(), '0') + s;
}

}  // namespace

NodeSim::NodeSim(World world, std::uint64_t seed) : world_(std::move(world)), rng_(seed) {
  // PickLevel indexes into the levels when nothing fits, so the list must not be empty.
  if (world_.levels.empty()) world_.levels = DefaultLevels();
  // WallAt divides by the speed, so it has to be above zero.
  if (world_.speed <= 0) world_.speed = 1;
}

std::time_t NodeSim::WallAt(const SimNow& now, double sim) const {
  // At speed 10 a moment 600 simulated seconds ahead is 60 real seconds from now.
  return now.wall + static_cast<std::time_t>(std::lround((sim - now.sim) / world_.speed));
}

std::string NodeSim::Say(const SimNow& now, const std::string& text) const {
  return StampTime(LocalStamp(now.wall)) + " node " + std::to_string(world_.node) + ": " + text;
}

// Both bounds are inclusive. When no level fits, any level is taken, so the result is always an
// element of world_.levels and outlives the local list of pointers.
const Level& NodeSim::PickLevel(int lo, int hi) {
  std::vector<const Level*> fit;
  for (const Level& l : world_.levels)
    if (l.security >= lo && l.security <= hi) fit.push_back(&l);
  if (fit.empty())
    return world_
        .levels[static_cast<std::size_t>(rng_.Between(0, static_cast<int>(world_.levels.size()) - 1))];
  return *fit[static_cast<std::size_t>(rng_.Between(0, static_cast<int>(fit.size()) - 1))];
}

// Empties the texts through their length bytes only, so the last caller's characters stay behind
// them. Stamps, user number, call total and flags are left alone, and the phase is for the calling
// method to set.
void NodeSim::Idle(Rec rec, int status, std::string_view desc) {
  rec[off::kStatusCode] = static_cast<std::uint8_t>(status);
  rec[off::kSecLevel.offset] = 0;
  rec[off::kCallerName.offset] = 0;
  rec[off::kCallerExtra.offset] = 0;
  rec[off::kChatCode] = kChatAvailable;
  rec[off::kActivityCode] = kActNone;
  rec[off::kExtraCode] = kExtraNone;
  mvfile::PutInt16(rec, off::kSpeed, 0);
  mvfile::PutInt16(rec, off::kChatWith, 0);
  mvfile::PutShortString(rec, off::kActivityDesc, desc);
}

void NodeSim::Start(Rec rec, const SimNow& now, Effects& out) {
  mvfile::PutStamp(rec, off::kStamp1, LocalStamp(now.wall));
  // Forgets a down request remembered from the run before, which would otherwise take the node
  // down after its first caller.
  downAfterCaller_ = false;
  out.log.push_back("Node " + std::to_string(world_.node) + " up, waiting for calls");
  out.say.push_back(Say(now, "up, waiting for calls"));
  Wait(rec, now, out, true);
}

void NodeSim::Wait(Rec rec, const SimNow& now, Effects&, bool justUp) {
  phase_ = Phase::kWaiting;
  Idle(rec, kStatusUp, "Waiting for callers");
  // A board that has just come up has callers waiting to get through.
  nextSim_ = now.sim + (justUp ? rng_.Uniform(1, 8) : rng_.Uniform(8, 60));
}

void NodeSim::GoDown(Rec rec, Effects& out) {
  phase_ = Phase::kDown;
  Idle(rec, kStatusDown, "Node down");
  // The request is served: the down-request file, not the flags, holds the node from here on.
  mvfile::PutNodeFlag(rec, mvfile::kFlagNextDown, false);
  mvfile::PutNodeFlag(rec, mvfile::kFlagLogoffCaller, false);
  // The remembered copy of the request goes together with the flag, since LeaveCaller obeys either
  // one.
  downAfterCaller_ = false;
  out.log.push_back("Node " + std::to_string(world_.node) + " down");
  out.down = true;
}

void NodeSim::Stop(Rec rec, const SimNow& now, Effects& out) {
  // The phase is read before GoDown overwrites it, and the dropped caller is logged ahead of the
  // line that says the node is down.
  if (phase_ == Phase::kOnline || phase_ == Phase::kSignOn)
    out.log.push_back(caller_.name.empty() ? "Caller dropped, node stopping"
                                           : caller_.name + " dropped, node stopping");
  out.say.push_back(Say(now, "stopped"));
  if (phase_ == Phase::kDown) return;  // already down, in the loader
  GoDown(rec, out);
}

void NodeSim::SignOn(Rec rec, const SimNow& now, Effects& out) {
  phase_ = Phase::kSignOn;
  caller_ = Caller{};
  // What the caller does on line draws from a generator of its own, so the number of activities
  // and chat lines does not shift the node's sequence.
  caller_.rng = Rng(rng_.Next());
  // Out of 100 rolls, 1 to 6 make the sysop, 7 to 10 a local log-on at the last node, 11 to 18 a
  // VIP, 19 to 23 a bad caller and the rest an ordinary one. A branch whose other condition fails
  // passes its rolls on: on node 1 a roll of 8 makes a VIP if there are any.
  const int kind = rng_.Between(1, 100);
  Person p = MakePerson(rng_);
  caller_.speed = rng_.Pick(std::span<const int>(kSpeeds));
  if (kind <= 6 && !world_.sysopNames.empty()) {
    caller_.sysop = true;
    p.name = world_.sysopNames.front();
    // Speed 0 stands for a local log-on here and in the texts below.
    caller_.speed = 0;
    caller_.level = PickLevel(kSysopSecurity, 255).name;
  } else if (kind <= 10 && world_.node > 1 && world_.node == world_.maxNode) {
    caller_.speed = 0;  // the last node sits at the front desk: local log-ons
    caller_.level = PickLevel(kTwitSecurity + 1, kVipSecurity - 1).name;
  } else if (kind <= 18 && !world_.vipCallers.empty()) {
    p.name = rng_.Pick(std::span<const std::string>(world_.vipCallers));
    caller_.level = PickLevel(kVipSecurity, kSysopSecurity - 1).name;
  } else if (kind <= 23 && !world_.badCallers.empty()) {
    p.name = rng_.Pick(std::span<const std::string>(world_.badCallers));
    caller_.level = PickLevel(0, kTwitSecurity).name;
  } else {
    caller_.level = PickLevel(kTwitSecurity + 1, kVipSecurity - 1).name;
  }
  caller_.name = p.name.substr(0, 25);
  caller_.city = p.city;
  caller_.phone = p.phone;
  caller_.hung = rng_.Percent(8);
  caller_.wantsPage = !caller_.sysop && rng_.Percent(18);
  Idle(rec, kStatusSign, caller_.speed ? "Connect " + std::to_string(caller_.speed) : "Local log-on");
  // Has to follow Idle, which sets the speed to 0. Idle also empties the name, so the record shows
  // who is calling only after LogOn.
  mvfile::PutInt16(rec, off::kSpeed, static_cast<int>(caller_.speed));
  nextSim_ = now.sim + rng_.Uniform(3, 8);
  out.say.push_back(
      Say(now, caller_.speed ? "ring, connect " + std::to_string(caller_.speed) : "local log-on"));
}

void NodeSim::LogOn(Rec rec, const SimNow& now, Effects& out) {
  phase_ = Phase::kOnline;
  Caller& c = caller_;
  c.logonSim = now.sim;
  // Holds only if the caller's level is not in the list.
  int minutes = 60;
  for (const Level& l : world_.levels)
    if (l.name == c.level) minutes = std::max(1, l.minutesPerDay);
  // A level with 45 minutes and a roll of 20 gives 1200 seconds, less up to 60. A level with one
  // minute could come out near zero, so the next line allows at least 60 seconds.
  const double allowed = std::min(minutes, rng_.Between(3, 25)) * 60.0 - rng_.Uniform(0, 60);
  c.dueSim = now.sim + std::max(60.0, allowed);
  if (c.hung) {
    c.dueSim = now.sim + rng_.Uniform(60, 180);  // little time left today
    // Multiplying by the speed turns real seconds into simulated ones: at speed 10 an overstay of
    // 150 real seconds is 1500 simulated.
    c.leaveSim = c.dueSim + rng_.Uniform(100, 240) * world_.speed;
  } else {
    // At most 95 percent of the time allowed, so a caller who is not hung plans to leave before
    // the due-off time: with 1200 seconds, after 480 to 1140.
    c.leaveSim = now.sim + (c.dueSim - now.sim) * rng_.Uniform(0.4, 0.95);
  }
  c.pageAtSim = c.wantsPage ? now.sim + (c.leaveSim - now.sim) * rng_.Uniform(0.1, 0.5) : 0;
  rec[off::kStatusCode] = kStatusLogged;
  mvfile::PutShortString(rec, off::kSecLevel, c.level);
  mvfile::PutShortString(rec, off::kCallerName, c.name);
  mvfile::PutShortString(rec, off::kCallerExtra, c.sysop ? std::string("SYSOP AT THE CONSOLE") : c.city);
  mvfile::PutShortString(rec, off::kActivityDesc, "Reading the welcome bulletins");
  rec[off::kChatCode] = rng_.Percent(20) ? kChatUnavailable : kChatAvailable;
  rec[off::kActivityCode] = kActNone;
  rec[off::kExtraCode] = kExtraNone;
  PutText(rec, node::kTerminal, 2, rng_.Pick(std::span<const std::string_view>(kTerminals)));
  mvfile::PutStamp(rec, off::kStamp1, LocalStamp(now.wall));
  mvfile::PutStamp(rec, off::kStamp2,
                   LocalStamp(now.wall - rng_.Between(1, 40) * 86400 - rng_.Between(0, 86399)));
  // The due time is kept in simulated seconds but stamped as clock time: 1200 seconds ahead at
  // speed 10 is stamped two minutes from now.
  mvfile::PutStamp(rec, off::kDueOffStamp, LocalStamp(WallAt(now, c.dueSim)));
  mvfile::PutInt16(rec, off::kDetailNumber, static_cast<int>(c.sysop ? 1 : UserNumber(c.name)));
  // Adds to the total already in the record, which therefore has to survive from caller to caller.
  mvfile::PutInt32(rec, off::kTotalCalls, mvfile::GetInt32(rec, off::kTotalCalls) + 1);
  PutText(rec, node::kMinutesUsed, 4, Pad4(rng_.Between(0, 20)));
  mvfile::PutShortString(rec, kPhoneField, c.phone);
  mvfile::PutNodeFlag(rec, mvfile::kFlagPagingSysop, false);  // a new caller has not paged anyone
  // Slot 0 counts log-ons; NextActivity uses 1 for messages posted, 2 for uploads and 3 for
  // downloads.
  out.counts[0] += 1;
  out.lastCaller = c.name;
  out.lastCity = c.city;
  const std::string speed = c.speed ? std::to_string(c.speed) : std::string("LOCAL");
  out.log.push_back(c.name + " of " + c.city + " on at " + speed + " (" + c.level + ")");
  out.say.push_back(Say(now, c.name + " logged on at " + speed + ", level " + c.level));
  nextSim_ = now.sim + rng_.Uniform(3, 12);
}

void NodeSim::StartPage(Rec rec, const SimNow& now, Effects& out) {
  Caller& c = caller_;
  // Cleared here, so a caller pages at most once per call.
  c.wantsPage = false;
  c.paging = true;
  // How long the caller waits for an answer. If the sysop does answer, Step uses the same field
  // for the end of the chat.
  c.pageEndSim = now.sim + c.rng.Uniform(30, 90);
  c.chatFile = -1;
  rec[off::kChatCode] = kChatPaged;
  rec[off::kActivityCode] = kActNone;
  rec[off::kExtraCode] = kExtraNone;
  mvfile::PutInt16(rec, off::kChatWith, 0);
  mvfile::PutShortString(rec, off::kActivityDesc, "Paging the sysop");
  mvfile::PutNodeFlag(rec, mvfile::kFlagPagingSysop, true);
  out.log.push_back("  Paged the sysop");
  out.say.push_back(Say(now, c.name + " pages the sysop"));
}

void NodeSim::ChatLine(Effects& out) {
  // chatFile is -1 outside a chat, 0 in the group chat and otherwise the number of the node whose
  // chat file gets the line.
  if (caller_.chatFile < 0) return;
  out.chat.push_back({caller_.chatFile, caller_.name, PickChatLine(caller_.rng)});
}

void NodeSim::NextActivity(Rec rec, const SimNow& now, Effects& out) {
  Caller& c = caller_;
  ++c.activities;
  c.chatFile = -1;
  // Leaving a chat or a page needs a new availability; in other cases the one set earlier in the
  // call stands.
  if (rec[off::kChatCode] == kChatInChat || rec[off::kChatCode] == kChatPaged)
    rec[off::kChatCode] = c.rng.Percent(20) ? kChatUnavailable : kChatAvailable;
  mvfile::PutInt16(rec, off::kChatWith, 0);
  rec[off::kExtraCode] = kExtraNone;
  // Rolls up to 12 mean the main menu, to 37 a transfer, to 62 messages, to 82 a door, to 90 a
  // chat with another node and the rest the group chat. On a board with one node, 83 to 90 go to
  // the group chat too.
  int act = c.rng.Between(1, 100);
  if (c.sysop && act <= 30) act = 0;  // the sysop shells out now and then
  auto set = [&](int code, const std::string& desc) {
    rec[off::kActivityCode] = static_cast<std::uint8_t>(code);
    mvfile::PutShortString(rec, off::kActivityDesc, desc);
  };
  if (act == 0) {
    set(kActDos, "Shelled to DOS");
    out.log.push_back("  Shelled to DOS");
  } else if (act <= 12) {
    set(kActNone, "At the main menu");
  } else if (act <= 37) {
    const bool up = c.rng.Percent(20);
    const std::string file = PickFileName(c.rng);
    set(kActXfer, (up ? "Uploading " : "Downloading ") + file);
    rec[off::kExtraCode] = static_cast<std::uint8_t>(c.rng.Percent(60) ? kExtraSmall : kExtraBig);
    out.counts[up ? 2 : 3] += 1;
    out.log.push_back((up ? "  Uploaded " : "  Downloaded ") + file);
  } else if (act <= 62) {
    const bool post = c.rng.Percent(35);
    const std::string conf = PickConference(c.rng);
    set(kActMsg, (post ? "Writing a message in " : "Reading messages in ") + conf);
    if (post) {
      rec[off::kExtraCode] = kExtraOrig;
      out.counts[1] += 1;
      out.log.push_back("  Posted a message in " + conf);
    }
  } else if (act <= 82) {
    const std::string door = PickDoor(c.rng);
    set(kActDoor, "Playing " + door);
    out.log.push_back("  Opened door " + door);
  } else if (act <= 90 && world_.maxNode > 1) {
    // Draws from one node fewer and steps over its own: on node 2 of 4, the draws 1, 2, 3 become
    // 1, 3, 4.
    int other = c.rng.Between(1, world_.maxNode - 1);
    if (other >= world_.node) ++other;
    set(kActPChat, "Chatting with node " + std::to_string(other));
    mvfile::PutInt16(rec, off::kChatWith, static_cast<int>(other));
    rec[off::kChatCode] = kChatInChat;
    c.chatFile = world_.node;
    out.log.push_back("  Chatted with node " + std::to_string(other));
  } else {
    set(kActGChat, "In the group chat");
    rec[off::kChatCode] = kChatInChat;
    c.chatFile = 0;
    out.log.push_back("  Joined the group chat");
  }
  if (c.chatFile >= 0) {
    // Joining a chat sends a line at once, so the chat file has something in it even if the next
    // activity comes before nextChatSim_.
    ChatLine(out);
    nextChatSim_ = now.sim + c.rng.Uniform(3, 10);
  }
  nextSim_ = now.sim + c.rng.Uniform(3, 15);
}

void NodeSim::LeaveCaller(Rec rec, const SimNow& now, Effects& out, const std::string& why) {
  // Simulated minutes, rounded to the nearest. This and the lines that use the name have to come
  // before caller_ is reset.
  const int minutes = static_cast<int>(std::lround((now.sim - caller_.logonSim) / 60.0));
  out.log.push_back(caller_.name + " " + why + " after " + std::to_string(minutes) + " minutes");
  out.say.push_back(Say(now, caller_.name + " " + why));
  mvfile::PutShortString(rec, kLastCallerField, caller_.name);
  caller_ = Caller{};
  // Either the request Step remembered or a flag still in the record is enough, so a request
  // survives its flag being cleared during the call.
  if (downAfterCaller_ || mvfile::GetNodeFlag(rec, mvfile::kFlagNextDown)) {
    GoDown(rec, out);
    out.say.push_back(Say(now, "down after the caller"));
  } else {
    Wait(rec, now, out);
  }
}

// The result tells whether the record's bytes changed. sysopLines is compared with the number seen
// before, so it has to be a running count, not the number of new lines.
bool NodeSim::Step(Rec rec, const SimNow& now, int sysopLines, Effects& out) {
  const Record before = [&] {
    Record r;
    std::copy(rec.begin(), rec.end(), r.begin());
    return r;
  }();
  const bool nextDown = mvfile::GetNodeFlag(rec, mvfile::kFlagNextDown);
  const bool logoff = mvfile::GetNodeFlag(rec, mvfile::kFlagLogoffCaller);
  // Remembered at once but, with a caller on the node, acted on only when that caller leaves.
  if (nextDown) downAfterCaller_ = true;
  switch (phase_) {
    case Phase::kDown:
      return false;
    case Phase::kWaiting:
    case Phase::kEvent:
    case Phase::kStay:
    case Phase::kCrash:
      // With nobody on line a down request is served without waiting for nextSim_, even in the
      // middle of an event.
      if (nextDown) {
        GoDown(rec, out);
        out.say.push_back(Say(now, "down on request"));
        break;
      }
      if (logoff) mvfile::PutNodeFlag(rec, mvfile::kFlagLogoffCaller, false);  // nobody on line to log off
      if (now.sim < nextSim_) break;
      // An event, a busy line or a crash ends by going back to waiting, so there is a new pause
      // before the next roll.
      if (phase_ != Phase::kWaiting) {
        Wait(rec, now, out);
        break;
      }
      // 4 in 100 start an event, 4 a busy line, 2 a crash and the other 90 bring a caller.
      if (const int roll = rng_.Between(1, 100); roll <= 4) {
        phase_ = Phase::kEvent;
        Idle(rec, kStatusEvent, "Running the nightly packer event");
        out.log.push_back("Event: message base packer");
        nextSim_ = now.sim + rng_.Uniform(15, 45);
      } else if (roll <= 8) {
        phase_ = Phase::kStay;
        Idle(rec, kStatusStay, "Line busy, modem off hook");
        nextSim_ = now.sim + rng_.Uniform(10, 30);
      } else if (roll <= 10) {
        phase_ = Phase::kCrash;
        Idle(rec, kStatusCrash, "Modem not responding, resetting");
        out.log.push_back("Modem failed to answer, reset");
        out.say.push_back(Say(now, "modem crash, resetting"));
        nextSim_ = now.sim + rng_.Uniform(8, 20);
      } else {
        SignOn(rec, now, out);
      }
      break;
    case Phase::kSignOn:
      if (logoff) {
        mvfile::PutNodeFlag(rec, mvfile::kFlagLogoffCaller, false);
        out.log.push_back("Caller disconnected by the sysop while signing on");
        // A down request alone lets the sign-on go ahead; together with a log-off it takes the
        // node down here, since LeaveCaller is not called for someone who never logged on.
        if (nextDown)
          GoDown(rec, out);
        else
          Wait(rec, now, out);
        break;
      }
      if (now.sim >= nextSim_) LogOn(rec, now, out);
      break;
    case Phase::kOnline: {
      Caller& c = caller_;
      // Tested before all else on line, so that the sysop can also end a page, a chat or a hung
      // door.
      if (logoff) {
        mvfile::PutNodeFlag(rec, mvfile::kFlagLogoffCaller, false);
        LeaveCaller(rec, now, out, "logged off by the sysop");
        break;
      }
      if (c.paging) {
        // A line typed since the page began counts as the sysop's answer and turns the page into a
        // chat.
        if (sysopLines > c.sysopLinesSeen) {
          c.sysopLinesSeen = sysopLines;
          c.sysopChat = true;
          c.paging = false;
          c.chatFile = world_.node;
          rec[off::kChatCode] = kChatInChat;
          rec[off::kActivityCode] = kActPChat;
          mvfile::PutShortString(rec, off::kActivityDesc, "Chatting with the sysop");
          out.log.push_back("  Chatted with the sysop");
          c.pageEndSim = now.sim + c.rng.Uniform(60, 120);
          nextChatSim_ = now.sim + c.rng.Uniform(2, 6);
        } else if (now.sim >= c.pageEndSim) {
          c.paging = false;
          rec[off::kChatCode] = kChatAvailable;
          mvfile::PutShortString(rec, off::kActivityDesc, "Gave up paging the sysop");
          // Without a new time, nextSim_ would still be the one from before the page, and the next
          // activity could replace this text at the following step.
          nextSim_ = now.sim + c.rng.Uniform(3, 8);
        }
        break;
      }
      if (c.sysopChat) {
        if (sysopLines > c.sysopLinesSeen) {
          c.sysopLinesSeen = sysopLines;  // the sysop is still typing: stay in the chat
          // Extends the chat to at least 45 seconds after the sysop's latest line, never shortens
          // it; the min below can only bring the reply forward.
          c.pageEndSim = std::max(c.pageEndSim, now.sim + 45);
          nextChatSim_ = std::min(nextChatSim_, now.sim + c.rng.Uniform(2, 5));
        }
        if (now.sim >= nextChatSim_) {
          ChatLine(out);
          nextChatSim_ = now.sim + c.rng.Uniform(5, 15);
        }
        if (now.sim >= c.pageEndSim) {
          c.sysopChat = false;
          NextActivity(rec, now, out);
        }
        break;
      }
      // Comes after the page and the chat with the sysop, so neither is cut off by the planned
      // leaving time. It has to come before the overdue test, whose branch always breaks off and
      // would keep a hung caller on line for good.
      if (now.sim >= c.leaveSim) {
        LeaveCaller(rec, now, out, c.hung ? "dropped carrier, logged off" : "logged off");
        break;
      }
      const bool overdue = now.sim >= c.dueSim;
      if (c.hung && overdue) {
        // Being in a door already doubles as the mark that this was done, so the record is changed
        // once and then stands still, as a hung node's would.
        if (rec[off::kActivityCode] != kActDoor) {
          rec[off::kActivityCode] = kActDoor;
          rec[off::kChatCode] = kChatUnavailable;
          rec[off::kExtraCode] = kExtraNone;
          mvfile::PutInt16(rec, off::kChatWith, 0);
          mvfile::PutShortString(rec, off::kActivityDesc, "Playing " + PickDoor(c.rng));
          c.chatFile = -1;
        }
        break;  // stuck in a door that does not watch the time
      }
      if (c.chatFile >= 0 && now.sim >= nextChatSim_) {
        ChatLine(out);
        nextChatSim_ = now.sim + c.rng.Uniform(4, 12);
      }
      if (c.wantsPage && now.sim >= c.pageAtSim) {
        StartPage(rec, now, out);
        // Lines the sysop typed before the page are taken as seen, so they do not count as an
        // answer to it.
        c.sysopLinesSeen = sysopLines;
        break;
      }
      if (now.sim >= nextSim_) NextActivity(rec, now, out);
      break;
    }
  }
  // Compares with the copy taken on entry, so a field rewritten with the same value does not count
  // as a change.
  return !std::equal(rec.begin(), rec.end(), before.begin());
}

}  // namespace bbssim
