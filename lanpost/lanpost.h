/* lanpost: the Ethernet transport between Tavrel and its controllers.
 *
 * This header is plain C (C11 or later, or C++); it needs nothing else of
 * Tavrel. Link with liblanpost.
 *
 * The caller hands lanpost one request at a time (KQP_PostPacket). lanpost
 * copies it, queues it per controller address, sends it over TCP or UDP,
 * waits for the matching reply with retries and time-outs, expands the two
 * file commands (8: display image, 11: firmware) into block transfers, and
 * answers the request's window with WM_KQP_REPLY or WM_KQP_ERROR.
 *
 * Where the answers go. A "window" (KQP_HWND) is either
 *   - a window of Tavrel's platform layer (platform/Messages.h, C++): the
 *     notification is sent synchronously and runs on the thread that owns the
 *     window, which must keep pumping its messages; or
 *   - a callback registered with KQP_RegisterCallback (C): it runs on
 *     lanpost's own thread that delivers the notification (a connection's
 *     worker, or the caller's thread for a request refused at once). Calls of
 *     one callback never overlap; a refusal of a request posted from inside
 *     the callback calls it again, nested, before KQP_PostPacket returns.
 * Either way the delivering worker waits until the handler has returned, so
 * a slow handler holds up further answers of that controller. A handler may
 * post further requests. A callback must not call KQP_Release (it runs on a
 * thread that KQP_Release waits for).
 * A notification whose window is gone goes to the window given to
 * KQP_Startup, or is dropped when that is gone too.
 *
 * Replies. A reply answers a request only when it carries the request's
 * command with bit 7 set and, for UDP, comes from the controller asked (its
 * address and the controller port); a broadcast takes answers from any
 * controller, and each reply names the controller that sent it. Other
 * datagrams are ignored. The protocol carries no sequence number: a late
 * repeat of an answer from the same controller to the same command can still
 * be taken for the answer to the next such request. Only block
 * acknowledgements of a transfer carry a number lanpost checks: one naming any
 * block but the one in flight is ignored.
 *
 * Which notification ends a request. Every request taken by KQP_PostPacket
 * gets exactly one final notification, after which its tag is not used again
 * (unless KQP_Release drops it first):
 *   - a WM_KQP_REPLY ends its request, except
 *       . command 17 (find controllers): each status-0 reply names one
 *         controller; the search ends with a status-1 reply;
 *       . commands 8 and 11 (transfers): lanpost reports each step (8, 9, 10
 *         per block; 11, 12, 13 per block) with status 0, and 11 with status
 *         9 before it announces again; the transfer ends with the reply to its
 *         end frame (15 or 16) or with the first reply of any other non-zero
 *         status (1 included: a step without an answer);
 *   - a WM_KQP_ERROR ends its request, except a TCP connect or receive that
 *     fails: the first failed connect of a request is reported (for example
 *     ECONNREFUSED, 111), then lanpost connects again every second, and a
 *     failed receive is reported before it connects again; the request then
 *     still ends with its WM_KQP_REPLY, status 1 when its 9990 ms ran out.
 *     A program that waits for "the answer" waits for that reply.
 *
 * When a refusal comes. KQP_PostPacket itself checks only what the packet
 * says: KQP_ERROR_NOT_STARTED, KQP_ERROR_BAD_REQUEST for a malformed packet,
 * KQP_ERROR_NO_ADDRESS. Everything else arrives later as a WM_KQP_ERROR after
 * the call returned 0: KQP_ERROR_BUSY when the request is routed, and for
 * commands 8 and 11 every error of the file (opening or reading it, ENOENT,
 * EACCES, KQP_ERROR_NOT_A_FILE, EISDIR, KQP_ERROR_FILE_TOO_BIG,
 * KQP_ERROR_NOT_FIRMWARE, and KQP_ERROR_BAD_REQUEST for an image too short for
 * its head or giving no block) when the transfer starts. The file is read
 * then, not when it is posted: keep it until its request has ended.
 *
 * Pace and concurrency. Posted requests wait in one queue and are routed to
 * their controller's connection one at a time, at most one every 100 ms
 * (scaled by LANPOST_TIME_SCALE): a program can plan on at most 10 requests
 * started a second, however many it posts at once. Requests to one address
 * and transport run one after another in the order posted. Up to 20 TCP
 * connections (20 controllers) work at once, but only one UDP connection:
 * while a UDP request (a broadcast included) is queued or in flight, a UDP
 * request to another address is refused with KQP_ERROR_BUSY; post it from the
 * handler of the first one's final notification, or use TCP.
 *
 * Release. KQP_Release stops everything: requests still queued or in flight
 * are dropped without a notification; a notification being delivered to a
 * window that is not handling it is abandoned; a handler already running
 * keeps its reply and the reply's data until it returns.
 *
 * Environment read by KQP_Startup (for tests and labs; unset = normal use):
 *   LANPOST_BROADCAST_ADDR   IPv4 text; where requests to 255.255.255.255 go
 *   LANPOST_CONTROLLER_PORT  the controllers' port (6101)
 *   LANPOST_LOCAL_UDP_PORT   the local UDP port (6102; 0 = any free port). When
 *                            it is taken, a free port is used and the failed
 *                            bind is kept as the last error.
 *   LANPOST_LOCAL_ADDR       IPv4 text; local address the sockets bind to
 *   LANPOST_TIME_SCALE       factor applied to every time-out and pause (1.0)
 */
