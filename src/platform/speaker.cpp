// The speaker's backends and the choice among them. Each one opens its device once, when the
// speaker is made, and a device that is missing or refused just means the next backend is
// tried: a machine without sound never fails or waits because of it. The automatic choice is
// made at the first tune, so that a run that plays none loads no sound library and opens no
// device.
#include "platform/speaker.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tone_player.h"

namespace platform {
namespace {

constexpr double kPitClockHz = 1193180.0;  // the PC's timer chip, which KIOCSOUND divides

// A file descriptor closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Outputs that switch a tone generator on and off and let the time pass between.
class ToneSwitch : public ToneOutput {
 public:
  explicit ToneSwitch(Fd fd) : fd_(std::move(fd)) {}
  void PlayNote(const MmlNote& note, StopSignal& stop) override {
    if (note.frequency > 0 && note.sound > 0) {
      SetTone(note.frequency);
      const bool go_on = stop.Wait(note.sound);
      SetTone(0);
      if (!go_on) return;
    }
    stop.Wait(note.silence);
  }
  void EndTune(StopSignal&) override { SetTone(0); }

 protected:
  virtual void SetTone(double hz) = 0;  // 0 silences
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
};

// --- the pcspkr input device ---

template <std::size_t N>
bool TestBit(const std::array<unsigned char, N>& bits, unsigned bit) {
  return bit / 8 < N && (bits[bit / 8] >> (bit % 8)) & 1;
}

bool CanPlayTones(int fd) {
  std::array<unsigned char, EV_MAX / 8 + 1> types{};
  std::array<unsigned char, SND_MAX / 8 + 1> sounds{};
  return ioctl(fd, EVIOCGBIT(0, types.size()), types.data()) >= 0 && TestBit(types, EV_SND) &&
         ioctl(fd, EVIOCGBIT(EV_SND, sounds.size()), sounds.data()) >= 0 && TestBit(sounds, SND_TONE);
}

std::vector<std::string> Glob(const char* pattern) {
  std::vector<std::string> paths;
  glob_t g{};
  // Only when the speaker is opened, before the player has a thread.
  if (glob(pattern, 0, nullptr, &g) == 0)  // NOLINT(concurrency-mt-unsafe)
    paths.assign(g.gl_pathv, g.gl_pathv + g.gl_pathc);
  globfree(&g);
  return paths;
}

class PcSpeaker final : public ToneSwitch {
 public:
  using ToneSwitch::ToneSwitch;
  ~PcSpeaker() override { SetTone(0); }

  static std::unique_ptr<ToneOutput> Open() {
    std::vector<std::string> paths = Glob("/dev/input/by-path/*-pcspkr-event-spkr");
    for (auto& p : Glob("/dev/input/event*")) paths.push_back(std::move(p));
    for (const auto& path : paths) {
      Fd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (fd.ok() && CanPlayTones(fd.get())) return std::make_unique<PcSpeaker>(std::move(fd));
    }
    return nullptr;
  }

 private:
  void SetTone(double hz) override {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = static_cast<int>(std::lround(hz));
    [[maybe_unused]] const ssize_t n = ::write(fd(), &ev, sizeof ev);  // a lost note is no harm
  }
};

// --- the Linux console's tone generator ---

class ConsoleSpeaker final : public ToneSwitch {
 public:
  using ToneSwitch::ToneSwitch;
  ~ConsoleSpeaker() override { SetTone(0); }

  static std::unique_ptr<ToneOutput> Open() {
    for (int std_fd : {STDIN_FILENO, STDOUT_FILENO}) {
      int mode = 0;
      // Only a virtual console answers KDGETMODE; KIOCSOUND 0 proves we may use it.
      if (!isatty(std_fd) || ioctl(std_fd, KDGETMODE, &mode) < 0 || ioctl(std_fd, KIOCSOUND, 0) < 0) continue;
      Fd fd(fcntl(std_fd, F_DUPFD_CLOEXEC, 3));
      if (fd.ok()) return std::make_unique<ConsoleSpeaker>(std::move(fd));
    }
    return nullptr;
  }

