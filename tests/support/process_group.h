// How many processes of a process group still run (zombies count as gone):
// what a test asks after a command and everything it started should have
// ended. Read from /proc, so it sees processes the test did not start itself.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

inline int live_in_group(pid_t group) {
  int live = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string all;
    if (!std::getline(stat, all)) continue;
    // The command name in parentheses may hold blanks; the fields follow it.
    const size_t paren = all.rfind(')');
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (paren == std::string::npos ||
        std::sscanf(all.c_str() + paren + 2, "%c %d %d", &state, &ppid, &pgrp) != 3) {
      continue;
    }
    if (pgrp == group && state != 'Z') ++live;
  }
  return live;
}

// The processes of a group that are still there once every one that was sent
// its end has had the time to go: a killed process leaves only when the
// kernel gets round to it, which on a loaded machine is not at once. A
// process that was never told to end stays, and is counted after the wait.
inline int left_in_group(pid_t group) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int live = live_in_group(group);
  while (live > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    live = live_in_group(group);
  }
  return live;
}
