/*
 * Runs a first start of the program in a forked child and hands its learned state over through
 * state.bin, because the child's globals are lost to the parent. The parent's own memory stays
 * untouched and can be compared with that file afterwards.
 */
#include "support/learned_state.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/bit_memory.h"
#include "engine/conversation.h"

int first_run_in_child(const std::function<int()>& first_run) {
  const pid_t child = fork();
  if (child == 0) {
    const int code = first_run();
    FILE* f = std::fopen("state.bin", "wb");
    std::fwrite(bit_memory, sizeof bit_memory, 1, f);
    std::fwrite(char_table, sizeof char_table, 1, f);
    std::fclose(f);
    // Skips the exit handlers and buffers inherited from the parent; state.bin is already flushed
    // by the fclose.
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

::testing::AssertionResult holds_first_run_state(const TestDir& dir) {
  const std::vector<unsigned char> state = dir.read("state.bin");
  // Checked first, so that both comparisons below stay inside the bytes read.
  if (state.size() != sizeof bit_memory + sizeof char_table)
    return ::testing::AssertionFailure() << "state.bin holds " << state.size() << " bytes";
  if (std::memcmp(state.data(), bit_memory, sizeof bit_memory) != 0)
    return ::testing::AssertionFailure() << "the bit memory differs";
  if (std::memcmp(state.data() + sizeof bit_memory, char_table, sizeof char_table) != 0)
    return ::testing::AssertionFailure() << "the character table differs";
  return ::testing::AssertionSuccess();
}
