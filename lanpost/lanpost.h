/* lanpost: the Ethernet transport between Tavrel and its controllers.
 *
 * The caller hands lanpost one request at a time (KQP_PostPacket). lanpost
 * copies it, queues it per controller address, sends it over TCP or UDP,
 * waits for the matching reply with retries and time-outs, expands the two
 * file commands (8: display image, 11: firmware) into block transfers, and
 * answers the request's window with WM_KQP_REPLY or WM_KQP_ERROR, sent
 * synchronously through the platform layer (platform/Messages.h).
 *
 * Error codes carried by WM_KQP_ERROR are errno values. lanpost's own
 * refusals use: EINVAL for a malformed request or an unusable file
 * (shorter than its head, or giving no block), EBUSY when no connection to
 * the controller could be had (connection limit reached, all busy).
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

/* A window handle of the platform layer (platform::HWND); 0 = none. */
typedef uintptr_t KQP_HWND;

#define WM_KQP_ERROR 2024 /* wParam: error code, lParam: the request's tag */
#define WM_KQP_REPLY 2025 /* wParam: const KQP_Reply*, lParam: the request's tag */

enum {
    KQP_TRANSPORT_TCP = 0,
    KQP_TRANSPORT_UDP = 1
};

/* KQP_Status: 0 success, 1 no answer (set by lanpost), 2..11 from the controller. */
enum {
    KQP_STATUS_OK = 0,
    KQP_STATUS_NO_ANSWER = 1
};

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
    uint32_t address;    /* the address the request went to, never the sender's */
    uint32_t command;    /* reply command without bit 7; on a time-out the request's */
    uint16_t status;     /* KQP_Status */
    uint16_t word2;      /* the reply's word2 (acknowledged block); 0 on a time-out */
    const void* data;    /* reply data, valid only while the message is handled; or NULL */
    uint32_t length;     /* number of reply data bytes */
    uint32_t reserved;   /* always 0 */
} KQP_Reply;

/* Starts lanpost; `window` receives notifications whose own window is gone.
 * True when started (also when it already was). */
LANPOST_API uint8_t KQP_Startup(KQP_HWND window);

/* Copies and queues one request; never blocks on the network. Always 0. */
LANPOST_API int32_t KQP_PostPacket(const KQP_Packet* packet);

/* Stops the dispatcher and every connection; returns 0. Notifications being
 * delivered are abandoned, so this never waits for the caller's own thread; a
 * handler already running keeps its reply and the reply's data until it
 * returns. */
LANPOST_API int32_t KQP_Release(void);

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
