// The bare walk on its own, for the page's figure: the browser's benchmark
// runs it beside the page in the same run and sets SLEEP on the page against
// it. Prints "bare_walk_feeds_per_s N", the median of five walks of 300 ms.
#include "../bare_walk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
  std::vector<double> rates;
  for (int i = 0; i < 5; ++i) rates.push_back(bench::bare_walk_steps_per_second(0x5EED + i, 300));
  std::sort(rates.begin(), rates.end());
  std::printf("bare_walk_feeds_per_s %.0f\n", rates[rates.size() / 2]);
  return 0;
}
