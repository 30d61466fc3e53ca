// The clients of the event stream: each has its own queue of shared texts, so a message is
// made once however many clients there are, and publishing never waits for one; a client
// whose queue grows past the limit (it does not read) is dropped.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "MVMON/serve/serve_module.h"

namespace mvmon::web {

struct EventClient {
  std::deque<Text> queue;
  std::size_t offset = 0;  // of the first text, already sent
  std::size_t queuedBytes = 0;
  bool dropped = false;
  void* connection = nullptr;  // the server's own, for waking it
  int fd = -1;
  bool asleep = false;  // the server stopped asking it for bytes until something is queued
};

class EventStreams {
 public:
  EventStreams(std::size_t maxClients, std::size_t maxQueuedBytes)
      : maxClients_(maxClients), maxQueuedBytes_(maxQueuedBytes) {}

  // A new client, its queue starting with `welcome`; null when the clients are at the limit.
  std::shared_ptr<EventClient> Join(const std::vector<Text>& welcome);
  void Leave(const EventClient* client);
  // Queues the message for every client; returns those dropped for being too far behind,
  // each marked dropped, its queue emptied.
  std::vector<std::shared_ptr<EventClient>> Publish(const Text& message);
  const std::deque<std::shared_ptr<EventClient>>& Clients() const { return clients_; }

  // Up to max bytes of the client's queue into buf; 0 when it is empty.
  static std::size_t Take(EventClient& client, char* buf, std::size_t max);

 private:
  const std::size_t maxClients_, maxQueuedBytes_;
  std::deque<std::shared_ptr<EventClient>> clients_;
};

}  // namespace mvmon::web