 private:
  void SetTone(double hz) override {
    const long count = hz > 0 ? std::lround(kPitClockHz / hz) : 0;
    ioctl(fd(), KIOCSOUND, count > 0 && count < 65536 ? count : 0);
  }
};

// --- ALSA, loaded at run time so that the programs need no audio library to start ---
// Types and constants come from the library's own headers, so a wrong one cannot compile;
// the functions come from dlopen, so a machine without libasound runs all the same.

struct AlsaLibrary {
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
  decltype(&snd_pcm_nonblock) pcm_nonblock = nullptr;
  decltype(&snd_pcm_drain) pcm_drain = nullptr;
  decltype(&snd_pcm_drop) pcm_drop = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  decltype(&snd_lib_error_set_handler) set_error_handler = nullptr;

  // The library stays loaded for the life of the process: its plugins may keep threads.
  static bool Load(AlsaLibrary& lib) {
    void* h = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    auto sym = [h](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      return fn != nullptr;
    };
    return sym(lib.pcm_open, "snd_pcm_open") && sym(lib.pcm_set_params, "snd_pcm_set_params") &&
           sym(lib.pcm_writei, "snd_pcm_writei") && sym(lib.pcm_recover, "snd_pcm_recover") &&
           sym(lib.pcm_nonblock, "snd_pcm_nonblock") && sym(lib.pcm_drain, "snd_pcm_drain") &&
           sym(lib.pcm_drop, "snd_pcm_drop") && sym(lib.pcm_close, "snd_pcm_close") &&
           sym(lib.set_error_handler, "snd_lib_error_set_handler");
  }
};

// ALSA would print its complaints on stderr, which is the console's screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker final : public ToneOutput {
 public:
  explicit AlsaSpeaker(const AlsaLibrary& lib) : lib_(lib) {}
  ~AlsaSpeaker() override { Close(); }

  static std::unique_ptr<ToneOutput> Open() {
    AlsaLibrary lib;
    if (!AlsaLibrary::Load(lib)) return nullptr;
    lib.set_error_handler(QuietAlsa);
    auto speaker = std::make_unique<AlsaSpeaker>(lib);
    if (!speaker->OpenDevice()) return nullptr;
    speaker->Close();
    return speaker;
  }

  void BeginTune(const MmlTune&) override { OpenDevice(); }

  void PlayNote(const MmlNote& note, StopSignal& stop) override {
    if (!pcm_) {  // the device went away: keep the tune's time all the same
      stop.Wait(note.sound + note.silence);
      return;
    }
    if (Write(note.frequency, note.sound, stop)) Write(0, note.silence, stop);
  }

  void EndTune(StopSignal& stop) override {
    if (pcm_ && stop.Stopped()) {
      lib_.pcm_drop(pcm_);
    } else if (pcm_) {
      lib_.pcm_drain(pcm_);
    }
    Close();
  }

 private:
  static constexpr unsigned kRate = 44100;
  static constexpr unsigned kLatencyUs = 100000;
  static constexpr std::int16_t kAmplitude = 6000;  // a square wave is loud at any level
  static constexpr std::size_t kChunkFrames = kRate / 100;

  bool OpenDevice() {
    if (pcm_) return true;
    // Opened without blocking, so that a busy device cannot hang the player, then switched to
    // blocking writes, which pace the tune.
    if (lib_.pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      return false;
    }
    if (lib_.pcm_nonblock(pcm_, 0) < 0 ||
        lib_.pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                            kLatencyUs) < 0) {
      Close();
      return false;
    }
    return true;
  }

  void Close() {
    if (pcm_) lib_.pcm_close(pcm_);
    pcm_ = nullptr;
  }

  // Square wave (or silence) of that many seconds, in small chunks so that Stop is heard.
  bool Write(double hz, double seconds, StopSignal& stop) {
    std::size_t frames = static_cast<std::size_t>(std::lround(std::max(seconds, 0.0) * kRate));
    const double step = hz > 0 && hz < kRate / 2.0 ? hz / kRate : 0;
    std::vector<std::int16_t> chunk(kChunkFrames);
    while (frames > 0) {
      if (stop.Stopped()) return false;
      const std::size_t n = std::min(frames, kChunkFrames);
      for (std::size_t i = 0; i < n; ++i) {
        chunk[i] = step == 0 ? 0 : (phase_ < 0.5 ? kAmplitude : -kAmplitude);
        phase_ = std::fmod(phase_ + step, 1.0);
      }
      if (!WriteAll(chunk.data(), n)) {
        Close();
        stop.Wait(static_cast<double>(frames) / kRate);
        return false;
      }
      frames -= n;
    }
    return true;
  }

