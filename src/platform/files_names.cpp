// The parts of the file services that work on names alone: the drive map file, DOS
// wildcard patterns, host path text and the tables from host errors to DOS codes.
#include "platform/files_names.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/files.h"

namespace platform {
namespace {

struct ErrnoCode {
  int err;
  int code;
};

// The first matching row wins, and an errno without a row becomes kDeviceIo in Lookup. EAGAIN,
// EACCES and EINVAL have other codes in kLockErrors, so the errno of a failed lock must not be
// looked up here.
constexpr ErrnoCode kFileErrors[] = {
    {ENOENT, doserr::kNotFound},
    {ENOTDIR, doserr::kPathMissing},
    {ELOOP, doserr::kPathMissing},
    {EACCES, doserr::kPathFileAccess},
    {EPERM, doserr::kPathFileAccess},
    {EISDIR, doserr::kPathFileAccess},
    {ENOTEMPTY, doserr::kPathFileAccess},
    {EBUSY, doserr::kPathFileAccess},
    {EXDEV, doserr::kPathFileAccess},
    {EROFS, doserr::kPermissionDenied},  // write-protected disk
    {ETXTBSY, doserr::kSharing},
    // Held open by another program: a kernel oplock or lease (Samba), a mandatory lock.
    {EAGAIN, doserr::kSharing},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, doserr::kSharing},
#endif
    {EEXIST, doserr::kAlreadyExists},
    {EMFILE, doserr::kTooManyFiles},
    {ENFILE, doserr::kTooManyFiles},
    {ENOSPC, doserr::kShortWrite},
    {EDQUOT, doserr::kShortWrite},
    {EFBIG, doserr::kShortWrite},
    {ENAMETOOLONG, doserr::kBadFileName},
    {EINVAL, doserr::kBadFileName},
    {EBADF, doserr::kBadFileName},
    {ENXIO, doserr::kDeviceUnavailable},
    {ENODEV, doserr::kDeviceUnavailable},
    {EIO, doserr::kDeviceIo},
};

constexpr ErrnoCode kLockErrors[] = {
    {EAGAIN, doserr::kPermissionDenied},  // held by another handle or program
    {EACCES, doserr::kPermissionDenied}, {EDEADLK, doserr::kPermissionDenied},
    {ENOLCK, doserr::kNoFileSharing},  // e.g. NFS without a lock manager
    {EINVAL, doserr::kNoFileSharing},  // kernel or file system without OFD locks
    {ENOSYS, doserr::kNoFileSharing},    {EOPNOTSUPP, doserr::kNoFileSharing},
    {EBADF, doserr::kBadFileName},
};

template <std::size_t N>
int Lookup(const ErrnoCode (&table)[N], int err) {
  for (const ErrnoCode& e : table)
    if (e.err == err) return e.code;
  return doserr::kDeviceIo;
}

// The result is a view into the caller's text. A carriage return is cut only at the end, which
// lets files with CRLF line ends parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A comment runs from ";" or "#" at the start of the line or after a blank.
std::string_view StripComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // "D: /a#b" keeps its "#" because a letter precedes it; "D: /a #b" becomes "D: /a ", and Trim
    // takes the blank that is left.
    if ((line[i] == ';' || line[i] == '#') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  }
  return line;
}

// Bytes outside a..z come back unchanged, so the accented letters of UTF-8 names compare byte for
// byte.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "?" matches one character, or nothing once the name is used up (as DOS pads names with
// blanks); "*" matches any run. Backtracks only to the last "*", so no pattern is slow.
bool MatchPart(std::string_view p, std::string_view s) {
  // star is the place of the last "*" in p, mark the place in s where the run it has taken so far
  // ends.
  std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == '?' || UpperAscii(p[pi]) == UpperAscii(s[si]))) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos) {
      // Let the "*" take one more character and retry what follows it. With "*ab" on "aab" the "b"
      // fails against the second "a", mark goes from 0 to 1, and the retry matches "ab".
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  return p.find_first_not_of("*?", pi) == std::string_view::npos;
}

}  // namespace

namespace {

struct CodeWords {
  int code;
  std::string_view words;
};

constexpr CodeWords kCodeWords[] = {
    {doserr::kBadFileName, "bad file name or handle"},
    {doserr::kNotFound, "file not found"},
    {doserr::kBadFileMode, "bad file mode"},
    {doserr::kAlreadyOpen, "file already open"},
    {doserr::kDeviceIo, "device I/O error"},
    {doserr::kAlreadyExists, "file already exists"},
    {doserr::kShortWrite, "disk full"},
    {doserr::kShortRead, "input past end of file"},
    {doserr::kTooManyFiles, "too many files open"},
    {doserr::kDeviceUnavailable, "drive not available"},
    {doserr::kPermissionDenied, "locked or write-protected"},
    {doserr::kNoFileSharing, "no file sharing"},
    {doserr::kPathFileAccess, "access denied"},
    {doserr::kPathMissing, "path not found"},
    {doserr::kSharing, "sharing violation"},
    {doserr::kNotPlainFile, "not a plain file"},
    {doserr::kTooLarge, "larger than 1 MB, the most a configuration file may be"},
};

}  // namespace

