// A fuzz target that makes the fault KV_CASE names, in libmdb or in code of
// its own, for a log of the kind the fuzz step hands the judge.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifdef REAL_LIBMDB
#include <mdbtools.h>
#else
extern "C" {
void mdb_crack_row(int fields);
void mdb_col_to_string(char *to, const char *from, size_t size);
void mdb_free_tabledef(char *table);
void *mdb_read_columns(size_t size);
void mdb_fetch_row(volatile int *more);
struct MdbHandle;
struct MdbTableDef;
MdbHandle *mdb_open();
void mdb_close(MdbHandle *mdb);
MdbTableDef *mdb_read_table(MdbHandle *mdb);
void mdb_index_scan_free(MdbTableDef *table);
void mdb_read_indices(size_t size);
int mdb_read_pg();
}
#endif

namespace {

// Keeps the compiler from seeing through a pointer.
template <typename T> T *opaque(T *p)
{
    asm volatile("" : "+r"(p) : : "memory");
    return p;
}

__attribute__((noinline)) void readField(const char *record)
{
    if (opaque(record)[0] == 'x')
        abort();
}

__attribute__((noinline)) char *newBuffer(size_t size) { return opaque(static_cast<char *>(malloc(size))); }

__attribute__((noinline)) int countFields(int fields) { return fields + *opaque(&fields); }

volatile int more = 1;

void run(std::string_view name)
{
    char *small = newBuffer(8);
    char *large = newBuffer(64);
    memset(large, 1, 64);
#ifdef REAL_LIBMDB
    if (name == "null-row-in-libmdb")
        mdb_fetch_row(static_cast<MdbTableDef *>(opaque<void>(nullptr)));
    if (name == "leak-dropped-libmdb-handle")
        (void)opaque(mdb_open(getenv("KV_ALBUM"), MDB_NOFLAGS));
#else
    if (name == "bad-column-number-in-libmdb")
        mdb_crack_row(-1);
    if (name == "our-buffer-overflowed-in-libmdb")
        mdb_col_to_string(small, large, 64);
    if (name == "uaf-libmdb-freed-by-ours") {
        free(large);
        mdb_col_to_string(small, large, 8);
    }
    if (name == "uaf-freed-through-our-tabledef-free") {
        mdb_free_tabledef(large);
        mdb_col_to_string(small, large, 8);
    }
    if (name == "uaf-table-cleanup-after-our-close") {
        MdbHandle *mdb = mdb_open();
        MdbTableDef *table = mdb_read_table(mdb);
        mdb_close(mdb);
        mdb_index_scan_free(table);
    }
    if (name == "double-free-first-by-ours") {
        free(large);
        mdb_free_tabledef(large);
    }
    if (name == "double-free-through-our-tabledef-free") {
        mdb_free_tabledef(large);
        mdb_free_tabledef(large);
    }
    if (name == "uaf-ours-freed-by-libmdb") {
        mdb_free_tabledef(small);
        readField(small);
    }
    if (name.starts_with("libmdb-own-overflow") || name == "libmdb-frame-with-source-line")
        mdb_read_indices(16);
    if (name == "libmdb-own-uaf")
        (void)mdb_read_pg();
    if (name == "timeout-in-libmdb")
        mdb_fetch_row(&more);
    if (name == "oom-in-libmdb")
        (void)opaque(mdb_read_columns(size_t(6) << 30));
#endif
    if (name == "ours-abort")
        abort();
    if (name == "ours-segv")
        readField(opaque<const char>(nullptr));
    if (name == "ours-memcpy-overflow")
        memcpy(small, large, 64);
    if (name == "leak-ours")
        (void)newBuffer(40);
    if (name == "ubsan-ours")
        (void)countFields(0x7fffffff);
    free(small);
    free(large);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t size)
{
    if (size > 0)
        run(getenv("KV_CASE"));
    return 0;
}
