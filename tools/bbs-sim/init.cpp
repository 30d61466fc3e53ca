// bbs-sim init: a BBS directory as the BBS leaves it after a quiet night, and the console's
// and the loader's configuration pointing at it.
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "bbs_files.h"
#include "commands.h"
#include "common/files.h"
#include "names.h"

namespace bbssim {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultNodes = 4;

// The console finds a key anywhere in a line, so a directory whose name holds one of these
// would feed that setting too.
constexpr std::array<std::string_view, 28> kCfgKeys = {
    "MVLOGDIR",    "MVDIR",     "MAXNODE",   "REFRESH",   "PROG",          "SYSNAME",     "SECURITY",
    "CALLERALARM", "SECALARM",  "PAGEALARM", "HUNGALARM", "HUNGTOLERANCE", "USER",        "BADCALLER",
    "SAVER",       "BYECHAT",   "HELLOCHAT", "EVENT",     "UPPRINTER",     "UPPAGE",      "UPBELL",
    "UPKEYBOARD",  "DNPRINTER", "DNPAGE",    "DNBELL",    "DNKEYBOARD",    "NODEBATPREF", "WAITTIME"};

// Replaces any existing file. Returns false after naming the path on stderr, so callers only need
// to combine the results.
bool WriteFile(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, still
  // shows in the stream state tested next.
  out.close();
  if (!out) std::fprintf(stderr, "bbs-sim: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}
bool WriteFile(const fs::path& path, std::string_view text) {
  return WriteFile(path, text.data(), text.size());
}
bool WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return WriteFile(path, bytes.data(), bytes.size());
}

// Only warns; init goes on with the directory as given. The path is upper-cased to match the keys,
// so /home/user/bbs is reported for USER.
void WarnAboutKeys(std::string_view bbsDir) {
  std::string upper(bbsDir);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::string_view key : kCfgKeys) {
    if (key == "MVDIR" || key == "MVLOGDIR") continue;
    if (upper.find(key) != std::string::npos)
      std::fprintf(
          stderr,
          "bbs-sim: warning: the directory name holds \"%.*s\", which MVMON will also read as that setting\n",
          static_cast<int>(key.size()), key.data());
  }
}

// Builds one chat file's records end to end. File 0 is the group chat, where each line draws its
// own sending node from 1 to nodes; in another file every line comes from that file's node. Each
// record gets a newly drawn person, the name cut to 16 characters.
std::vector<std::uint8_t> ChatHistory(int file, int nodes, Rng& rng) {
  std::vector<std::uint8_t> out;
  for (int i = rng.Between(3, 8); i > 0; --i) {
    const int from = file != 0 ? file : rng.Between(1, nodes);
    const ChatRecord r = MakeChatRecord(from, MakePerson(rng).name.substr(0, 16), PickChatLine(rng));
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

}  // namespace

// Returns the exit code: 0 when all the required files were written, 1 otherwise.
int InitCommand(const Options& o) {
  const int nodes = o.nodes > 0 ? o.nodes : kDefaultNodes;
  std::error_code ec;
  fs::create_directories(o.dir, ec);
  // This call resets ec, so a failed create_directories is caught by the is_directory test below.
  const fs::path dir = fs::weakly_canonical(fs::absolute(o.dir), ec);
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(stderr, "bbs-sim: cannot make the directory %s\n", o.dir.c_str());
    return 1;
  }
  // Any one of these files stops init before it writes a file, unless force is set.
  for (const char* name : {"NODEINFO.DAT", "MVMON.CFG", "MAKEMORV.DAT"}) {
    if (!o.force && fs::exists(dir / name)) {
      std::fprintf(stderr, "bbs-sim: %s already holds %s; use --force to write a new BBS over it\n",
                   dir.c_str(), name);
      return 1;
    }
  }
  const std::string bbsDir = common::AsDirectory(dir.string());
  WarnAboutKeys(bbsDir);
  if (bbsDir.size() > 59)
    std::fprintf(
        stderr,
        "bbs-sim: note: the directory is longer than MAKEMORV.DAT holds; MVMON.CFG gives it in full\n");

  const Board board = MakeBoard(o.seed);
  // Seeded apart from the board: seed 1 gives 7936 here. The calls below share this stream, so
  // adding or reordering a draw changes the data generated after it for the same seed.
  Rng rng(o.seed * 7919 + 17);
  const std::time_t now = std::time(nullptr);
  bool ok = WriteFile(dir / "MAKEMORV.DAT", MakeMakemorv(board, bbsDir));
  // The &= does not short-circuit: later files are still written after a failure, and each failure
  // gets its own message.
  ok &= WriteFile(dir / "SECLEVEL.DAT", MakeSeclevel(board.levels));
  std::vector<std::uint8_t> info;
  // The system record comes first, so node n is record n counting from 0; 4 nodes make 5 records.
  const Record sys = MakeSystemRecord(board, rng, now);
  info.insert(info.end(), sys.begin(), sys.end());
  for (int n = 1; n <= nodes; ++n) {
    const Record r = MakeNodeRecord(n, rng, now);
    info.insert(info.end(), r.begin(), r.end());
  }
  ok &= WriteFile(dir / "NODEINFO.DAT", info);
  for (int n = 1; n <= nodes; ++n) {
    ok &= WriteFile(dir / ActivityName(n), MakeActivityHistory(n, board, rng, now));
    ok &= WriteFile(dir / ChatName(n), ChatHistory(n, nodes, rng));
    const fs::path batch = dir / (std::string(kNodeBatchPrefix) + std::to_string(n) + ".BAT");
    // Only the write counts towards ok; an error in setting the execute bits is ignored.
    ok &= WriteFile(batch, MakeNodeBatch(n));
    // The console runs it as a program of this machine.
    fs::permissions(batch, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
  }
  ok &= WriteFile(dir / ChatName(0), ChatHistory(0, nodes, rng));
  ok &= WriteFile(dir / "MVMON.CFG", MakeMvmonCfg(board, bbsDir, nodes));
  ok &= WriteFile(dir / "MVFRONT.CFG", MakeMvfrontCfg(bbsDir));
  // The loader reads its screen library from the current directory, which is this one.
  const fs::path slb = fs::path(ProgramDir()) / "MVFRONT.SLB";
  // Optional: a missing library or a failed copy does not change the exit code.
  if (fs::exists(slb)) fs::copy_file(slb, dir / "MVFRONT.SLB", fs::copy_options::overwrite_existing, ec);
  // Files already written stay in place after a failure.
  if (!ok) return 1;
  std::printf("bbs-sim: %s is a BBS with %d node%s; start MVMON there\n", dir.c_str(), nodes,
              nodes == 1 ? "" : "s");
  return 0;
}

}  // namespace bbssim