#ifndef LANPOST_LANPOST_H
#define LANPOST_LANPOST_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define LANPOST_API __declspec(dllexport)
#else
#define LANPOST_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A platform window or a registered callback; 0 = none. */
typedef uintptr_t KQP_HWND;

/* Notifications: message number, wParam, and the request's tag as lParam. */
#define WM_KQP_ERROR 2024 /* wParam: an error code (below, or an errno value of the system) */
#define WM_KQP_REPLY 2025 /* wParam: const KQP_Reply*, valid only while the notification is handled */

/* Error codes of WM_KQP_ERROR and of KQP_PostPacket's result. lanpost's own
 * refusals use these; any other value is the errno of a failed system call
 * (socket, connect, receive, or opening and reading a request's file). */
#define KQP_ERROR_NOT_STARTED  ENOTCONN     /* lanpost not started: posted before KQP_Startup, after KQP_Release or during it */
#define KQP_ERROR_BAD_REQUEST  EINVAL       /* no packet (NULL); transport not 0/1; command outside 1..127; more than
                                               KQP_MAX_DATA bytes; NULL data with a length; an image too short
                                               for its head or giving no block */
#define KQP_ERROR_NO_ADDRESS   EDESTADDRREQ /* address 0.0.0.0, which names no controller */
#define KQP_ERROR_BUSY         EBUSY        /* every connection of the transport is busy (20 TCP, 1 UDP); sent when
                                               the request is routed, never returned by KQP_PostPacket */
#define KQP_ERROR_FILE_TOO_BIG EFBIG        /* a file needing more than 65535 blocks */
#define KQP_ERROR_NOT_FIRMWARE ENOEXEC      /* a command-11 file that is not firmware (no "KQ" head, or no body) */
#define KQP_ERROR_NOT_A_FILE   ENODEV       /* a command 8 or 11 file that is a FIFO, device or socket (EISDIR: a folder) */

enum {
    KQP_TRANSPORT_TCP = 0,
    KQP_TRANSPORT_UDP = 1
};

/* KQP_Reply.status: 0 success, 1 no answer (set by lanpost), 2..11 from the controller. */
enum {
    KQP_STATUS_OK = 0,
    KQP_STATUS_NO_ANSWER = 1,            /* lanpost gave up: UDP after five sends (9090 ms), TCP after 9990 ms */
    KQP_STATUS_UNKNOWN_COMMAND = 2,      /* after command 15: the image was already there, reported as 0 */
    KQP_STATUS_DATA_LENGTH_ERROR = 3,
    KQP_STATUS_FILE_MISMATCH = 4,
    KQP_STATUS_FILE_PARAMETERS_ERROR = 5,
    KQP_STATUS_PACKET_ERROR = 6,
    KQP_STATUS_MODULE_MISMATCH = 7,
    KQP_STATUS_WAIT_FOR_INITIALIZATION = 9, /* after command 11: lanpost waits 3 s and announces again */
    KQP_STATUS_SYSTEM_BUSY = 10,
    KQP_STATUS_INCOMPLETE_WRITE = 11
};

/* Commands (KQP_Packet.command): word1/word2 are 0 unless given; numbers in the
 * data are big-endian.
 *   1  set the clock        data: 4 bytes, local time as seconds since 1970 (a 5th byte 0xAA in maker mode)
 *   2  brightness schedule  data: 17 bytes
 *   3  timed on/off         data: 7 bytes
 *   4  read parameters      no data; reply: the 200-byte display image head
 *   5  firmware version     no data; reply: the version text
 *   7  manufacture date     no data; reply: 4 bytes, seconds since 1970
 *   8  send display image   data: the file's path, zero-terminated; answered per step by 8, 9, 10 (word2 block), 15
 *  11  update firmware      data: the firmware file's path, zero-terminated; answered by 11, 12 (word2 block count),
 *                           13 (word2 block), 16
 *  14  set network address  word1 15 (with MAC) or 7; data: 28 or 20 bytes
 *  17  find controllers     UDP to 255.255.255.255, no data; one reply per controller (data: its record, MAC first),
 *                           ending with a status-1 reply
 *  18  clear display data   no data
 *  19  screen test          word1: the test code; no data
 * Commands 9, 10, 12, 13, 15 and 16 are sent by lanpost during transfers. */

