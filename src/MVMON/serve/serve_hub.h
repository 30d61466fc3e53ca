// The Server-Sent Events of the web status page, handed from the refresh loop to the
// clients' connections. Publishing never waits for a client: each has its own queue, and a
// client whose queue grows past the limit (it does not read) is dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace mvmon {

inline constexpr std::size_t kMaxEventClients = 32;

class EventHub {
 public:
  struct Client;
  enum class Wait { kMessage, kTimeout, kClosed };

  explicit EventHub(std::size_t maxClients = kMaxEventClients, std::size_t maxQueuedBytes = 1 << 20)
      : maxClients_(maxClients), maxQueuedBytes_(maxQueuedBytes) {}

  // A new client, its queue starting with `welcome`; null when the clients are at the
  // limit or the hub is shut down.
  std::shared_ptr<Client> Join(const std::string& welcome);
  void Leave(const std::shared_ptr<Client>& client);

  // Queues the message for every client; returns the number of clients dropped for not
  // keeping up.
  std::size_t Publish(const std::string& message);

  // The next message of a client within `seconds`.
  Wait Next(Client& client, double seconds, std::string& message);

  void Shutdown();  // wakes every client and refuses new ones
  std::size_t Clients() const;

 private:
  const std::size_t maxClients_, maxQueuedBytes_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Client>> clients_;
  bool shutdown_ = false;
};

// One event of the stream: "event: NAME" and the data on one line (JSON has no raw line end).
std::string SseEvent(const std::string& name, const std::string& data);

}  // namespace mvmon
