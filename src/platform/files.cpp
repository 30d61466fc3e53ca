// Placeholder until the file services land: every call fails.
#include "platform/files.h"

namespace platform {

struct DosFiles::Impl {};
DosFiles::DosFiles() : impl_(std::make_unique<Impl>()) {}
DosFiles::DosFiles(DriveMap map) : drives_(std::move(map)), impl_(std::make_unique<Impl>()) {}
DosFiles::~DosFiles() = default;
bool DriveMap::Parse(std::string_view, std::string&) { return false; }
int DosFiles::Resolve(std::string_view, std::string&) const { return doserr::kInvalidFunction; }
int DosFiles::Open(std::string_view, Access, Share, int&) { return doserr::kInvalidFunction; }
int DosFiles::Create(std::string_view, int&) { return doserr::kInvalidFunction; }
int DosFiles::Close(int) { return doserr::kInvalidFunction; }
int DosFiles::ReadAt(int, std::int64_t, std::span<std::uint8_t>, std::size_t&) { return doserr::kInvalidFunction; }
int DosFiles::WriteAt(int, std::int64_t, std::span<const std::uint8_t>, std::size_t&) { return doserr::kInvalidFunction; }
int DosFiles::Read(int, std::span<std::uint8_t>, std::size_t&) { return doserr::kInvalidFunction; }
int DosFiles::Write(int, std::span<const std::uint8_t>, std::size_t&) { return doserr::kInvalidFunction; }
int DosFiles::Seek(int, std::int64_t) { return doserr::kInvalidFunction; }
int DosFiles::SizeOf(int, std::int64_t&) { return doserr::kInvalidFunction; }
int DosFiles::Truncate(int, std::int64_t) { return doserr::kInvalidFunction; }
int DosFiles::Lock(int, std::int64_t, std::int64_t) { return doserr::kInvalidFunction; }
int DosFiles::Unlock(int, std::int64_t, std::int64_t) { return doserr::kInvalidFunction; }
int DosFiles::Commit(int) { return doserr::kInvalidFunction; }
bool DosFiles::Exists(std::string_view) const { return false; }
int DosFiles::Size(std::string_view, std::int64_t&) const { return doserr::kInvalidFunction; }
int DosFiles::Delete(std::string_view) { return doserr::kInvalidFunction; }
int DosFiles::Rename(std::string_view, std::string_view) { return doserr::kInvalidFunction; }
int DosFiles::MakeDir(std::string_view) { return doserr::kInvalidFunction; }
int DosFiles::Find(std::string_view, std::vector<FindEntry>&) const { return doserr::kInvalidFunction; }
int DosFiles::ChangeDir(std::string_view) { return doserr::kInvalidFunction; }
int DosFiles::ChangeDrive(char) { return doserr::kInvalidFunction; }
std::string DosFiles::CurrentDir() const { return {}; }
}  // namespace platform
