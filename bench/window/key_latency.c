/* Key-to-picture latency of a window: sends a key with the XTEST extension and
 * watches a rectangle of the window until its pixels change.
 *
 *   key_latency WINDOW-ID KEY X Y W H TRIALS
 *
 * Between trials it waits a random 150..400 ms (so that a key lands anywhere
 * within a frame) and for the rectangle to settle. Prints one latency in
 * milliseconds per line, then "median M worst W" on the last line. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
  nanosleep(&t, NULL);
}

static unsigned long checksum(Display* d, Window w, int x, int y, int wd, int ht) {
  XImage* img = XGetImage(d, w, x, y, (unsigned)wd, (unsigned)ht, AllPlanes, ZPixmap);
  if (!img) return 0;
  unsigned long h = 1469598103934665603UL;
  for (int j = 0; j < ht; ++j)
    for (int i = 0; i < wd; ++i) h = (h ^ XGetPixel(img, i, j)) * 1099511628211UL;
  XDestroyImage(img);
  return h;
}

static int cmp(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: key_latency WINDOW-ID KEY X Y W H TRIALS\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "key_latency: no display\n");
    return 1;
  }
  Window w = (Window)strtoul(argv[1], NULL, 0);
  KeySym sym = XStringToKeysym(argv[2]);
  KeyCode code = XKeysymToKeycode(d, sym);
  int x = atoi(argv[3]), y = atoi(argv[4]), wd = atoi(argv[5]), ht = atoi(argv[6]), n = atoi(argv[7]);
  if (code == 0 || n < 1) {
    fprintf(stderr, "key_latency: bad key or count\n");
    return 2;
  }
  double* lat = calloc((size_t)n, sizeof(double));
  srand(12345);
  for (int t = 0; t < n; ++t) {
    sleep_ms(150 + rand() % 250);
    /* Settled: the same pixels twice 30 ms apart. */
    unsigned long before = checksum(d, w, x, y, wd, ht);
    for (;;) {
      sleep_ms(30);
      unsigned long again = checksum(d, w, x, y, wd, ht);
      if (again == before) break;
      before = again;
    }
    double t0 = now_ms();
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    double t1;
    for (;;) {
      t1 = now_ms();
      if (checksum(d, w, x, y, wd, ht) != before) break;
      if (t1 - t0 > 2000) break;
      sleep_ms(0.5);
    }
    lat[t] = t1 - t0;
    printf("%.1f\n", lat[t]);
    fflush(stdout);
  }
  qsort(lat, (size_t)n, sizeof(double), cmp);
  printf("median %.1f worst %.1f\n", n % 2 ? lat[n / 2] : (lat[n / 2 - 1] + lat[n / 2]) / 2, lat[n - 1]);
  XCloseDisplay(d);
  return 0;
}
