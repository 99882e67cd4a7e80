/* An LD_PRELOAD shim that counts libjpeg's jpeg_start_compress calls (one
 * per JPEG encoded) and prints the count to standard error at exit as
 * "jpeg encodes: N". Used by bench/publish_bench.sh to tell how many
 * encodes a size budget costs per slice.
 *
 *   cc -shared -fPIC -O2 -o count_encodes.so count_encodes.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

struct jpeg_compress_struct;
typedef void (*StartCompress)(struct jpeg_compress_struct*, int);

static atomic_long encodes;

static void Report(void) { fprintf(stderr, "jpeg encodes: %ld\n", atomic_load(&encodes)); }

__attribute__((constructor)) static void Start(void) { atexit(Report); }

void jpeg_start_compress(struct jpeg_compress_struct* cinfo, int write_all_tables) {
  static StartCompress next;
  if (next == NULL) next = (StartCompress)dlsym(RTLD_NEXT, "jpeg_start_compress");
  atomic_fetch_add(&encodes, 1);
  next(cinfo, write_all_tables);
}
