// A lock on one record of NODEINFO.DAT held as a node holds it (its own open file), until
// destroyed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "MVFILE/node_record.h"

namespace testing_support {

struct HeldLock {
  HeldLock(const std::string& path, int recno) : fd(open(path.c_str(), O_RDWR)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(recno - 1) * mvfile::kNodeRecordLength;
    fl.l_len = mvfile::kNodeRecordLength;
    EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  }
  ~HeldLock() { close(fd); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  int fd;
};

}  // namespace testing_support
