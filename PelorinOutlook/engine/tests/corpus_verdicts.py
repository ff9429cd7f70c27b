#!/usr/bin/python3
"""Expected verdicts for the corpus check, worked out apart from the engine.

Reads the lists, rules and settings the C++ test used (a JSON file), reads every
corpus message with Python's email package, runs the check stages in their
fixed order and writes, for each message, the deciding filter name, the comment
and the folder the message must be in: once for the new-mail check and once for
a following batch run with the fast check (or only the runs the config's
"runs" lists: true for a new-mail check, false for a batch check). The hit counter of every list entry
and rule is written too.

Usage: corpus_verdicts.py CONFIG.json OUTPUT.tsv
"""

import codecs
import email
import email.header
import email.utils
import json
import os
import re
import sys
from email import policy

# Filter names and fixed comments of the stages.
SPAMMER_LIST = "스패머목록"
SPECIAL = "특수필터"
PASS_RULE = "개인통과규칙"
FRIEND_LIST = "친구목록"
BLOCK_RULE = "개인차단규칙"
ONLINE = "온라인필터"
SAME_EXCHANGE = "같은Exchange사용자"

NORMAL, PASS, SPAM = 1, 2, 3

KOREAN_CHARSETS = {
    "ks_c_5601-1987", "ks_c_5601", "ksc5601", "ksc_5601", "ks_c_5601-1989", "euc-kr",
    "euckr", "euc_kr", "x-euc-kr", "uhc", "windows-949", "x-windows-949", "cp949",
}


# --- Text as the mail client hands it out -----------------------------------

def bytes_to_text(data):
    """Undeclared 8-bit text: UTF-8 when it is valid UTF-8, else the system code page."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp949", errors="replace")


def decode_charset(charset, data):
    """Bytes of a declared charset; unknown charsets are read as the system code page."""
    name = (charset or "").strip().strip('"').lower()
    if name in KOREAN_CHARSETS:
        name = "cp949"
    try:
        codecs.lookup(name)
    except LookupError:
        name = "cp949"
    return data.decode(name, errors="replace")


def through_code_page(text):
    """Texts of the mail-access library travel as 8-bit text in code page 949."""
    return text.encode("cp949", errors="replace").decode("cp949", errors="replace")


def cut_code_page(text, limit):
    """The longest prefix of at most `limit` bytes that splits no double-byte character."""
    data = text.encode("cp949", errors="replace")
    end = 0
    while end < len(data):
        width = 2 if 0x81 <= data[end] <= 0xFE and end + 1 < len(data) else 1
        if end + width > limit:
            break
        end += width
    return data[:end].decode("cp949", errors="replace")


def unfold(raw):
    text = re.sub(r"[\r\n]+[ \t\r\n]*", " ", raw)
    return text.strip(" \t")


def decode_words(raw):
    """A header value with its RFC 2047 encoded words decoded."""
    parts = []
    for data, charset in email.header.decode_header(unfold(raw)):
        if isinstance(data, str):
            parts.append(data)
        elif charset:
            parts.append(decode_charset(charset, data))
        else:
            parts.append(bytes_to_text(data))
    return "".join(parts)


# --- One message --------------------------------------------------------------

def header_lines(data):
    """The header block's lines as the bytes hold them, up to the empty line."""
    lines = []
    for line in data.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        if not line:
            break
        lines.append(line)
    return lines


def header_fields(lines):
    fields = []
    for line in lines:
        if line[:1] in (b" ", b"\t") and fields:
            fields[-1][1] += b"\n" + line
            continue
        name, colon, value = line.partition(b":")
        if colon:
            fields.append([name.rstrip(b" \t").decode("latin-1").lower(), value])
    return fields


def first_field(fields, name):
    for field, value in fields:
        if field == name:
            return value
    return b""


def mailboxes(raw):
    """(name, address) of every mailbox of an address header."""
    text = decode_words(bytes_to_text(raw)) if raw else ""
    result = []
    for name, address in email.utils.getaddresses([text]):
        if name or address:
            result.append((name, address))
    return result


