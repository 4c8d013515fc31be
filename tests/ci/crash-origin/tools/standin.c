/* libmdb's two tools as the judge runs them, on a file that brings out a
 * fault of libmdb's own or on a sound one: "mdb-tables -1 FILE" and
 * "mdb-export FILE TABLE", by the name they are started under. A file that
 * says "tables-crash" (or "export-crash", for the table People) makes them
 * die of a signal; one that says "tables-bad-read" makes mdb-tables read
 * past a block, which only memcheck sees. */

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int says(const char *path, const char *word)
{
    char text[256] = "";
    FILE *file = fopen(path, "r");
    if (!file)
        return 0;
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = '\0';
    return strstr(text, word) != NULL;
}

static void readPastABlock(void)
{
    volatile char *block = malloc(8);
    volatile char past = block[8];
    (void)past;
    free((char *)block);
}

int main(int argc, char **argv)
{
    const char *name = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
    if (strcmp(name, "mdb-tables") == 0 && argc == 3) {
        if (says(argv[2], "tables-crash"))
            raise(SIGSEGV);
        if (says(argv[2], "tables-bad-read"))
            readPastABlock();
        puts("Pictures\nPeople");
        return 0;
    }
    if (strcmp(name, "mdb-export") == 0 && argc == 3) {
        if (strcmp(argv[2], "People") == 0 && says(argv[1], "export-crash"))
            raise(SIGSEGV);
        puts("Id");
        return 0;
    }
    return 2;
}
