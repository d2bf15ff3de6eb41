// The reply generator's feeds as a bare C loop of its own over its own cells,
// written apart from the program (2^18 bits in 16-bit words, the first cell
// in the top bit): each character's level as that many ones then zeros up
// to 258 bits, each bit XORed with the last output, the sum of outputs
// picking the reply's character from a table of 259 that the question's
// character then takes. The benchmarks of composing a reply, in the program
// and through kestrim-text's pipe, set theirs against it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace bench {

struct BareReply {
  uint16_t cells[16384];
  unsigned char table[259];
  uint32_t cursor = 1;
  unsigned last = 0;

  BareReply() {
    std::memset(cells, 0, sizeof cells);
    std::memset(table, 0, sizeof table);
  }

  // The reply to an already padded question, into reply (room for its size + 1).
  void reply(const std::string& padded, char* out) {
    int j = 0;
    for (unsigned char c : padded) {
      const int level = static_cast<signed char>(c);
      int sum = 0;
      for (int k = 0; k < 258; ++k) {
        if (cursor >= (1u << 18)) cursor = 1;
        const unsigned in = (level > k ? 1u : 0u) ^ last;
        uint16_t* word = &cells[cursor >> 4];
        const unsigned shift = 15 - (cursor & 15);
        last = (*word >> shift) & 1u;
        *word = static_cast<uint16_t>((*word & ~(1u << shift)) | (in << shift));
        cursor = 2 * cursor + in;
        sum += static_cast<int>(last);
      }
      out[j++] = static_cast<char>(table[sum]);
      table[sum] = c;
    }
    out[j] = '\0';
  }
};

}  // namespace bench
