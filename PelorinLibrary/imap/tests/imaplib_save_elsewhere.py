"""Saves mail to another mailbox with Python's imaplib the way mail clients
do, then acts on the selected mailbox as they do after a save.

usage: imaplib_save_elsewhere.py PORT CASE
The mailbox root holds INBOX with the messages "in-1" and "in-2" and the
folder Work with "work-1" (subjects). CASE is one of:
  append-then-delete  SELECT INBOX, APPEND "work-2" to Work, then
                      STORE 1 +FLAGS (\\Deleted) and EXPUNGE: message 1 of
                      INBOX goes, Work keeps both of its messages.
  move-to-missing     SELECT INBOX, then move message 1 to the mailbox
                      Missing as a client saving a message does: COPY, or
                      APPEND of the fetched message, and only when that
                      succeeded \\Deleted and EXPUNGE. Both are answered
                      NO [TRYCREATE], so nothing is deleted.
Prints "CASE done"; the caller checks the folders on disk.
"""
import imaplib
import sys


def message(subject):
    return (f"From: Ann <ann@example.org>\r\nSubject: {subject}\r\n\r\n"
            f"body of {subject}\r\n").encode()


def expect(got, wanted, what):
    if got != wanted:
        raise AssertionError(f"{what}:\n got    {got!r}\n wanted {wanted!r}")


def move(client, number, target):
    """Copies message `number` to target (by COPY, then by APPEND of its
    bytes) and deletes the original only when a copy was made."""
    typ, data = client.copy(number, target)
    copied = typ == "OK"
    if not copied:
        expect(data[0].startswith(b"[TRYCREATE]"), True, f"COPY refused with {data!r}")
        typ, data = client.fetch(number, "(BODY.PEEK[])")
        expect(typ, "OK", "fetch before append")
        try:
            typ, data = client.append(target, None, None, data[0][1])
            copied = typ == "OK"
        except client.error as refused:
            expect(str(refused).find("[TRYCREATE]") >= 0, True, f"APPEND refused with {refused}")
    if copied:
        client.store(number, "+FLAGS", r"(\Deleted)")
        client.expunge()
    return copied


def main():
    port, case = int(sys.argv[1]), sys.argv[2]
    client = imaplib.IMAP4("127.0.0.1", port)
    client.login("user", "secret")
    expect(client.select("INBOX")[0], "OK", "select")
    if case == "append-then-delete":
        typ, _ = client.append("Work", r"(\Seen)", None, message("work-2"))
        expect(typ, "OK", "append to Work")
        typ, data = client.store("1", "+FLAGS", r"(\Deleted)")
        expect((typ, data[0].startswith(b"1 (FLAGS (\\Deleted ")), ("OK", True), "store on INBOX")
        typ, data = client.expunge()
        expect((typ, data), ("OK", [b"1"]), "expunge on INBOX")
    elif case == "move-to-missing":
        expect(move(client, "1", "Missing"), False, "move to a missing mailbox")
        typ, _ = client.status("Missing", "(MESSAGES)")
        expect(typ, "NO", "status of a missing mailbox")
    else:
        raise SystemExit(f"unknown case {case}")
    client.logout()
    print(f"{case} done")


if __name__ == "__main__":
    main()