/* Largest number of data bytes one request (or reply) frame carries. */
#define KQP_MAX_DATA 1488

typedef struct KQP_Packet {
    uint32_t transport;  /* KQP_TRANSPORT_TCP or KQP_TRANSPORT_UDP */
    uint32_t command;    /* 1..127; the low byte goes on the wire */
    uint16_t word1;
    uint16_t word2;
    uint32_t address;    /* IPv4, network byte order; 255.255.255.255 = broadcast */
    const void* data;    /* request data or NULL; commands 8 and 11: a zero-terminated path */
    uint32_t length;     /* number of data bytes */
    KQP_HWND window;     /* receives this request's notifications */
    uint32_t tag;        /* returned as lParam of every notification */
} KQP_Packet;

typedef struct KQP_Reply {
    uint32_t address;    /* the controller that answered; on a time-out the address asked */
    uint32_t command;    /* reply command without bit 7; on a time-out the request's */
    uint16_t status;     /* KQP_STATUS_* */
    uint16_t word2;      /* the reply's word2 (acknowledged block); 0 on a time-out */
    const void* data;    /* reply data, valid only while the message is handled; or NULL */
    uint32_t length;     /* number of reply data bytes */
    uint32_t reserved;   /* always 0 */
} KQP_Reply;

/* A C handler of notifications: `message` is WM_KQP_REPLY (wParam a
 * const KQP_Reply*) or WM_KQP_ERROR (wParam the error code). */
typedef void (*KQP_Callback)(void* context, uint32_t message, uintptr_t wParam, uint32_t tag);

/* Starts lanpost; `window` receives notifications whose own window is gone.
 * True when started (also when it already was). */
LANPOST_API uint8_t KQP_Startup(KQP_HWND window);

/* Copies and queues one request; never blocks on the network. Returns 0 when
 * the request was taken; otherwise KQP_ERROR_NOT_STARTED, KQP_ERROR_BAD_REQUEST
 * or KQP_ERROR_NO_ADDRESS, which has also been sent as WM_KQP_ERROR to the
 * request's window before the call returns (except for a NULL packet, which
 * has no window). A request taken may still be refused later (KQP_ERROR_BUSY,
 * a file's error): see "When a refusal comes" above. */
LANPOST_API int32_t KQP_PostPacket(const KQP_Packet* packet);

/* Stops the dispatcher and every connection; returns 0. Notifications being
 * delivered are abandoned, so this never waits for the caller's own thread; a
 * handler already running keeps its reply and the reply's data until it
 * returns. */
LANPOST_API int32_t KQP_Release(void);

/* Registers a C handler; returns the handle to use as KQP_Packet.window (or
 * as KQP_Startup's window), or 0 when `callback` is NULL. `context` is passed
 * back unchanged. */
LANPOST_API KQP_HWND KQP_RegisterCallback(KQP_Callback callback, void* context);

/* Removes a registration. When it returns, the callback is not running (other
 * than on the calling thread itself) and is never called again. */
LANPOST_API void KQP_UnregisterCallback(KQP_HWND handle);

#ifdef __cplusplus
} /* extern "C" */

static_assert(offsetof(KQP_Packet, transport) == 0);
static_assert(offsetof(KQP_Packet, command) == 4);
static_assert(offsetof(KQP_Packet, word1) == 8);
static_assert(offsetof(KQP_Packet, word2) == 10);
static_assert(offsetof(KQP_Packet, address) == 12);
static_assert(offsetof(KQP_Packet, data) == 16);
static_assert(offsetof(KQP_Reply, address) == 0);
static_assert(offsetof(KQP_Reply, command) == 4);
static_assert(offsetof(KQP_Reply, status) == 8);
static_assert(offsetof(KQP_Reply, word2) == 10);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(KQP_Packet, length) == 20);
static_assert(offsetof(KQP_Packet, window) == 24);
static_assert(offsetof(KQP_Packet, tag) == 28);
static_assert(sizeof(KQP_Packet) == 32);
static_assert(offsetof(KQP_Reply, data) == 12);
static_assert(offsetof(KQP_Reply, length) == 16);
static_assert(offsetof(KQP_Reply, reserved) == 20);
static_assert(sizeof(KQP_Reply) == 24);
#else
/* 64-bit: pointers and handles widen to 8 bytes at their natural alignment. */
static_assert(offsetof(KQP_Packet, length) == 24);
static_assert(offsetof(KQP_Packet, window) == 32);
static_assert(offsetof(KQP_Packet, tag) == 40);
static_assert(sizeof(KQP_Packet) == 48);
static_assert(offsetof(KQP_Reply, data) == 16);
static_assert(offsetof(KQP_Reply, length) == 24);
static_assert(offsetof(KQP_Reply, reserved) == 28);
static_assert(sizeof(KQP_Reply) == 32);
#endif
#endif /* __cplusplus */

#endif /* LANPOST_LANPOST_H */
