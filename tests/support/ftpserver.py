#!/usr/bin/python3
"""The processor's FTP server, as the tests need it.

One login, a root folder, "450 No files found" to NLST of an empty folder, and
failures on demand. Every command received is written to standard output as
"cmd <line>" (the password masked). Commands on standard input, one per line,
each answered with "ok <command>":
  refuse RETR|STOR|DELE|SIZE  answer the command with 550
  drop RETR|STOR          start the transfer slowly and drop the connection
  slow RETR|STOR          run the transfer slowly (16 KiB/s, in even steps, the
                          system taking little ahead of the reader) to its end
  stall RETR              never answer the command
  hang RETR               send the first byte of the file, then nothing more
                          on a data connection kept open
  hang STOR               take the first 64 KiB of the upload, then read no
                          more on a data connection kept open; once the client
                          ends that connection, say "hung STOR closed"
  mute <code>             never send a reply with this code ("mute 226")
  chatter <code>          instead of a reply with this code, send its
                          continuation line ("226-Still working.") every 0.5 s
  drip <code>             instead of a reply with this code, send one byte of
                          it every 0.5 s, never a line's end
  bare <code>             instead of a reply with this code, send the code
                          alone on a line ("226") every 0.5 s
  blank <code>            instead of a reply with this code, send it after a
                          blank (" 226 ok") every 0.5 s
  endless RETR            answer RETR with a file without end (cut at 1 GiB),
                          and SIZE with 550 (such a file has no size)
  trickle RETR|STOR       trickle the transfer: RETR sends 2 bytes, STOR reads
                          2 KiB (what the system needs to acknowledge bytes
                          at all), every 0.5 s
  deaf QUIT               never answer QUIT, and keep the connection open
  more RETR               SIZE announces 1000 bytes fewer than RETR sends
  fewer RETR              SIZE announces 1000 bytes more than RETR sends
  short RETR              SIZE announces 1 byte, and RETR trickles the whole
                          file as "trickle RETR" does
  echo PASS|RETR          refuse the command with a reply holding the password
  flood NLST              answer NLST with an endless listing (it stops at 64 MiB)
  hold DELE               answer DELE only once the hold is lifted
  deaf PASV               answer PASV with a port nobody listens on, said on
                          standard output as "deaf port <port>"
  no <fault> <command>    lift one fault ("no hold DELE", "no refuse STOR")
  clear                   behave again
"""

import argparse
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

faults = {"refuse": set(), "drop": set(), "stall": set(), "slow": set(), "hang": set(),
          "more": set(), "fewer": set(), "echo": set(), "flood": set(), "hold": set(), "deaf": set(),
          "mute": set(), "chatter": set(), "drip": set(), "endless": set(), "trickle": set(),
          "bare": set(), "blank": set(), "short": set()}
PASSWORD = os.environ.get("FTP_TEST_PASSWORD", "")
lock = threading.Lock()
hung = []


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class SlowDTPHandler(ThrottledDTPHandler):
    """16 KiB a second, a tenth of it at a time."""
    read_limit = 16 * 1024
    write_limit = 16 * 1024

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.ac_in_buffer_size = self.ac_out_buffer_size = self.read_limit // 10

    def _throttle_bandwidth(self, len_chunk, max_speed):
        if len_chunk <= 0:
            return

        def resume():
            self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

        self.del_channel()
        self._cancel_throttler()
        self._throttler = self.ioloop.call_later(len_chunk / max_speed, resume, _errback=self.handle_error)


class TrickleDTPHandler(SlowDTPHandler):
    """Sends 2 bytes, reads 2 KiB, every 0.5 s."""
    read_limit = 4096
    write_limit = 4

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.ac_in_buffer_size = 2048
        self.ac_out_buffer_size = 2


class SmallBufferPassiveDTP(PassiveDTP):
    """Data connections whose system takes little ahead of the reader."""

    def listen(self, num):
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        return super().listen(num)


