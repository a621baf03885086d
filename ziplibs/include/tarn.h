/* tarn.h: the binary interface of the zip libraries libtarnzip.so and libtarnunzip.so.
 *
 * Each library exports one entry:
 *
 *   uint32_t tarnzip  (int32_t version, int32_t count, const char *const *args,
 *                      tarn_callback cb, void *user);
 *   uint32_t tarnunzip(int32_t version, int32_t count, const char *const *args,
 *                      tarn_callback cb, void *user);
 *
 * version must be TARN_INTERFACE_VERSION (100), otherwise the result is 500 and nothing happens.
 * args[0] is the password text (empty: none); the switches, the archive name, names and trailing
 * options follow in command-line style. The result code is in the low 16 bits; the high 16 bits
 * are zero.
 *
 * The callback is called only on the thread that called the entry, and only inside that call.
 * Its return value is 1 to stop the operation at once, 0 to go on. `data` points at the record
 * named for each message below; every pointer inside a record is valid only for the duration of
 * that callback. Texts are UTF-8, entry names use '/' between folders.
 */
#ifndef TARN_H
#define TARN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TARN_BUILDING_LIBRARY)
#define TARN_EXPORT __attribute__((visibility("default")))
#else
#define TARN_EXPORT
#endif

#define TARN_INTERFACE_VERSION 100

typedef int32_t (*tarn_callback)(int32_t message, void *data, void *user);

/* Messages. */
enum {
    TARN_MSG_REPLACE = 10,        /* tarn_replace: an extracted file already exists */
    TARN_MSG_TESTING = 50,        /* tarn_stats */
    TARN_MSG_EXTRACTING = 60,     /* tarn_stats */
    TARN_MSG_COUNT = 70,          /* int32_t: entries the operation will process */
    TARN_MSG_LISTING = 80,        /* tarn_stats */
    TARN_MSG_DONE = 90,           /* tarn_stats: final record of an entry */
    TARN_MSG_PASSWORD = 100,      /* tarn_password */
    TARN_MSG_NEW_DISK = 110,      /* int32_t: the disk number needed next */
    TARN_MSG_ENTRY_COMMENT = 120, /* tarn_entry_comment (never sent by these libraries) */
    TARN_MSG_COMMENT = 130,       /* tarn_comment_delivered */
    TARN_MSG_COMMENT_WANTED = 140,/* tarn_comment_wanted */
    TARN_MSG_UPDATING = 1000,     /* tarn_stats: an entry is replaced */
    TARN_MSG_ADDING = 1010,       /* tarn_stats: a new entry */
    TARN_MSG_DELETING = 1020,     /* data is the const char * name itself */
    TARN_MSG_STATUS = 1030,       /* tarn_stats: progress within the current entry */
    TARN_MSG_SKIPPING = 1060,     /* tarn_skipping */
    TARN_MSG_FIXING = 1070        /* data is the const char * name itself */
};

/* Attribute bits of tarn_stats.attributes. */
enum {
    TARN_ATTR_READONLY = 1,
    TARN_ATTR_HIDDEN = 2,
    TARN_ATTR_SYSTEM = 4,
    TARN_ATTR_VOLUME = 8,
    TARN_ATTR_DIRECTORY = 16,
    TARN_ATTR_ARCHIVE = 32
};

/* Skip reasons of tarn_skipping.reason. */
enum {
    TARN_SKIP_NOT_FOUND = 0,
    TARN_SKIP_UNKNOWN_METHOD = 1,
    TARN_SKIP_BAD_CRC = 2,
    TARN_SKIP_UP_TO_DATE = 3,
    TARN_SKIP_CANNOT_OPEN = 4,
    TARN_SKIP_PASSWORD = 5,
    TARN_SKIP_CORRUPT = 6
};

/* Password query status (tarn_password.status). */
enum { TARN_PWD_SKIP = 0, TARN_PWD_SKIP_ALL = 1, TARN_PWD_TRY = 2 };

#define TARN_NAME_BUFFER 256     /* 255 characters and the terminator */
#define TARN_PASSWORD_BUFFER 81  /* 80 characters and the terminator */
#define TARN_COMMENT_BUFFER 65536

typedef struct tarn_stats {
    const char *name;
    uint64_t size;            /* uncompressed bytes */
    uint64_t compressed_size;
    uint64_t processed;       /* bytes of the current entry done so far */
    uint32_t attributes;      /* TARN_ATTR_* */
    uint32_t dos_datetime;    /* local time, date in the upper 16 bits */
    int32_t spare1;
    uint8_t ratio;            /* space saved, percent 0..100 */
    uint8_t progress;         /* percent of the current entry done, 0..100 */
    uint8_t spare_byte;
    uint8_t spare_flag;
    const char *comment;      /* entry comment characters, not terminated */
    uint8_t comment_length;
    int64_t mtime;            /* modification time, seconds since 1970 UTC */
} tarn_stats;

typedef struct tarn_replace {
    const char *name;
    char *new_name;           /* TARN_NAME_BUFFER bytes; empty on entry */
    uint8_t decision;         /* 1 replace, 0 keep; in and out */
} tarn_replace;

typedef struct tarn_password {
    const char *name;
    char *password;           /* TARN_PASSWORD_BUFFER bytes; empty on entry */
    uint8_t status;           /* TARN_PWD_*; in and out */
} tarn_password;

typedef struct tarn_entry_comment {
    const char *name;
    char *comment;            /* 255 bytes, no terminator */
    uint8_t length;           /* written by the callback */
} tarn_entry_comment;

typedef struct tarn_comment_delivered {
    const char *text;
    uint16_t length;
} tarn_comment_delivered;

typedef struct tarn_comment_wanted {
    char *buffer;             /* TARN_COMMENT_BUFFER bytes */
    uint16_t length;          /* written by the callback */
    int32_t given;            /* set to 1 by the callback */
} tarn_comment_wanted;

typedef struct tarn_skipping {
    const char *name;
    uint8_t reason;           /* TARN_SKIP_* */
} tarn_skipping;

typedef uint32_t (*tarn_entry)(int32_t version, int32_t count, const char *const *args,
                               tarn_callback cb, void *user);

TARN_EXPORT uint32_t tarnzip(int32_t version, int32_t count, const char *const *args,
                             tarn_callback cb, void *user);
TARN_EXPORT uint32_t tarnunzip(int32_t version, int32_t count, const char *const *args,
                               tarn_callback cb, void *user);

#ifdef __cplusplus
}
#endif

#endif
