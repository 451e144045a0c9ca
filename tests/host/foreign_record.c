/* Lays out a host record byte by byte, as a host written in another language does, without
   the project's header, and calls the entry with it. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef void (*Entry)(const void *record);

/* A host string: 4-byte length, characters, 0 byte. Returns the pointer to the characters. */
static const char *hostString(const char *text)
{
    const int32_t length = (int32_t)strlen(text);
    char *block = malloc(sizeof(length) + (size_t)length + 1);
    memcpy(block, &length, sizeof(length));
    memcpy(block + sizeof(length), text, (size_t)length + 1);
    return block + sizeof(length);
}

static void putReference(unsigned char *record, size_t offset, const char *text)
{
    const char *reference = text ? hostString(text) : NULL;
    memcpy(record + offset, &reference, sizeof(reference));
}

static void freeReference(const unsigned char *record, size_t offset)
{
    const char *reference;
    memcpy(&reference, record + offset, sizeof(reference));
    if (reference)
        free((char *)reference - sizeof(int32_t));
}

void callWithForeignRecord(Entry entry,
                           const char *const lines[10],
                           uint8_t mode,
                           const char *startText)
{
    const size_t ref = sizeof(void *);
    unsigned char record[17 * sizeof(void *)];
    memset(record, 0xAB, sizeof(record)); /* the unread gap and padding hold garbage */
    for (size_t i = 0; i < 10; ++i)
        putReference(record, i * ref, lines[i]);
    record[15 * ref] = mode;
    putReference(record, 16 * ref, startText);
    entry(record);
    for (size_t i = 0; i < 10; ++i)
        freeReference(record, i * ref);
    freeReference(record, 16 * ref);
}
