// Faults the real libmdb will not make on demand, in a library named and
// built like the distribution's (no sanitizer, no frame pointers).

#include <assert.h>
#include <glib.h>
#include <string.h>

void mdb_crack_row(int fields) { assert(fields >= 0); }

void mdb_col_to_string(char *to, const char *from, size_t size) { memcpy(to, from, size); }

void mdb_free_tabledef(char *table) { g_free(table); }

void *mdb_read_columns(size_t size) { return g_malloc(size); }

void mdb_fetch_row(volatile int *more)
{
    while (*more) {
    }
}
