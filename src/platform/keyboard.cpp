#include "platform/keyboard.h"

namespace platform {

bool KeyBuffer::Peek(Key& key) const {
  if (keys_.empty()) return false;
  key = keys_.front();
  return true;
}

bool KeyBuffer::Get(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyBuffer::Push(Key key) {
  if (keys_.size() < kCapacity) keys_.push_back(key);
}

void KeyBuffer::Replace(const std::vector<Key>& keys) {
  keys_.clear();
  for (const Key& k : keys) Push(k);
}

}  // namespace platform
