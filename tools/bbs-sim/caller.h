// One node's BBS as a state machine over its own NODEINFO.DAT record: waiting for calls, a
// caller signing on, on line with changing activities, paging the sysop, chatting, leaving,
// and the node's answer to the sysop's flags. It never touches a file: the node loop hands
// it the record as read under the lock and writes back what it changed, in the same lock.
//
// The flags, as this BBS treats them (every other flag bit is the console's and never changes):
// - 10 Logoff Caller: the caller on line (or signing on) is logged off at once; the flag is
//   then cleared, as it is at once when nobody is on line, so the next caller is not thrown
//   off for an old request.
// - 9 Next Down: the node goes down after the caller on line (at once when none is): status
//   DOWN, flags 9 and 10 cleared, and the BBS phase ends. While the down-request file stands
//   the console sets them again, which the loader phase does not look at.
// - 11 Paging Sysop: set when the caller pages; left for the console, which clears it once the
//   node is back to UP, and cleared by the node when the next caller logs on.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "record.h"
#include "rng.h"

namespace bbssim {

struct World {
  int node = 1;
  int maxNode = 1;
  double speed = 1.0;  // simulated seconds per real second
  std::vector<Level> levels;
  std::vector<std::string> vipCallers, badCallers, sysopNames;
};

struct SimNow {
  double sim = 0;        // simulated seconds since the node started
  std::time_t wall = 0;  // the real clock, for the stamps in the record
};

struct ChatOut {
  int file = 0;  // node of CHAT.nnn, 0 = CHAT.GRP
  std::string name, text;
};

// What a step asks the node loop to do once the record's lock is released.
struct Effects {
  std::vector<std::string> log;      // lines for the node's ACTIVITY.nnn
  std::vector<ChatOut> chat;         // records for the chat files
  std::array<int, 4> counts{};       // to add to the system totals: calls, messages, uploads, downloads
  std::vector<std::string> say;      // progress lines for the terminal
  std::string lastCaller, lastCity;  // for the system record, when a caller logged on
  bool down = false;                 // the BBS phase is over, the record says DOWN
};

class NodeSim {
 public:
  NodeSim(World world, std::uint64_t seed);

  // The BBS starts on the node: status UP, waiting for calls. Flags 9 and 10 are left as
  // they are: one still set means the sysop wants the node down again.
  void Start(Rec rec, const SimNow& now, Effects& out);
  // One look at the record. sysopLines: chat records from the sysop (node 0) seen in this
  // node's chat file since the caller paged. Returns true when the record changed.
  bool Step(Rec rec, const SimNow& now, int sysopLines, Effects& out);
  // The node is stopped: the caller is dropped and the record says DOWN.
  void Stop(Rec rec, const SimNow& now, Effects& out);

  bool Paging() const { return phase_ == Phase::kOnline && caller_.paging; }
  bool InSysopChat() const { return phase_ == Phase::kOnline && caller_.sysopChat; }

 private:
  enum class Phase { kWaiting, kSignOn, kOnline, kEvent, kStay, kCrash, kDown };
  struct Caller {
    std::string name, city, phone, level;
    int speed = 0;  // 0 = local
    double logonSim = 0, dueSim = 0, leaveSim = 0;
    bool hung = false, wantsPage = false, paging = false, sysopChat = false, sysop = false;
    double pageAtSim = 0, pageEndSim = 0;
    int sysopLinesSeen = 0;
    int chatFile = -1;  // chat file of the current chat activity, -1 none
    int activities = 0;
    // Draws for what the caller does: how many of them happen depends on timing, so they come
    // from the caller's own stream and never shift the callers that follow.
    Rng rng{0};
  };

  void Wait(Rec rec, const SimNow& now, Effects& out, bool justUp = false);
  void GoDown(Rec rec, Effects& out);
  void SignOn(Rec rec, const SimNow& now, Effects& out);
  void LogOn(Rec rec, const SimNow& now, Effects& out);
  void NextActivity(Rec rec, const SimNow& now, Effects& out);
  void StartPage(Rec rec, const SimNow& now, Effects& out);
  void LeaveCaller(Rec rec, const SimNow& now, Effects& out, const std::string& why);
  void ChatLine(Effects& out);
  void Idle(Rec rec, int status, std::string_view desc);
  const Level& PickLevel(int lo, int hi);
  std::string Say(const SimNow& now, const std::string& text) const;
  std::time_t WallAt(const SimNow& now, double sim) const;

  World world_;
  Rng rng_;
  Phase phase_ = Phase::kDown;
  double nextSim_ = 0;      // when the phase moves on
  double nextChatSim_ = 0;  // next chat line during a chat
  Caller caller_;
  bool downAfterCaller_ = false;
};

}  // namespace bbssim