def leaves(part, in_alternative, out):
    """The MIME tree's leaves; only multiparts are opened (a forwarded
    message is one leaf)."""
    if part.get_content_maintype() == "multipart" and isinstance(part.get_payload(), list):
        alternative = part.get_content_type() == "multipart/alternative"
        for child in part.get_payload():
            leaves(child, alternative, out)
        return
    if part.get_content_maintype() == "multipart":
        return
    out.append((part, in_alternative))


def content_type(part):
    """The media type as a lenient reader takes it: the leading "type/subtype"
    token, even when the parameters after it lack their semicolon."""
    raw = part.get("content-type")
    if raw is None:
        return part.get_default_type()
    token = (str(raw).split(";")[0].split() or [""])[0].lower()
    return token if token.count("/") == 1 else "text/plain"


def is_attachment_disposition(part):
    return part.get_content_disposition() == "attachment"


def decoded_text(part):
    data = part.get_payload(decode=True) or b""
    charset = part.get_param("charset")
    if charset:
        return decode_charset(str(charset), data)
    return bytes_to_text(data)


def file_name(part):
    name = part.get_filename()
    if name is None:
        name = part.get_param("name")
        if isinstance(name, tuple):
            name = email.utils.collapse_rfc2231_value(name)
    return decode_words(str(name)) if name else ""


class Mail:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(b"From "):
            eol = data.find(b"\n")
            data = b"" if eol < 0 else data[eol + 1:]
        self.size = len(data)
        lines = header_lines(data)
        fields = header_fields(lines)
        self.mail_header = through_code_page(
            "\r\n".join(bytes_to_text(line) for line in lines))
        self.sender_server = "".join(
            " " + line[14:] for line in self.mail_header.split("\r\n")
            if line[:9].lower() == "received:")
        self.subject = decode_words(bytes_to_text(first_field(fields, "subject")))
        sender = mailboxes(first_field(fields, "from")) or mailboxes(first_field(fields, "sender"))
        name, address = sender[0] if sender else ("", "")
        self.from_name = through_code_page(name or address)
        self.from_email = through_code_page(address)
        self.recipients = {1: [], 2: [], 3: []}
        for kind, header in ((1, "to"), (2, "cc"), (3, "bcc")):
            for field, value in fields:
                if field != header:
                    continue
                for rname, raddress in mailboxes(value):
                    self.recipients[kind].append(
                        (cut_code_page(raddress, 99), cut_code_page(rname or raddress, 49)))

        message = email.message_from_bytes(data, policy=policy.compat32)
        found = []
        leaves(message, False, found)
        plain = html = None
        for part, _ in found:
            if is_attachment_disposition(part):
                continue
            if plain is None and content_type(part) == "text/plain":
                plain = part
            if html is None and content_type(part) == "text/html":
                html = part
        self.html_body = decoded_text(html) if html is not None else ""
        self.body = decoded_text(plain) if plain is not None else ""
        self.attachment_names = []
        for part, in_alternative in found:
            if part is plain or part is html:
                continue
            name = file_name(part)
            attachment = is_attachment_disposition(part) or name != ""
            if not attachment and not in_alternative:
                attachment = content_type(part) not in ("text/plain", "text/html")
            if attachment:
                self.attachment_names.append(name)
        self._link_hosts = None

    def body_value(self):
        # The HTML body when there is one; otherwise the plain body (an HTML
        # part's text would stand in only for an HTML body, which is empty here).
        return self.html_body if self.html_body else self.body.replace("\r\n", "\n").replace("\n", "\r\n")

    def link_hosts(self):
        if self._link_hosts is None:
            self._link_hosts = get_link_hosts(self.html_body)
        return self._link_hosts


# --- Matching -----------------------------------------------------------------

HOST_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.")


def get_link_hosts(text):
    pieces = []
    at = text.find("://")
    while at >= 0:
        end = at + 3
        while end < len(text) and text[end] in HOST_CHARS:
            end += 1
        pieces.append(text[at:end])
        at = text.find("://", end)
    return "".join(pieces)


def fold(text):
    return text.lower()


