/* The cheapest program there is: prints one line. Its run time is the floor
   that starting any process costs on this machine. */
#include <stdio.h>

int main(void) {
  puts("started");
  return 0;
}
