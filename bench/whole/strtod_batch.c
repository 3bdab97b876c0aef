/* strtod-batch: the floor for zembra-cli's batch mode. Reads one decimal text
   a line from standard input, converts it with strtod and prints the 64-bit
   pattern in hexadecimal, one line each. */
#define _POSIX_C_SOURCE 200809L
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char* line = NULL;
  size_t capacity = 0;
  while (getline(&line, &capacity, stdin) > 0) {
    const double value = strtod(line, NULL);
    uint64_t pattern;
    memcpy(&pattern, &value, sizeof pattern);
    printf("%016" PRIX64 "\n", pattern);
  }
  free(line);
  return 0;
}
