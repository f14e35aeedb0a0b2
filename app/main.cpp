#include <cstdio>

// Until the shell exists the program only tells its version.
int main() {
  std::puts("VUMO 5.8.38.0");
  return 0;
}