def spencer_to_python(pattern):
    """The native matcher's syntax (no class escapes, ^ and $ at the text's
    ends only, a backslash inside a set is a member) as a Python pattern."""
    out = []
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            out.append(re.escape(pattern[i + 1]))
            i += 2
        elif c == "[":
            close = pattern.index("]", i + (3 if pattern[i + 1:i + 2] == "^" else 2))
            members = pattern[i + 1:close]
            negate = members.startswith("^")
            body = members[1:] if negate else members
            out.append("[" + ("^" if negate else "") + body.replace("\\", "\\\\").replace("[", "\\[") + "]")
            i = close + 1
        else:
            out.append({"^": r"\A", "$": r"\Z"}.get(c, c if c in "(|)?+*." else re.escape(c)))
            i += 1
    return "".join(out).encode("cp949")


def regular_expression(value, pattern):
    text = value.encode("cp949", errors="replace")
    return re.search(spencer_to_python(pattern), text, re.DOTALL) is not None


def is_blank(value):
    return value.strip(" ") == ""


def match_text(value, word, condition):
    if condition == 3:
        return value == ""
    if is_blank(value):
        return False
    if condition == 1:
        return fold(word) in fold(value)
    if condition == 2:
        return fold(word) == fold(value)
    if condition == 4:
        return regular_expression(value, word)
    return False


def compare_number(value, word_value, condition):
    return {
        2: value == word_value, 5: value >= word_value, 6: value <= word_value,
        7: value == 2, 8: value == 1, 9: value == 0, 10: value == 1, 11: value == 0,
    }.get(condition, False)


def match_property(mail, code, condition, word):
    if code in (1, 2, 3):
        return match_text(mail.from_name, word, condition) or \
            match_text(mail.from_email, word, condition)
    if code == 4:
        return match_text(mail.sender_server, word, condition)
    if code == 10:
        return match_text(mail.mail_header, word, condition)
    if code == 8:
        return match_text(mail.subject, word, condition)
    if code == 9:
        return match_text(mail.body_value(), word, condition)
    if code in (5, 6, 7, 17, 18):
        kind = 1 if code in (5, 6, 7) else 2 if code == 17 else 3
        return any(match_text(address, word, condition) or match_text(name, word, condition)
                   for address, name in mail.recipients[kind])
    if code in (19, 20, 22):
        count = len(mail.recipients[{19: 2, 20: 3, 22: 1}[code]])
        return compare_number(count, int(word), condition)
    if code == 11:
        return compare_number(mail.size, int(word), condition)
    if code == 12:
        return compare_number(len(mail.attachment_names), int(word), condition)
    if code == 14:
        return any(match_text(name, word, condition) for name in reversed(mail.attachment_names))
    if code == 24:
        return match_text(mail.link_hosts(), word, 1)
    return False


def codes(text):
    for piece in text.split(","):
        piece = piece.strip()
        if re.fullmatch(r"[+-]?[0-9]+", piece):
            yield int(piece)


def part_hits(mail, properties, condition, word, fast):
    for code in codes(properties):
        if fast and code > 8 and code != 14:
            continue
        if match_property(mail, code, condition, word):
            return True
    return False


class Lists:
    def __init__(self, config):
        self.config = config
        self.counts = {name: [0] * len(config[name]) for name in ("emails", "black", "rules", "online")}


def check_email_list(lists, name, flag, mail):
    if is_blank(mail.from_name) and is_blank(mail.from_email):
        return None
    for position, entry in enumerate(lists.config[name]):
        if entry["flag"] != flag:
            continue
        text = entry["text"]
        if "," in text:
            first, second = (piece.strip(" ") for piece in text.split(",", 1))
            hit = (first != "" and match_pattern(mail, first)) or \
                (second != "" and match_pattern(mail, second))
        else:
            hit = match_pattern(mail, text)
        if hit:
            lists.counts[name][position] += 1
            return text
    return None


def match_pattern(mail, pattern):
    condition = 1 if pattern.startswith("@") and len(pattern) > 1 else 2
    return match_text(mail.from_name, pattern, condition) or \
        match_text(mail.from_email, pattern, condition)


