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
// These declarations match standin_libmdb.c, not mdbtools.h. C linkage checks no parameter types,
// so a signature changed on one side must be changed on the other.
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
void mdb_print_col(size_t size);
void mdb_iconv_init();
}
#endif

namespace {

// Keeps the compiler from seeing through a pointer.
template<typename T> T *opaque(T *p)
{
    // The value passes through a register the compiler must assume was changed, and the clobber
    // makes it assume memory was touched. Without this it could fold a known null or drop an
    // unused allocation, and the fault with it.
    asm volatile("" : "+r"(p) : : "memory");
    return p;
}

__attribute__((noinline)) void readField(const char *record)
{
    if (opaque(record)[0] == 'x')
        abort();
}

__attribute__((noinline)) char *newBuffer(size_t size)
{
    return opaque(static_cast<char *>(malloc(size)));
}

__attribute__((noinline)) unsigned char *newBlock(size_t size)
{
    return opaque(static_cast<unsigned char *>(calloc(1, size)));
}

// The second operand is read back through the pointer, so the sum is made at run time: 0x7fffffff
// twice exceeds an int, which the undefined behaviour sanitizer reports.
__attribute__((noinline)) int countFields(int fields)
{
    return fields + *opaque(&fields);
}

volatile int more = 1;

#ifdef REAL_LIBMDB
// The album's one table, read as the album reader reads it and rewound.
struct Album {
    // Opened before the constructor body runs, which needs the handle. There is no destructor, so
    // a case that frees the table or closes the handle is not followed by a second release.
    MdbHandle *mdb = mdb_open(getenv("KV_ALBUM"), MDB_NOFLAGS);
    MdbTableDef *table = nullptr;
    Album()
    {
        mdb_read_catalog(mdb, MDB_TABLE);
        table = mdb_read_table_by_name(mdb, const_cast<gchar *>("AlbumTOC"), MDB_TABLE);
        mdb_read_columns(table);
        mdb_rewind_table(table);
    }
    // The first row's fields, cracked from the page they lie on.
    int crackFirstRow(MdbField *fields)
    {
        mdb_fetch_row(table);
        int start = 0;
        size_t size = 0;
        // The fetch has already moved cur_row past the row it read, hence the minus one.
        mdb_find_row(mdb, table->cur_row - 1, &start, &size);
        return mdb_crack_row(table, start, size, fields);
    }
};

// A handle cloned into the table as an index scan's, and freed with it.
MdbHandle *scanHandleFreed(Album &album)
{
    MdbHandle *clone = mdb_clone_handle(album.mdb);
    album.table->mdbidx = clone;
    mdb_index_scan_free(album.table);
    return opaque(clone);
}
#endif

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
    if (name.starts_with("real-")) {
        Album album;
        MdbField fields[256];
        unsigned char stackBlock[64] = {};
        unsigned char *heapBlock = newBlock(4096);
        if (name == "real-bad-free-twice-through-our-tabledef-free") {
            mdb_free_tabledef(album.table);
            mdb_free_tabledef(album.table);
        }
        // The table's usage map swapped for memory of ours, which its cleanup frees.
        unsigned char *ourMap = nullptr;
        if (name == "real-alloc-dealloc-mismatch-our-new-freed-by-tabledef-free")
            ourMap = new unsigned char[16];
        if (name == "real-bad-free-of-our-stack-buffer")
            ourMap = stackBlock;
        if (ourMap) {
            // The map it came with is released first, so the swap itself leaks nothing and the new
            // pointer is the only fault.
            g_free(album.table->usage_map);
            album.table->usage_map = opaque(ourMap);
            mdb_free_tabledef(album.table);
        }
        if (name == "real-bad-free-into-our-heap-block-by-read-catalog") {
            // Reading the catalogue again frees the entries of the old one, here including an
            // address 16 bytes into a block, which the allocator never handed out.
            g_ptr_array_index(album.mdb->catalog, 0) = opaque(heapBlock + 16);
            mdb_read_catalog(album.mdb, MDB_TABLE);
        }
        if (name == "real-stack-use-after-scope-in-pack-row") {
            int count = album.crackFirstRow(fields);
            unsigned char *row;
            {
                // The array's life ends at the inner brace while row still holds its address, so
                // the packing writes to a dead variable.
                unsigned char scoped[4096];
                row = opaque(scoped);
            }
            mdb_pack_row(album.table, row, count, fields);
        }
        if (name == "real-stack-use-after-scope-through-snprintf") {
            int length = 0;
            unsigned char *bound;
            {
                unsigned char scoped[64];
                bound = opaque(scoped);
            }
            // Binding only stores the address; the write comes with the fetch, after the scope has
            // ended.
            mdb_bind_column(album.table, 2, bound, &length);
            mdb_fetch_row(album.table);
        }
        if (name == "real-memcpy-param-overlap-in-our-row-buffer") {
            int count = album.crackFirstRow(fields);
            // The values are read from inside the block the row is packed into, so a copy's source
            // and destination can overlap.
            for (int i = 0; i < count; ++i)
                fields[i].value = heapBlock + 1;
            mdb_pack_row(album.table, heapBlock, count, fields);
        }
        // pg_buf is an array inside the handle, so this line only computes an address and the
        // freed memory is first read within libmdb.
        if (name == "real-uaf-freed-by-our-index-scan-free")
            (void)mdb_col_to_string(album.mdb, scanHandleFreed(album)->pg_buf, 0, MDB_BINARY, 16);
        if (name == "real-double-free-after-our-iconv-close") {
            mdb_iconv_close(album.mdb);
            mdb_close(album.mdb);
        }
        if (name == "real-allocation-size-too-big-in-libmdb") {
            // 1 << 41 is 2 TiB, which the text conversion then asks for as its buffer.
            mdb_set_bind_size(album.mdb, size_t(1) << 41);
            (void)mdb_col_to_string(album.mdb, album.mdb->pg_buf, 0, MDB_TEXT, 4);
        }
    }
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
        // The table keeps the handle's address, and its cleanup copies from there after the handle
        // is gone.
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
    // The text needs 29 bytes with its terminator, and the limit of 64 lets them all through into
    // a block of 8.
    if (name.starts_with("libmdb-own-snprintf-overflow"))
        mdb_print_col(64);
    if (name == "libmdb-own-double-iconv-close")
        mdb_iconv_init();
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
    // libFuzzer runs an empty input first, so the fault waits for a real one. KV_CASE must be set,
    // as the view cannot be built from null.
    if (size > 0)
        run(getenv("KV_CASE"));
    return 0;
}
