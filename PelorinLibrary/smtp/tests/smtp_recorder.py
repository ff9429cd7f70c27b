"""An SMTP server for the mail-sending tests.

Appends every byte a client sends to --wire (flushed before the server
answers) and writes each message's content, after the server has removed
the transparency dots, to --content. With --reject-rcpt every recipient is
refused (so no content is written); with --reject-data the content is
written and then refused. Prints "ready" once it listens and stops when its
standard input closes.
"""
import argparse
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP


class RecordingSMTP(SMTP):
    wire_path = None

    def data_received(self, data):
        with open(self.wire_path, "ab") as wire:
            wire.write(data)
        super().data_received(data)


class Handler:
    def __init__(self, content_path, multiline_helo, reject_data, reject_rcpt):
        self.content_path = content_path
        self.multiline_helo = multiline_helo
        self.reject_data = reject_data
        self.reject_rcpt = reject_rcpt

    async def handle_HELO(self, server, session, envelope, hostname):
        session.host_name = hostname
        if self.multiline_helo:
            return "250-recorder\r\n250-first extra line\r\n250 second extra line"
        return "250 recorder"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject_rcpt:
            return "550 no such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with open(self.content_path, "wb") as content:
            content.write(envelope.original_content)
        if self.reject_data:
            return "554 message refused"
        return "250 accepted"


class RecordingController(Controller):
    def factory(self):
        return RecordingSMTP(self.handler, **self.SMTP_kwargs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--wire", required=True)
    parser.add_argument("--content", required=True)
    parser.add_argument("--multiline-helo", action="store_true")
    parser.add_argument("--reject-data", action="store_true")
    parser.add_argument("--reject-rcpt", action="store_true")
    args = parser.parse_args()

    RecordingSMTP.wire_path = args.wire
    open(args.wire, "wb").close()
    handler = Handler(args.content, args.multiline_helo, args.reject_data,
                      args.reject_rcpt)
    controller = RecordingController(handler, hostname="127.0.0.1", port=args.port,
                                     decode_data=False)
    controller.start()
    print("ready", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