class HangingDTPHandler(DTPHandler):
    """Takes the first 64 KiB of an upload, then reads no more."""
    taken = 64 * 1024

    def handle_read(self):
        super().handle_read()
        if self.tot_bytes_received >= self.taken and not self._closed:
            self.del_channel()
            self.ioloop.call_later(0.05, self.watch)

    handle_read_event = handle_read

    def watch(self):
        state = self.socket.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)[0]
        if state != 1:  # no longer established
            say("hung STOR closed")
            self.close()
            return
        self.ioloop.call_later(0.05, self.watch)


class Flood:
    """An NLST listing without end, cut at 64 MiB."""
    limit = 64 * 1024 * 1024

    def __init__(self):
        self.sent = 0
        self.count = 0

    def more(self):
        if self.sent >= self.limit:
            return b""
        names = []
        for _ in range(1000):
            self.count += 1
            names.append("flood-%012d.bin" % self.count)
        chunk = ("\r\n".join(names) + "\r\n").encode()
        self.sent += len(chunk)
        return chunk


class Endless:
    """A file without end, cut at 1 GiB."""
    limit = 1024 * 1024 * 1024
    chunk = bytes(range(256)) * 256

    def __init__(self):
        self.sent = 0

    def more(self):
        if self.sent >= self.limit:
            return b""
        self.sent += len(self.chunk)
        return self.chunk


class ProcessorHandler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        say("cmd " + ("PASS ******" if cmd == "PASS" else line))
        return super().pre_process_command(line, cmd, arg)

    def fault(self, kind, cmd):
        with lock:
            return cmd in faults[kind]

    def ftp_PASV(self, line):
        if self.fault("deaf", "PASV"):
            probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            probe.bind((self.socket.getsockname()[0], 0))
            address, port = probe.getsockname()
            probe.close()
            say("deaf port %d" % port)
            self.respond("227 Entering passive mode (%s,%d,%d)." % (address.replace(".", ","), port >> 8, port & 255))
            return None
        self.passive_dtp = FTPHandler.passive_dtp
        if any(self.fault("trickle", cmd) for cmd in ("RETR", "STOR")) or self.fault("short", "RETR"):
            self.dtp_handler = TrickleDTPHandler
            self.passive_dtp = SmallBufferPassiveDTP
        elif any(self.fault(kind, cmd) for kind in ("drop", "slow") for cmd in ("RETR", "STOR")):
            self.dtp_handler = SlowDTPHandler
            self.passive_dtp = SmallBufferPassiveDTP
        elif self.fault("hang", "STOR"):
            self.dtp_handler = HangingDTPHandler
        else:
            self.dtp_handler = FTPHandler.dtp_handler
        return super().ftp_PASV(line)

    def respond(self, resp, logfun=None):
        if self.fault("mute", resp[:3]):
            return None
        if self.fault("chatter", resp[:3]):
            self.babble(resp[:3] + "-Still working.\r\n")
            return None
        if self.fault("drip", resp[:3]):
            self.babble(resp[:1])
            return None
        if self.fault("bare", resp[:3]):
            self.babble(resp[:3] + "\r\n")
            return None
        if self.fault("blank", resp[:3]):
            self.babble(" " + resp[:3] + " ok\r\n")
            return None
        if logfun is None:
            return super().respond(resp)
        return super().respond(resp, logfun)

    def transfer(self, cmd, parent, path):
        if self.fault("stall", cmd):
            return None
        if self.fault("refuse", cmd):
            self.respond("550 Refused by the test.")
            return None
        if self.fault("echo", cmd):
            self.echo()
            return None
        if cmd == "RETR" and self.fault("endless", cmd):
            self.push_dtp_data(Endless(), isproducer=True, cmd="RETR")
            return path
        if cmd == "RETR" and self.fault("hang", cmd):
            self.respond("150 File status okay. About to open data connection.")
            self.hang(path)
            return None
        result = parent(path)
        if self.fault("drop", cmd):
            self.ioloop.call_later(0.5, self.drop)
        return result

    def echo(self):
        self.respond("550 Refused for %s:%s." % (self.username or "?", PASSWORD))

    def hang(self, path):
        # Taken from the server's loop and kept: the socket stays open with
        # nothing more sent on it.
        channel = self.data_channel
        if channel is None:
            self.ioloop.call_later(0.05, self.hang, path)
            return
        self.data_channel = None
        channel.del_channel()
        hung.append(channel)
        with open(path, "rb") as f:
            data = f.read()
        channel.socket.setblocking(True)
        # One byte: the client's average speed drops below a byte a second at once.
        channel.socket.sendall(data[:1])

    def babble(self, data):
        # Sent every 0.5 s for as long as the connection stands.
        if not self.connected or self._closed:
            return
        try:
            self.push(data)
        except OSError:
            return
        self.ioloop.call_later(0.5, self.babble, data)

    def ftp_QUIT(self, line):
        if self.fault("deaf", "QUIT"):
            return None
        return super().ftp_QUIT(line)

    def drop(self):
        if self.data_channel is not None:
            self.data_channel.close()
        self.close()

    def ftp_RETR(self, file):
        return self.transfer("RETR", super().ftp_RETR, file)

    def ftp_STOR(self, file, mode="w"):
        return self.transfer("STOR", lambda path: super(ProcessorHandler, self).ftp_STOR(path, mode), file)

    def ftp_PASS(self, line):
        if self.fault("echo", "PASS"):
            self.respond("530 Password %s rejected." % line)
            return None
        return super().ftp_PASS(line)

    def ftp_SIZE(self, path):
        if self.fault("refuse", "SIZE") or self.fault("endless", "RETR"):
            self.respond("550 Refused by the test.")
            return None
        if self.fault("short", "RETR") and self.fs.isfile(self.fs.realpath(path)):
            self.respond("213 1")
            return None
        shift = 1000 if self.fault("fewer", "RETR") else -1000 if self.fault("more", "RETR") else 0
        if shift and self.fs.isfile(self.fs.realpath(path)):
            self.respond("213 %d" % max(0, self.fs.getsize(path) + shift))
            return None
        return super().ftp_SIZE(path)

    def ftp_DELE(self, path):
        if self.fault("hold", "DELE"):
            self.ioloop.call_later(0.01, self.ftp_DELE, path)
            return None
        if self.fault("refuse", "DELE"):
            self.respond("550 Refused by the test.")
            return None
        return super().ftp_DELE(path)

    def ftp_NLST(self, path):
        if self.fault("flood", "NLST"):
            self.push_dtp_data(Flood(), isproducer=True, cmd="NLST")
            return path
        try:
            empty = self.fs.isdir(path) and not self.fs.listdir(path)
        except OSError:
            empty = False
        if empty:
            self.respond("450 No files found")
            return None
        return super().ftp_NLST(path)


