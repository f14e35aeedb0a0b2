#pragma once
// Work done by a second local account, as another member of the workshop's
// group would do it: a forked child that takes another uid runs it. Only a
// process of root can change its uid; elsewhere it is not run.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The uid and gid of the other account: nobody's on Debian.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

inline bool CanActAsOtherUser() { return geteuid() == 0; }

// Runs work in a child under kOtherUid; true when the child could take the
// uid and work returned true.
inline bool AsOtherUser(const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool switched = setgroups(0, nullptr) == 0 && setgid(kOtherGid) == 0 && setuid(kOtherUid) == 0;
    _exit(switched && work() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
