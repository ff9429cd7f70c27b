// The published C interface of the native mail-services library.
//
// Texts are zero-terminated 8-bit strings in the system code page (949);
// "int" is a signed 32-bit integer. Callers bind these by name at first call.
#pragma once

#include <cstdint>

#include "platform/core/unknown.h"
#include "platform/core/window.h"

#define PELORIN_EXPORT extern "C" __attribute__((visibility("default")))

// IMAP server
PELORIN_EXPORT void InitImapServer(platform::HWND hostWindow, const char* mailboxRoot);
PELORIN_EXPORT void UnInitImapServer();
PELORIN_EXPORT int32_t ImapServerStart(const char* host, int32_t port);
PELORIN_EXPORT int32_t ImapServerStop();
PELORIN_EXPORT int32_t SaveTempFileToImap(const char* folder, const char* filePath, int32_t seen,
                                          int32_t answered, int32_t flagged, int32_t deleted,
                                          int32_t draft, int32_t recent);

// Address book
PELORIN_EXPORT int32_t LoadWabContent();
PELORIN_EXPORT int32_t MoveNextEmail();
PELORIN_EXPORT int32_t GetWabEmail(char* buffer, int32_t size);
PELORIN_EXPORT void ClearWabContent();

// Matching
PELORIN_EXPORT int32_t CompareData(char* text, char* pattern, int32_t mode);
PELORIN_EXPORT int32_t RegularExpression(const char* text, const char* pattern);
PELORIN_EXPORT int32_t CheckHeader_FromName(int32_t handle, char* pattern, int32_t mode);
PELORIN_EXPORT int32_t CheckHeader_FromEmail(int32_t handle, char* pattern, int32_t mode);
PELORIN_EXPORT int32_t CheckHeader_ToName(int32_t handle, char* pattern, int32_t mode);
PELORIN_EXPORT int32_t CheckHeader_ToEmail(int32_t handle, char* pattern, int32_t mode);
PELORIN_EXPORT int32_t CheckHeader_Subject(int32_t handle, char* pattern, int32_t mode);

// Header records
PELORIN_EXPORT int32_t MakeHeaderInfo(const char* mailFilePath);
PELORIN_EXPORT int32_t GetHeader_DataSize(int32_t handle, const char* fieldName);
PELORIN_EXPORT int32_t GetHeader_Data(int32_t handle, const char* fieldName, char* buffer,
                                      int32_t size);
PELORIN_EXPORT int32_t ReleaseHeaderInfo(int32_t handle);

// Mail sending
PELORIN_EXPORT int32_t SendWarnMail(const char* server, int32_t port, const char* from,
                                    const char* to, const char* subject, const char* body);
PELORIN_EXPORT int32_t SendHtmlMail(const char* server, int32_t port, const char* from,
                                    const char* to, const char* subject, const char* body);
PELORIN_EXPORT int32_t MailServerTest(const char* server, int32_t port);

// Mail session hand-over from a host (an interface pointer with Release).
PELORIN_EXPORT int32_t SetMAPISession(IUnknown* session);
