/* Counts the heap a program uses: preloaded with LD_PRELOAD, it wraps the C allocator,
 * keeps the live and the peak number of bytes (as malloc_usable_size reports them) and the
 * number of allocations, and at exit writes them to the file named by HEAP_PEAK_OUT.
 *
 *   cc -O2 -shared -fPIC bench/heap_peak.c -o heap_peak.so
 *   HEAP_PEAK_OUT=heap.txt LD_PRELOAD=./heap_peak.so ./program
 */
#define _GNU_SOURCE
#include <malloc.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static atomic_long live, peak, count;

static void* note_alloc(void* p) {
    if (p) {
        long now = atomic_fetch_add(&live, (long)malloc_usable_size(p)) + (long)malloc_usable_size(p);
        long seen = atomic_load(&peak);
        while (now > seen && !atomic_compare_exchange_weak(&peak, &seen, now)) {
        }
        atomic_fetch_add(&count, 1);
    }
    return p;
}

static void note_free(void* p) {
    if (p) atomic_fetch_sub(&live, (long)malloc_usable_size(p));
}

void* malloc(size_t n) { return note_alloc(__libc_malloc(n)); }
void* calloc(size_t n, size_t m) { return note_alloc(__libc_calloc(n, m)); }
void free(void* p) {
    note_free(p);
    __libc_free(p);
}
void* realloc(void* p, size_t n) {
    note_free(p);
    return note_alloc(__libc_realloc(p, n));
}
void* memalign(size_t a, size_t n) { return note_alloc(__libc_memalign(a, n)); }
void* aligned_alloc(size_t a, size_t n) { return note_alloc(__libc_memalign(a, n)); }
int posix_memalign(void** out, size_t a, size_t n) {
    void* p = note_alloc(__libc_memalign(a, n));
    if (!p) return 12;
    *out = p;
    return 0;
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("HEAP_PEAK_OUT");
    if (!path) return;
    FILE* out = fopen(path, "w");
    if (!out) return;
    fprintf(out, "peak %ld\nlive %ld\nallocations %ld\n", atomic_load(&peak), atomic_load(&live), atomic_load(&count));
    fclose(out);
}
