/*
 * Keeps the BIOS type-ahead buffer and its overflow in one deque. Peek, Get and Empty first
 * discard pasted keys at the front, so they can change the queue even when they only look; the
 * WithPaste readers skip that step.
 */
#include "platform/keyboard.h"

namespace platform {

void KeyBuffer::DropPaste() {
  while (!keys_.empty() && keys_.front().pasted) keys_.pop_front();
}

bool KeyBuffer::Peek(Key& key) {
  DropPaste();
  return PeekWithPaste(key);
}

bool KeyBuffer::Get(Key& key) {
  DropPaste();
  return GetWithPaste(key);
}

bool KeyBuffer::Empty() {
  DropPaste();
  return keys_.empty();
}

bool KeyBuffer::PeekWithPaste(Key& key) const {
  if (keys_.empty()) return false;
  key = keys_.front();
  return true;
}

bool KeyBuffer::GetWithPaste(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyBuffer::Push(Key key) {
  if (keys_.size() < kQueueLimit) keys_.push_back(key);
}

void KeyBuffer::Replace(const std::vector<Key>& keys) {
  // Size() stops at 15, so keys queued beyond the buffer survive.
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(Size()));
  const std::size_t n = std::min(keys.size(), kCapacity);
  keys_.insert(keys_.begin(), keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace platform
