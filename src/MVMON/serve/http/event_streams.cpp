#include "MVMON/serve/http/event_streams.h"

#include <algorithm>

namespace mvmon::web {

std::shared_ptr<EventClient> EventStreams::Join(const std::vector<Text>& welcome) {
  if (clients_.size() >= maxClients_) return nullptr;
  auto client = std::make_shared<EventClient>();
  for (const Text& t : welcome) {
    client->queue.push_back(t);
    client->queuedBytes += t->size();
  }
  clients_.push_back(client);
  return client;
}

void EventStreams::Leave(const EventClient* client) {
  std::erase_if(clients_, [client](const auto& c) { return c.get() == client; });
}

std::vector<std::shared_ptr<EventClient>> EventStreams::Publish(const Text& message) {
  std::vector<std::shared_ptr<EventClient>> dropped;
  if (!message || message->empty()) return dropped;
  for (auto it = clients_.begin(); it != clients_.end();) {
    EventClient& c = **it;
    c.queue.push_back(message);
    c.queuedBytes += message->size();
    if (c.queuedBytes - c.offset <= maxQueuedBytes_) {
      ++it;
      continue;
    }
    c.dropped = true;
    c.queue.clear();
    c.queuedBytes = c.offset = 0;
    dropped.push_back(*it);
    it = clients_.erase(it);
  }
  return dropped;
}

std::size_t EventStreams::Take(EventClient& c, char* buf, std::size_t max) {
  std::size_t n = 0;
  while (n < max && !c.queue.empty()) {
    const std::string& front = *c.queue.front();
    const std::size_t k = std::min(max - n, front.size() - c.offset);
    std::copy_n(front.data() + c.offset, k, buf + n);
    n += k;
    c.offset += k;
    if (c.offset == front.size()) {
      c.queuedBytes -= front.size();
      c.queue.pop_front();
      c.offset = 0;
    }
  }
  return n;
}

}  // namespace mvmon::web