def read_commands():
    for raw in sys.stdin:
        words = raw.split()
        if not words:
            continue
        with lock:
            if words[0] == "clear":
                for kind in faults.values():
                    kind.clear()
            elif len(words) == 2 and words[0] in faults:
                faults[words[0]].add(words[1].upper())
            elif len(words) == 3 and words[0] == "no" and words[1] in faults:
                faults[words[1]].discard(words[2].upper())
            else:
                say("error " + raw.strip())
                continue
        say("ok " + raw.strip())
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, default=21)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="corvftp")
    args = parser.parse_args()
    # The password comes in the environment, so it shows in no process list.
    password = PASSWORD
    if not os.environ.get("SORELLAN_NETNS"):
        sys.exit("ftpserver: refusing to start outside a private network namespace")

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    ProcessorHandler.authorizer = authorizer
    ProcessorHandler.banner = "Sorellan FTP ready."
    ProcessorHandler.passive_ports = None
    # A refused login is answered at once.
    ProcessorHandler.auth_failed_timeout = 0
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    server = FTPServer((args.address, args.port), ProcessorHandler)
    threading.Thread(target=read_commands, daemon=True).start()
    say("listening on %s:%d" % (args.address, args.port))
    server.serve_forever()


if __name__ == "__main__":
    main()
