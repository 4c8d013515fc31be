// Faults the real libmdb will not make on demand, in a library named and
// built like the distribution's (no sanitizer, no frame pointers).

#include <assert.h>
#include <glib.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>

typedef struct {
    int flags;
} MdbHandle;

typedef struct {
    MdbHandle *mdb;
} MdbTableDef;

void mdb_crack_row(int fields)
{
    assert(fields >= 0);
}

void mdb_col_to_string(char *to, const char *from, size_t size)
{
    memcpy(to, from, size);
}

void mdb_free_tabledef(char *table)
{
    g_free(table);
}

void *mdb_read_columns(size_t size)
{
    return g_malloc(size);
}

void mdb_fetch_row(volatile int *more)
{
    while (*more) {
    }
}

MdbHandle *mdb_open(void)
{
    return g_new0(MdbHandle, 1);
}

void mdb_close(MdbHandle *mdb)
{
    g_free(mdb);
}

MdbTableDef *mdb_read_table(MdbHandle *mdb)
{
    MdbTableDef *table = g_new0(MdbTableDef, 1);
    table->mdb = mdb;
    return table;
}

// A table's cleanup that still looks at the handle it was read from.
void mdb_index_scan_free(MdbTableDef *table)
{
    MdbHandle handle;
    memcpy(&handle, table->mdb, sizeof handle);
    g_free(table);
}

// Overflows a block of its own.
void mdb_read_indices(size_t size)
{
    char *block = g_malloc(8);
    memset(block, 1, size);
    g_free(block);
}

// Formats past the end of a block of its own.
void mdb_print_col(size_t size)
{
    char *block = g_malloc(8);
    snprintf(block, size, "%s", "a name longer than its block");
    g_free(block);
}

// Closes its own converter twice, inside the C library.
void mdb_iconv_init(void)
{
    iconv_t converter = iconv_open("UCS-2LE", "UTF-8");
    iconv_close(converter);
    iconv_close(converter);
}

// Reads a block it has freed itself.
int mdb_read_pg(void)
{
    char *block = g_malloc(16);
    int value;
    g_free(block);
    memcpy(&value, block, sizeof value);
    return value;
}
