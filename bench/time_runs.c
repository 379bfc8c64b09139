/* Runs a program many times and prints the median and the fastest wall
   clock time of one run, in microseconds:
     time_runs [-r FILE] RUNS INPUT OUTPUT PROGRAM [ARGUMENT...]
   Each run starts in a new session (so the program has no terminal and
   nothing waits for a key), with INPUT as its standard input and OUTPUT
   (created or emptied) as its standard output. One untimed run comes first.
   With -r, FILE is removed before each run, untimed: the program then never
   finds an earlier result of its own to replace.
   Timing from fork to wait directly, rather than from a shell, keeps the
   shell's own start out of the figures. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* Wall clock time of one run, or a negative value when the program could not
   be started or was killed. Its exit status is not judged here. */
static double run_once(const char* input, const char* output, char** argv) {
  double start = now_us();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int in, out;
    setsid();
    in = open(input, O_RDONLY);
    out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid) return -1;
  double elapsed = now_us() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) != 127 ? elapsed : -1;
}

int main(int argc, char** argv) {
  const char* remove_first = NULL;
  if (argc > 2 && strcmp(argv[1], "-r") == 0) {
    remove_first = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 5) {
    fprintf(stderr, "usage: time_runs [-r FILE] RUNS INPUT OUTPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  double* times = malloc(sizeof(double) * (size_t)runs);
  if (!times) return 1;
  if (run_once(argv[2], argv[3], argv + 4) < 0) {
    fprintf(stderr, "time_runs: %s failed\n", argv[4]);
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    if (remove_first) unlink(remove_first);
    times[i] = run_once(argv[2], argv[3], argv + 4);
    if (times[i] < 0) {
      fprintf(stderr, "time_runs: %s failed\n", argv[4]);
      return 1;
    }
  }
  qsort(times, (size_t)runs, sizeof(double), compare);
  printf("%.0f %.0f\n", times[runs / 2], times[0]);
  free(times);
  return 0;
}