def check_filter_list(lists, name, kind, mail, fast):
    grade = lists.config["settings"]["grade"]
    for position, rule in enumerate(lists.config[name]):
        if rule["kind"] != kind or rule["grade"] > grade:
            continue
        hit = part_hits(mail, rule["property"], rule["condition"], rule["word"], fast)
        if hit and rule["expand"]:
            hit = part_hits(mail, rule["property2"], rule["condition2"], rule["word2"], False)
        if hit:
            lists.counts[name][position] += 1
            comment = rule["comment"] or rule["word"]
            return comment, lists.config["folders"].get(rule["folder"])
    return None


def special_rules(settings, mail):
    if settings["html"] and mail.html_body != "":
        return "HTML형식차단"
    if settings["file_exist"] and mail.attachment_names:
        return "첨부파일있음"
    if settings["no_subject"] and mail.subject == "":
        return "제목없음"
    if settings["no_content"] and mail.body == "" and mail.html_body == "":
        return "본문없음"
    subject = mail.subject
    if subject == "":
        return None
    korean = any(0x1100 <= ord(c) <= 0x11FF or 0x3130 <= ord(c) <= 0x318F or
                 0xAC00 <= ord(c) <= 0xD7A3 for c in subject)
    ascii_only = all(ord(c) <= 0x7F for c in subject)
    kana = any(0x3040 <= ord(c) <= 0x30FF for c in subject)
    ideograph = any(0x4E00 <= ord(c) <= 0x9FFF for c in subject)
    comment = None
    if settings["no_korean"] and not korean:
        comment = "한글없음"
    if settings["english"] and ascii_only:
        comment = "영문만있음(ASCII코드)"
    if settings["japanese"] and kana:
        comment = "일본어있음"
    if settings["chinese"] and ideograph:
        comment = "중국어있음"
    return comment


def check_mail(lists, mail, new_mail):
    """(verdict, filter name, comment, target folder name or None)."""
    settings = lists.config["settings"]
    fast = not new_mail and settings["fast"]
    default_spam = lists.config["default_spam"]

    hit = check_email_list(lists, "emails", 0, mail)
    if hit is not None:
        return SPAM, SPAMMER_LIST, hit, default_spam
    if settings["exchange"] and "/" in mail.from_email:
        return PASS, SPECIAL, SAME_EXCHANGE, None
    rule = check_filter_list(lists, "rules", 1, mail, fast)
    if rule is not None:
        return PASS, PASS_RULE, rule[0], rule[1]
    hit = check_email_list(lists, "emails", 1, mail)
    if hit is not None:
        return PASS, FRIEND_LIST, hit, None
    rule = check_filter_list(lists, "rules", 0, mail, fast)
    if rule is not None:
        return SPAM, BLOCK_RULE, rule[0], rule[1] or default_spam
    comment = special_rules(settings, mail)
    if comment is not None:
        return SPAM, SPECIAL, comment, default_spam
    if settings["online"]:
        hit = check_email_list(lists, "black", 0, mail)
        if hit is not None:
            return SPAM, ONLINE, hit, default_spam
        rule = check_filter_list(lists, "online", 0, mail, fast)
        if rule is not None:
            return SPAM, ONLINE, rule[0], rule[1] or default_spam
    return NORMAL, "", "", None


def main():
    config_path, output_path = sys.argv[1], sys.argv[2]
    with open(config_path, encoding="utf-8") as f:
        config = json.load(f)
    lists = Lists(config)
    rows = []
    for name in config["files"]:
        mail = Mail(os.path.join(config["corpus"], name))
        folder = config["inbox"]
        row = [name]
        for new_mail in config.get("runs", [True, False]):
            verdict, filter_name, comment, target = check_mail(lists, mail, new_mail)
            if target is not None:
                folder = target
            row += [str(verdict), filter_name, comment, folder]
        rows.append("\t".join(row))
    with open(output_path, "w", encoding="utf-8") as out:
        for row in rows:
            out.write(row + "\n")
        for name, counts in lists.counts.items():
            for position, count in enumerate(counts):
                out.write("#count\t%s\t%d\t%d\n" % (name, position + 1, count))


if __name__ == "__main__":
    main()
