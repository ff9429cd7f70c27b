"""Walks every command of the server in its three states with Python's
imaplib and checks the exact response lines.

usage: imaplib_walk.py PORT
The mailbox root must hold an empty INBOX folder. Prints "walk complete" at
the end; any difference raises with the lines received.
"""
import imaplib
import re
import sys

NOT_IMPLEMENTED = "아직 구현하지 않은 명령어입니다.".encode("cp949")


class Recorder(imaplib.IMAP4):
    """imaplib client that keeps every line the server sends."""

    def __init__(self, port):
        self.lines = []
        super().__init__("127.0.0.1", port)

    def _get_line(self):
        line = super()._get_line()
        self.lines.append(line)
        return line

    def take(self):
        lines, self.lines = self.lines, []
        return lines


def untag(lines):
    """The lines with the tag of the last one removed."""
    *head, last = lines
    return head + [b"TAG " + last.split(b" ", 1)[1]]


def command(client, name, *args, state=None):
    """Runs a command through imaplib (bypassing its client-side state
    checks when state is given) and returns the lines received."""
    kept = client.state
    if state:
        client.state = state
    try:
        client._simple_command(name, *args)
    except client.error:
        pass  # a BAD answer; its line is recorded
    finally:
        if state:
            client.state = kept
        # Untagged data is read from the recorded lines; imaplib would
        # otherwise refuse commands after a READ-ONLY answer.
        client.untagged_responses.clear()
    return untag(client.take())


def raw(client, text):
    """Sends one line as written and returns the lines up to the tagged one."""
    tag = text.split(b" ", 1)[0]
    client.send(text + b"\r\n")
    while not client._get_line().startswith(tag + b" "):
        pass
    return untag(client.take())


def expect(got, wanted, what):
    if got != wanted:
        raise AssertionError(f"{what}:\n got    {got!r}\n wanted {wanted!r}")


def message(sender, subject, body, size=None):
    text = (f"From: {sender}\r\nTo: Box <box@example.org>\r\nSubject: {subject}\r\n"
            f"Date: Tue, 08 Dec 2026 09:30:05 +0000\r\nMessage-ID: <{subject}@example.org>\r\n"
            f"\r\n{body}\r\n").encode()
    if size is not None:
        text = text[:-2] + b"x" * (size - len(text)) + b"\r\n"
        assert len(text) == size
    return text


