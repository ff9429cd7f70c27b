// Writes the list files at once or on a background thread. The hit counters
// are saved while mail is judged; each save writes the whole file and waits
// for the disk twice, which the judging should not wait for. Every save of a
// list takes a turn on the main thread when its bytes are made, and the
// newest bytes win: a background write whose turn is older than the file's
// last write is skipped, so that an edit or the shut-down's save, written at
// once, is never overwritten by older counts still on their way.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace pelorin::records {

// The place of a save in line; take it when its bytes are made.
uint64_t takeTurn();

// Writes now, after a background write in progress (through replaceFile).
// False when the write failed (its system error in `error` when asked);
// true also when a newer save was written.
bool writeInTurn(const QString& path, const QByteArray& bytes, uint64_t turn, int* error = nullptr);

// Writes on the background thread; `done` (given whether the write
// succeeded) runs afterwards in the main thread's event loop. Without an
// application object the write is made at once.
void writeInBackground(const QString& path, QByteArray bytes, uint64_t turn,
                       std::function<void(bool written)> done);

// Waits until every background write has ended.
void waitForBackgroundWrites();

// A list's save in turn, now or in the background, telling a failure and
// its cause (save_failures.h) and noting a success.
void saveList(const QString& path, const QByteArray& bytes);
void saveListInBackground(const QString& path, QByteArray bytes);

}  // namespace pelorin::records
