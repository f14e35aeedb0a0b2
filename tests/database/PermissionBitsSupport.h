#pragma once
// Tests run as root, where the permission bits stop no write. While a
// TPermissionBitsHold stands, the thread holds the bits as any user does: a
// folder without its write bit takes no file, a file without its read bit
// does not open.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TPermissionBitsHold {
 public:
  TPermissionBitsHold() {
    if (syscall(SYS_capget, &header, saved) != 0) return;
    __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    held = syscall(SYS_capset, &header, reduced) == 0;
  }
  ~TPermissionBitsHold() {
    if (held) syscall(SYS_capset, &header, saved);
  }
  TPermissionBitsHold(const TPermissionBitsHold&) = delete;
  TPermissionBitsHold& operator=(const TPermissionBitsHold&) = delete;
  // Whether the bits hold now (they always do for a user that is not root).
  bool Held() const { return held || geteuid() != 0; }

 private:
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2]{};
  bool held = false;
};