std::string_view DosErrorWords(int code) {
  for (const CodeWords& c : kCodeWords)
    if (c.code == code) return c.words;
  return {};
}

int ErrorFromErrno(int err) {
  return Lookup(kFileErrors, err);
}
int LockErrorFromErrno(int err) {
  return Lookup(kLockErrors, err);
}

// Splits both texts at their last dot and matches the halves separately. "*.TXT" finds "a.b.txt"
// through "a.b" and "txt"; "*.*" finds "README" too, since a name without a dot has an empty
// extension and "*" matches an empty run.
bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (name == "." || name == "..") return false;
  const std::size_t pdot = pattern.rfind('.');
  // Without a dot the pattern is matched against the whole name, so "*" finds every file
  // and a long host name can still be found by its full text.
  if (pdot == std::string_view::npos) return MatchPart(pattern, name);
  const std::size_t ndot = name.rfind('.');
  const std::string_view base = ndot == std::string_view::npos ? name : name.substr(0, ndot);
  const std::string_view ext = ndot == std::string_view::npos ? std::string_view{} : name.substr(ndot + 1);
  return MatchPart(pattern.substr(0, pdot), base) && MatchPart(pattern.substr(pdot + 1), ext);
}

// Fills a local map and moves it into roots only after the last line, so a bad line leaves the
// current map as it was. For "c: = /srv/bbs ; main" the comment goes first, then "c:" and the "=",
// and drive C gets "/srv/bbs".
bool DriveMap::Parse(std::string_view text, std::string& error) {
  std::map<char, std::string> parsed;
  int lineNo = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline must clear text explicitly: npos + 1 wraps to 0 and the same
    // text would be read forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so that messages give the line number an
    // editor shows.
    ++lineNo;
    std::string_view line = Trim(StripComment(raw));
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (line.size() < 2 || !std::isalpha(static_cast<unsigned char>(line[0])) || line[1] != ':') {
      error = where + "expected a drive letter and a directory, as in \"C: /srv/bbs\"";
      return false;
    }
    const char drive = UpperAscii(line[0]);
    line = Trim(line.substr(2));
    if (!line.empty() && line.front() == '=') line = Trim(line.substr(1));
    if (line.empty()) {
      error = where + "drive " + std::string(1, drive) + ": has no directory";
      return false;
    }
    if (line.front() != '/') {
      error = where + "the directory of drive " + std::string(1, drive) + ": must be an absolute path";
      return false;
    }
    // std::string can carry a NUL, but C calls such as opendir stop at it and would use a shorter
    // path than the one given here.
    if (line.find('\0') != std::string_view::npos) {
      error = where + "the directory contains a NUL byte";
      return false;
    }
    if (parsed.count(drive)) {
      error = where + "drive " + std::string(1, drive) + ": is mapped twice";
      return false;
    }
    parsed[drive] = std::string(line);
  }
  roots = std::move(parsed);
  return true;
}

namespace files_detail {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Works on text alone, so symbolic links are not followed, and only "/" separates parts. "../a//b"
// with base "/x/y" starts from x and y, drops y for the "..", skips the empty part and ends as
// "/x/a/b".
std::string NormalPath(std::string_view path, std::string_view base) {
  std::vector<std::string_view> parts;
  auto take = [&parts](std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t j = std::min(text.find('/', i), text.size());
      const std::string_view part = text.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      i = j + 1;
    }
  };
  if (path.empty() || path.front() != '/') take(base);
  take(path);
  std::string out;
  for (std::string_view p : parts) (out += '/') += p;
  return out.empty() ? "/" : out;
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// Expects a path without a trailing "/": "/a/b" gives "/a", while "/a/b/" would give "/a/b".
std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsUnder(const std::string& path, const std::string& dir) {
  if (dir == "/") return !path.empty() && path.front() == '/';
  // The "/" after the prefix keeps "/srv/bbs2" from counting as below "/srv/bbs".
  return path == dir ||
         (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/');
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // std::equal gets no end for b, so the sizes must be compared first.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    // The names are copied because readdir may reuse the entry on the next call.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(d);
  // readdir gives no fixed order; the sort is by byte, so upper case comes before lower case.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace files_detail
}  // namespace platform
