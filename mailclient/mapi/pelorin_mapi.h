/* The mail-access library (libPelorinMapi.so): plain C exports over the mail
 * client's profile, for the add-in and the shared classes, which bind them by
 * name at first call.
 *
 * Texts are zero-terminated 8-bit strings in the system code page (949);
 * characters without a mapping become "?". Calls are meant for one thread (the
 * mail client's user-interface thread); they are serialised inside anyway.
 * No C++ exception leaves a call.
 *
 * Choices made here:
 * - Profile: OutlookLogon opens, in this order, the directory named by the
 *   environment variable PELORIN_MAIL_PROFILE, the directory in the registry
 *   value HKCU\Software\Pelorin\MailClient "Profile" (REG_SZ), or the default
 *   profile platform::paths::mailDir(). The directory must exist. The library
 *   keeps its own copy of the platform code, so a program that moved its home
 *   with a process-local override passes it through PELORIN_MAIL_PROFILE (or
 *   PELORIN_HOME) in the environment.
 * - OutlookLogon returns -1 (true) on success and 0 on failure; a second call
 *   while logged on keeps the open profile. GetMailMessage logs on by itself
 *   when nobody did, so a reader works also when the start-up's log-on was
 *   skipped. OutlookLogoff frees every handle still open.
 * - OpenMsgStoreList re-reads the stores and returns their number (-1 when the
 *   log-on fails); callers may ignore it.
 * - Handles are positive and count up from 1 within a log-on; a number is not
 *   handed out twice while the library is loaded, so a released or unknown
 *   handle never reaches another message. Every call with such a handle fails
 *   without touching the caller's buffers: sizes are -1, other results 0.
 * - GetMailStringSize counts the terminating zero. A mail has the texts 1, 2,
 *   4 and 7, a contact the texts 8, 10 and 11; any other id has no text (-1).
 *   A text the item lacks (no Reply-To, a contact with one address) is "".
 *   - 1: the sender's display name, or its address when the name is empty
 *     (the name the client shows); 2: the sender's address (From, else Sender).
 *   - 4: the header lines as they arrived (folded lines stay separate lines,
 *     encoded words are not decoded), joined by CR LF, without the empty line.
 *   - 7: the Reply-To addresses joined by "; ".
 * - GetMailStringData copies at most size - 1 bytes, never a half double-byte
 *   character, then a zero; it returns the number of text bytes copied, or -1
 *   (and writes nothing) for a bad handle, id, buffer or size.
 * - Recipients are the To, Cc and Bcc mailboxes (groups flattened); each
 *   type in the order of its header lines. OpenRecipients returns 1 for a mail and 0 for a contact
 * or a bad handle; the other recipient calls also work without it. Each type has its own walk
 * position; GotoFirstRecipients puts all three before the first recipient (returns 1, or 0 for a
 * bad handle).
 * - GetNextRecipient: on entry *emailSize and *nameSize are the buffer sizes;
 *   on return 1 they hold the number of text bytes written (without the zero).
 *   Texts are cut like GetMailStringData's. A recipient without a display
 *   name is named by its address. A bad handle, type, pointer or size returns
 *   0 and does not move the walk.
 */
#ifndef PELORIN_MAPI_H
#define PELORIN_MAPI_H

#include <stdint.h>

#ifdef __cplusplus
#define PELORIN_MAPI_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PELORIN_MAPI_EXPORT __attribute__((visibility("default")))
#endif

/* Recipient types of GetNextRecipient. */
enum { MAPI_TO = 1, MAPI_CC = 2, MAPI_BCC = 3 };

/* String ids of GetMailStringSize and GetMailStringData. */
enum {
    PELORIN_MAPI_SENDER_NAME = 1,
    PELORIN_MAPI_SENDER_EMAIL = 2,
    PELORIN_MAPI_TRANSPORT_HEADERS = 4,
    PELORIN_MAPI_REPLY_TO = 7,
    PELORIN_MAPI_CONTACT_EMAIL1 = 8,
    PELORIN_MAPI_CONTACT_EMAIL2 = 10,
    PELORIN_MAPI_CONTACT_EMAIL3 = 11
};

/* Buffer sizes the callers use for one recipient. */
enum { PELORIN_MAPI_EMAIL_SIZE = 100, PELORIN_MAPI_NAME_SIZE = 50 };

typedef struct RecipientCount {
    int32_t tocount;
    int32_t cccount;
    int32_t bcccount;
} RecipientCount;

PELORIN_MAPI_EXPORT int16_t OutlookLogon(void);
PELORIN_MAPI_EXPORT void OutlookLogoff(void);
PELORIN_MAPI_EXPORT int32_t OpenMsgStoreList(void);

PELORIN_MAPI_EXPORT int32_t GetMailMessage(const char* entryId);
PELORIN_MAPI_EXPORT int32_t GetMailStringSize(int32_t handle, int32_t stringId);
PELORIN_MAPI_EXPORT int32_t GetMailStringData(int32_t handle, int32_t stringId, char* buffer,
                                              int32_t bufferSize);
PELORIN_MAPI_EXPORT int32_t ReleaseMessage(int32_t handle);

PELORIN_MAPI_EXPORT int32_t OpenRecipients(int32_t handle);
PELORIN_MAPI_EXPORT int32_t GetRecipientsCount(int32_t handle, RecipientCount* counts);
PELORIN_MAPI_EXPORT int32_t GotoFirstRecipients(int32_t handle);
PELORIN_MAPI_EXPORT int32_t GetNextRecipient(int32_t handle, int32_t type, char* email,
                                             int32_t* emailSize, char* name, int32_t* nameSize);

#endif
