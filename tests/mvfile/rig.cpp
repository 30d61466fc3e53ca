#include "rig.h"

#include <time.h>

#include <fstream>

#include "common/dates.h"
#include "platform/virtual.h"

namespace mvfile_test {

bool HookTerminal::Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) {
  ++waits;
  if (wantInput && !keys.empty()) {
    platform::InputEvent e;
    e.key = keys.front();
    keys.erase(keys.begin());
    events.push_back(e);
    return true;
  }
  if (clock_) {
    clock_->Advance(maxSeconds);
  } else {
    timespec ts{static_cast<time_t>(maxSeconds),
                static_cast<long>((maxSeconds - static_cast<long>(maxSeconds)) * 1e9)};
    nanosleep(&ts, nullptr);
  }
  if (onWait) onWait();
  return false;
}

Rig::Rig(int maxNode, Time time) {
  std::unique_ptr<platform::Clock> ownClock;
  if (time == Time::kVirtual) {
    auto vc = std::make_unique<platform::VirtualClock>();
    clock = vc.get();
    ownClock = std::move(vc);
  } else {
    ownClock = std::make_unique<platform::SystemClock>();
  }
  auto term = std::make_unique<HookTerminal>(clock);
  terminal = term.get();
  auto spk = std::make_unique<platform::RecordingSpeaker>();
  speaker = spk.get();
  platform::DriveMap drives;
  drives.roots['C'] = dir.path();
  auto files = std::make_unique<platform::DosFiles>(drives);
  files->ChangeDir(dir.path());
  pf = std::make_unique<platform::Platform>(std::move(term), std::move(ownClock), std::move(spk),
                                            std::make_unique<platform::RecordingCommandProcessor>(),
                                            std::move(files));
  pf->homeDir = pf->programDir = dir.path() + "/";
  con = std::make_unique<console::Console>(*pf);
  con->settings.maxNode = maxNode;
  con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
  con->settings.mvDir = con->settings.bbsDir = "C:\\";
  con->settings.hungTolerance = 300;
  con->nodes.Create(maxNode);
}

void Rig::WriteNodeFile(const std::vector<RecordBytes>& records) const {
  std::string bytes;
  for (const RecordBytes& r : records) bytes.append(r.begin(), r.end());
  dir.Write("NODEINFO.DAT", bytes);
}

RecordBytes Rig::FileRecord(int recno) const {
  RecordBytes r{};
  std::ifstream in(NodeInfoHost(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(recno - 1) * mvfile::kNodeRecordLength);
  in.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(r.size()));
  return r;
}

int Rig::LogLines(const std::string& text) const {
  const std::string log = Log();
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

std::string Rig::Screen(int row, int col, int length) const {
  return platform::RowText(pf->video, row, col, length);
}

RecordBytes NodeBytes(const mvfile::NodeRecord& node) {
  RecordBytes r{};
  mvfile::EncodeNodeRecord(node, r);
  return r;
}

mvfile::NodeRecord LoggedOn(std::string name, int speed) {
  mvfile::NodeRecord n;
  n.statusCode = mvfile::kStatusLoggedOn;
  n.callerName = std::move(name);
  n.secLevel = "NORMAL";
  n.speed = speed;
  // Due off at noon tomorrow of the virtual clock's day, so nobody is hung by accident.
  n.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-23-2026")), 43200};
  return n;
}

std::vector<RecordBytes> NodeFile(const std::vector<mvfile::NodeRecord>& nodes) {
  std::vector<RecordBytes> records{RecordBytes{}};
  for (const mvfile::NodeRecord& n : nodes) records.push_back(NodeBytes(n));
  return records;
}

}  // namespace mvfile_test
