/*
 * Passes published messages to connected clients, each through a queue of its own that its
 * connection empties one message at a time with Next. One mutex guards the client list, the queues
 * and the shutdown flag, and one condition variable wakes the waiting connections. A client whose
 * queue outgrows the byte limit is dropped, so a slow reader never holds up Publish.
 */
#include "MVMON/serve/serve_hub.h"

#include <algorithm>
#include <chrono>

namespace mvmon {

struct EventHub::Client {
  std::deque<std::string> queue;
  std::size_t queuedBytes = 0;
  bool dropped = false;
};

std::shared_ptr<EventHub::Client> EventHub::Join(const std::string& welcome) {
  const std::lock_guard lock(mutex_);
  if (shutdown_ || clients_.size() >= maxClients_) return nullptr;
  auto client = std::make_shared<Client>();
  client->queue.push_back(welcome);
  client->queuedBytes = welcome.size();
  clients_.push_back(client);
  return client;
}

void EventHub::Leave(const std::shared_ptr<Client>& client) {
  const std::lock_guard lock(mutex_);
  // Finds nothing when Publish has already removed the client, which does no harm.
  std::erase(clients_, client);
}

std::size_t EventHub::Publish(const std::string& message) {
  std::size_t dropped = 0;
  {
    const std::lock_guard lock(mutex_);
    if (message.empty()) return 0;
    for (auto it = clients_.begin(); it != clients_.end();) {
      Client& c = **it;
      c.queue.push_back(message);
      c.queuedBytes += message.size();
      if (c.queuedBytes <= maxQueuedBytes_) {
        ++it;
        continue;
      }
      c.dropped = true;  // its connection sees this and ends
      c.queue.clear();
      it = clients_.erase(it);
      ++dropped;
    }
  }
  wake_.notify_all();
  return dropped;
}

EventHub::Wait EventHub::Next(Client& client, double seconds, std::string& message) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return shutdown_ || client.dropped || !client.queue.empty(); };
  if (!wake_.wait_for(lock, std::chrono::duration<double>(seconds), ready)) return Wait::kTimeout;
  // Tested before the queue is touched, because a dropped client's queue is empty; at shutdown,
  // messages still queued are not delivered.
  if (shutdown_ || client.dropped) return Wait::kClosed;
  message = std::move(client.queue.front());
  client.queue.pop_front();
  client.queuedBytes -= message.size();
  return Wait::kMessage;
}

void EventHub::Shutdown() {
  {
    const std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  wake_.notify_all();
}

std::size_t EventHub::Clients() const {
  const std::lock_guard lock(mutex_);
  return clients_.size();
}

// The blank line ends the event, so data must be a single line.
std::string SseEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

}  // namespace mvmon