  bool WriteAll(const std::int16_t* data, std::size_t frames) {
    while (frames > 0) {
      long written = lib_.pcm_writei(pcm_, data, frames);
      if (written < 0) {
        if (lib_.pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      data += written;
      frames -= static_cast<std::size_t>(written);
    }
    return true;
  }

  AlsaLibrary lib_;
  snd_pcm_t* pcm_ = nullptr;
  double phase_ = 0;
};

// --- the terminal bell ---

// One bell a tune, and none within a few seconds of the last, since alarms repeat their tune
// every second. The tune's time still passes, so a foreground tune waits as it would.
class BellSpeaker final : public ToneOutput {
 public:
  explicit BellSpeaker(Fd fd) : fd_(std::move(fd)) {}

  // The bell goes to the terminal itself: stdout may be the screen renderer's or redirected.
  static std::unique_ptr<ToneOutput> Open() {
    Fd fd(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return nullptr;
    return std::make_unique<BellSpeaker>(std::move(fd));
  }

  void BeginTune(const MmlTune&) override {
    const auto now = std::chrono::steady_clock::now();
    if (rung_ && now - last_ < kQuietTime) return;
    rung_ = true;
    last_ = now;
    [[maybe_unused]] const ssize_t n = ::write(fd_.get(), "\a", 1);
  }
  void PlayNote(const MmlNote& note, StopSignal& stop) override { stop.Wait(note.sound + note.silence); }

 private:
  static constexpr std::chrono::seconds kQuietTime{3};
  Fd fd_;
  bool rung_ = false;
  std::chrono::steady_clock::time_point last_;
};

class SilentSpeaker final : public Speaker {
 public:
  void Play(std::string_view) override {}
  void Stop() override {}
};

class SpeakerOnFirstTune final : public Speaker {
 public:
  void Play(std::string_view mml) override {
    if (!chosen_) chosen_ = MakeSystemSpeaker(SpeakerBackend::kAuto);
    chosen_->Play(mml);
  }
  void Stop() override {
    if (chosen_) chosen_->Stop();
  }

 private:
  std::unique_ptr<Speaker> chosen_;
};

struct BackendEntry {
  SpeakerBackend backend;
  const char* name;
  std::unique_ptr<ToneOutput> (*open)();
};

// In order of preference.
constexpr BackendEntry kBackends[] = {
    {SpeakerBackend::kPcSpeaker, "pcspkr", PcSpeaker::Open},
    {SpeakerBackend::kConsole, "console", ConsoleSpeaker::Open},
    {SpeakerBackend::kAlsa, "alsa", AlsaSpeaker::Open},
    {SpeakerBackend::kBell, "bell", BellSpeaker::Open},
};

}  // namespace

std::unique_ptr<ToneOutput> MakePcSpeakerOutput(int fd) {
  return std::make_unique<PcSpeaker>(Fd(fd));
}
std::unique_ptr<ToneOutput> MakeBellOutput(int fd) {
  return std::make_unique<BellSpeaker>(Fd(fd));
}

const char* SpeakerBackendName(SpeakerBackend backend) {
  if (backend == SpeakerBackend::kAuto) return "auto";
  for (const auto& entry : kBackends) {
    if (entry.backend == backend) return entry.name;
  }
  return "silent";
}

bool ParseSpeakerBackend(std::string_view name, SpeakerBackend& backend) {
  for (SpeakerBackend b : {SpeakerBackend::kAuto, SpeakerBackend::kSilent}) {
    if (name == SpeakerBackendName(b)) {
      backend = b;
      return true;
    }
  }
  for (const auto& entry : kBackends) {
    if (name == entry.name) {
      backend = entry.backend;
      return true;
    }
  }
  return false;
}

std::unique_ptr<Speaker> MakeSpeakerOnFirstTune() {
  return std::make_unique<SpeakerOnFirstTune>();
}

std::unique_ptr<Speaker> MakeSystemSpeaker(SpeakerBackend backend, SpeakerBackend* chosen) {
  for (const auto& entry : kBackends) {
    if (backend != SpeakerBackend::kAuto && backend != entry.backend) continue;
    if (auto output = entry.open()) {
      if (chosen) *chosen = entry.backend;
      return std::make_unique<TonePlayer>(std::move(output));
    }
    if (backend != SpeakerBackend::kAuto) return nullptr;
  }
  if (chosen) *chosen = SpeakerBackend::kSilent;
  return std::make_unique<SilentSpeaker>();
}

}  // namespace platform
