/* A C program that uses lanpost through its header alone: it registers a
 * callback, asks the controller named on the command line for its firmware
 * version by UDP and by TCP, and prints what it got. Exit status 0 when every
 * answer was right. The environment (LANPOST_*) points lanpost at loopback. */
#define _POSIX_C_SOURCE 200809L

#include <lanpost/lanpost.h>

#include <arpa/inet.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

typedef struct Answers {
    atomic_uint errorCode;  /* last WM_KQP_ERROR */
    atomic_uint errors;
    atomic_uint replies;    /* WM_KQP_REPLY with status 0 */
    atomic_uint lastTag;
    atomic_uint address;
    char version[64];       /* written before `replies` counts the reply */
} Answers;

static void OnNotification(void* context, uint32_t message, uintptr_t wParam, uint32_t tag)
{
    Answers* answers = (Answers*)context;
    if (message == WM_KQP_ERROR) {
        atomic_store(&answers->errorCode, (unsigned)wParam);
        atomic_fetch_add(&answers->errors, 1u);
        return;
    }
    if (message != WM_KQP_REPLY)
        return;
    const KQP_Reply* reply = (const KQP_Reply*)wParam;
    if (reply->status != KQP_STATUS_OK || reply->command != 5)
        return;
    /* The reply's data live only during this call: copy them. */
    size_t n = reply->length < sizeof answers->version - 1 ? reply->length : sizeof answers->version - 1;
    memcpy(answers->version, reply->data, n);
    answers->version[n] = '\0';
    atomic_store(&answers->address, reply->address);
    atomic_store(&answers->lastTag, tag);
    atomic_fetch_add(&answers->replies, 1u);
}

static int WaitForReplies(Answers* answers, unsigned count)
{
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 1000 && atomic_load(&answers->replies) < count; ++i)
        nanosleep(&step, NULL);
    return atomic_load(&answers->replies) >= count;
}

static int Check(int ok, const char* what)
{
    if (!ok)
        fprintf(stderr, "lanpost C client: %s\n", what);
    return ok;
}

int main(int argc, char** argv)
{
    struct in_addr controller;
    if (argc != 2 || inet_pton(AF_INET, argv[1], &controller) != 1) {
        fprintf(stderr, "usage: %s controller-address\n", argv[0]);
        return 2;
    }
    static Answers answers;
    int ok = 1;

    const KQP_HWND window = KQP_RegisterCallback(OnNotification, &answers);
    ok &= Check(window != 0, "no handle for the callback");
    ok &= Check(KQP_RegisterCallback(NULL, NULL) == 0, "a NULL callback was registered");

    KQP_Packet request = {KQP_TRANSPORT_UDP, 5, 0, 0, controller.s_addr, NULL, 0, window, 1};
    ok &= Check(KQP_PostPacket(&request) == KQP_ERROR_NOT_STARTED, "posting before start-up was not refused");
    ok &= Check(atomic_load(&answers.errors) == 1 && atomic_load(&answers.errorCode) == KQP_ERROR_NOT_STARTED,
                "the refusal did not reach the callback");
    ok &= Check(KQP_PostPacket(NULL) == KQP_ERROR_BAD_REQUEST, "a NULL packet was not refused");

    ok &= Check(KQP_Startup(window) == 1, "start-up failed");

    request.tag = 2;
    ok &= Check(KQP_PostPacket(&request) == 0, "the UDP request was refused");
    ok &= Check(WaitForReplies(&answers, 1), "no answer by UDP");
    request.transport = KQP_TRANSPORT_TCP;
    request.tag = 3;
    ok &= Check(KQP_PostPacket(&request) == 0, "the TCP request was refused");
    ok &= Check(WaitForReplies(&answers, 2), "no answer by TCP");
    ok &= Check(atomic_load(&answers.lastTag) == 3, "the answer carried another tag");
    ok &= Check(atomic_load(&answers.address) == controller.s_addr, "the answer named another controller");

    request.address = 0;
    ok &= Check(KQP_PostPacket(&request) == KQP_ERROR_NO_ADDRESS, "a request to 0.0.0.0 was not refused");

    ok &= Check(KQP_Release() == 0, "release failed");
    KQP_UnregisterCallback(window);
    printf("version %s\n", answers.version);
    return ok ? 0 : 1;
}