def main():
    port = int(sys.argv[1])
    c = Recorder(port)
    lines = c.take()
    expect(lines[0], b"* OK localhost IMAP4rev1 v1.0 server ready", "greeting")
    expect(untag(lines[1:]), [b"* CAPABILITY IMAP4rev1", b"TAG OK CAPABILITY completed"],
           "capability at connect")

    # Not authenticated.
    expect(raw(c, b"a1 capability"),
           [b"* CAPABILITY IMAP4rev1", b"TAG OK CAPABILITY completed"], "lower-case capability")
    expect(command(c, "NOOP"), [b"TAG OK NOOP completed"], "noop without a folder")
    expect(command(c, "SELECT", "INBOX", state="AUTH"), [b"TAG BAD " + NOT_IMPLEMENTED],
           "select before login")
    typ, data = c.login("anyone", "anything")
    expect((typ, untag(c.take())), ("OK", [b"TAG OK LOGIN completed"]), "login")

    # Authenticated.
    expect(command(c, "LOGIN", "again", "again", state="NONAUTH"),
           [b"TAG BAD " + NOT_IMPLEMENTED], "second login")
    expect(command(c, "FETCH", "1", "(UID)", state="SELECTED"), [b"TAG BAD " + NOT_IMPLEMENTED],
           "fetch before select")
    expect(command(c, "CREATE", "Work"), [b"TAG OK CREATE completed."], "create")
    expect(command(c, "CREATE", "Work"), [b"TAG BAD Can't create folder"], "create twice")
    expect(command(c, "CREATE", "Work/Sub"), [b"TAG OK CREATE completed."], "create below")
    expect(command(c, "CREATE", '""'), [b"TAG BAD CREATE Pasing Parameter"], "create empty")
    lines = command(c, "LIST", '""', '"*"')
    expect(sorted(lines[:-1]), [b'* LIST () "/" "INBOX"', b'* LIST () "/" "Work"',
                                b'* LIST () "/" "Work/Sub"'], "list")
    expect(lines[-1], b"TAG OK LIST completed.", "list done")
    expect(command(c, "LIST", '""', ""), [b"TAG BAD LIST parsing error."], "list without pattern")
    expect(command(c, "UNSUBSCRIBE", "Work/Sub"), [b"TAG OK UNSUBSCRIBE completed."],
           "unsubscribe")
    expect(command(c, "LSUB", '""', "*"), [b'* LSUB () "/" "Work"', b"TAG OK LSUB completed."],
           "lsub")
    expect(command(c, "SUBSCRIBE", "Nowhere"), [b"TAG NO Can't subscribe folder"],
           "subscribe a missing folder")
    expect(command(c, "SUBSCRIBE", "INBOX"), [b"TAG OK SUBSCRIBE completed."], "subscribe")
    expect(command(c, "RENAME", "Work/Sub", "Work/Old"), [b"TAG OK RENAME completed."], "rename")
    expect(command(c, "RENAME", "Nowhere", "Else"), [b"TAG NO Can't rename folder"],
           "rename a missing folder")
    expect(command(c, "DELETE", "Work/Old"), [b"TAG OK DELETE completed."], "delete")
    expect(command(c, "DELETE", "inbox"), [b"TAG NO Can't delete parameter."], "delete inbox")

    # APPEND with a literal of 200 bytes and \Seen, then two unseen messages, one
    # of them \Recent (APPEND sets only the flags given).
    first = message("Ann <ann@example.org>", "one", "first", size=200)
    # No mailbox is selected: no counts come with the answer.
    typ, _ = c.append("INBOX", r"(\Seen)", None, first)
    expect(untag(c.take()), [b"+ Ready", b"TAG OK APPEND completed."], "append")
    c.append("INBOX", r"(\Recent)", None, message("Bob <bob@example.org>", "two", "second"))
    c.append("INBOX", r"(\Flagged)", None, message('"Kim, Cy" <cy@example.org>', "three", "third"))
    c.take()
    expect(command(c, "APPEND", "INBOX", r"(\Seen)"), [b"TAG BAD invalid arg"], "append no literal")
    expect(command(c, "STATUS", "INBOX", "(MESSAGES UNSEEN)"),
           [b"* STATUS INBOX (MESSAGES 3 UNSEEN 2 )", b"TAG OK STATUS completed."], "status")

    # EXAMINE and SELECT.
    expect(command(c, "EXAMINE", "INBOX"), [
        b"* 3 EXISTS", b"* 1 RECENT", b"* OK [UNSEEN 2] Message 2 is the first unseen.",
        b"* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
        b"* OK [PERMANENTFLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)] No user defined flags",
        b"TAG OK [READ-ONLY] EXAMINE completed."], "examine")
    expect(command(c, "SELECT", '"~/INBOX"'), [
        b"* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
        b"* 3 EXISTS", b"* 1 RECENT", b"* OK [UNSEEN 2] Message 2 is the first unseen.",
        b"* OK [PERMANENTFLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)] No user defined flags",
        b"TAG OK [READ-WRITE] SELECT completed."], "select")
    expect(command(c, "SELECT", '""'), [b"TAG NO SELECT parsing error"], "select empty")

    # Selected: FETCH.
    c.state = "SELECTED"
    expect(command(c, "UID", "FETCH", "1:*", "(UID FLAGS)"), [
        b"* 1 FETCH (UID 1 FLAGS (\\Seen ) )",
        b"* 2 FETCH (UID 2 FLAGS (\\Recent ) )",
        b"* 3 FETCH (UID 3 FLAGS (\\Flagged ) )",
        b"TAG OK UID FETCH completed."], "uid fetch")
    expect(command(c, "FETCH", "*", "(FLAGS)"), [
        b"* 1 FETCH (FLAGS (\\Seen ) )", b"* 2 FETCH (FLAGS () )",
        b"* 3 FETCH (FLAGS (\\Flagged ) )", b"TAG OK FETCH completed."], "recent cleared")
    expect(command(c, "FETCH", "1:2,3", "(UID)")[:-1],
           [b"* 1 FETCH (UID 1 )", b"* 2 FETCH (UID 2 )", b"* 3 FETCH (UID 3 )"], "set list")
    expect(command(c, "FETCH", "3:1", "(UID)"), [b"TAG OK FETCH completed."], "reversed set")
    expect(command(c, "FETCH", "1", "()"), [b"TAG BAD parsing error"], "no items")
    lines = command(c, "FETCH", "1", "(RFC822.SIZE INTERNALDATE)")
    expect(re.fullmatch(rb'\* 1 FETCH \(RFC822\.SIZE 200 INTERNALDATE '
                        rb'"\d\d-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d \+0000" \)', lines[0]) is not None,
           True, f"size and date {lines[0]!r}")

    # Literals: the whole message and a header section.
    typ, data = c._simple_command("FETCH", "1", "(RFC822)")
    _, fetched = c._untagged_response(typ, data, "FETCH")
    expect(fetched[0], (b"1 (RFC822 {200}", first), "rfc822 literal")
    expect(untag(c.take())[-1], b"TAG OK FETCH completed.", "rfc822 done")
    typ, data = c._simple_command("FETCH", "2", "(BODY.PEEK[HEADER.FIELDS (FROM SUBJECT)])")
    _, fetched = c._untagged_response(typ, data, "FETCH")
    section = b"From: Bob <bob@example.org>\r\nSubject: two\r\n\r\n"
    expect(fetched[0], (b"2 (BODY[HEADER.FIELDS (FROM SUBJECT)] {%d}" % len(section),
                        section), "header fields")
    c.take()
    expect(command(c, "FETCH", "2", "(FLAGS)")[0], b"* 2 FETCH (FLAGS () )", "peek keeps unseen")
    typ, data = c._simple_command("FETCH", "2", "(BODY[])")
    _, fetched = c._untagged_response(typ, data, "FETCH")
    expect(fetched[0][0], b"2 (BODY[] {%d}" % len(message("Bob <bob@example.org>", "two",
                                                                 "second")), "body literal")
    c.take()
    expect(command(c, "FETCH", "2", "(FLAGS)")[0], b"* 2 FETCH (FLAGS (\\Seen ) )", "body sets seen")
    lines = command(c, "FETCH", "3", "(ENVELOPE)")
    expect(lines[0], b'* 3 FETCH (ENVELOPE ("Tue, 08 Dec 2026 09:30:05 +0000" "three" '
                     b'(("Kim, Cy" NIL "cy" "example.org")) (("Kim, Cy" NIL "cy" "example.org")) '
                     b'(("Kim, Cy" NIL "cy" "example.org")) (("Box" NIL "box" "example.org")) '
                     b'(("Box" NIL "box" "example.org")) NIL NIL "<three@example.org>") )',
           "envelope")

    # STORE.
    expect(command(c, "STORE", "2", "+FLAGS", r"(\Deleted)"),
           [b"* 2 FETCH (FLAGS (\\Seen \\Deleted ) UID 2)", b"TAG OK STORE completed."], "store")
    expect(command(c, "STORE", "1", "+FLAGS.SILENT", r"(\Answered)"),
           [b"TAG OK STORE completed."], "silent store")
    expect(command(c, "STORE", "3", "-FLAGS", r"(\Flagged)"),
           [b"* 3 FETCH (FLAGS () UID 3)", b"TAG OK STORE completed."], "unflag")
    expect(command(c, "STORE", "9", "FLAGS", r"(\Seen)"), [b"TAG NO No Exist UID"], "no match")
    expect(command(c, "STORE", "1", "FLAGS", r"\Seen"), [b"TAG BAD flag parsing error"],
           "bare flags")

    # COPY, then the copy in its folder with only \Recent.
    expect(command(c, "COPY", "1", "Work"), [b"TAG OK COPY completed."], "copy")
    expect(command(c, "COPY", "1"), [b"TAG BAD parsing error"], "copy without a mailbox")
    expect(command(c, "STATUS", "Work", "(MESSAGES RECENT)"),
           [b"* STATUS Work (MESSAGES 1 RECENT 1 )", b"TAG OK STATUS completed."], "copied")

    # EXPUNGE removes message 2; the rest is renumbered.
    expect(command(c, "STORE", "3", "+FLAGS.SILENT", r"(\Deleted)"), [b"TAG OK STORE completed."],
           "delete three")
    expect(command(c, "EXPUNGE"), [b"* 3 EXPUNGE", b"* 2 EXPUNGE", b"TAG OK EXPUNGE completed."],
           "expunge")
    expect(command(c, "UID", "FETCH", "1:*", "(UID)"),
           [b"* 1 FETCH (UID 1 )", b"TAG OK UID FETCH completed."], "after expunge")
    expect(command(c, "NOOP"), [b"* 0 RECENT", b"* 1 EXISTS", b"TAG OK NOOP completed"], "noop")

    # Words that are no command, and lines without a command.
    expect(raw(c, b"z1 FROB x"), [b"TAG BAD " + NOT_IMPLEMENTED], "unknown command")
    expect(raw(c, b"z2 UID"), [b"TAG BAD " + NOT_IMPLEMENTED], "uid alone")
    c.send(b"\r\nz3\r\n")  # no reply to either
    expect(raw(c, b"z4 NOOP"), [b"* 0 RECENT", b"* 1 EXISTS", b"TAG OK NOOP completed"],
           "after silent lines")

    expect(raw(c, b"z9 LOGOUT"), [b"* BYE IMAP4rev1 Server logging out",
                                  b"TAG OK LOGOUT completed"], "logout")
    expect(c.sock.recv(1), b"", "connection closed after logout")
    print("walk complete")


if __name__ == "__main__":
    main()
