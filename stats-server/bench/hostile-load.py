#!/usr/bin/env python3
"""Hostile clients against a running kestrovin-stats-server, for the figures of its README.

  hostile-load.py floods PORT PID KIND:COUNT...
      sends the requests at once and prints the server's peak resident memory and the
      answers. KIND: chunked:PATH (a 300 MiB chunked body), gzip (a 407 KB body that unpacks
      to 400 MiB, to /server.php), headers (150,000 header lines of 1 KB).
  hostile-load.py trickle PORT CONNECTIONS DRIPPERS SECONDS
      CONNECTIONS connections send a byte a second (100 per loopback address 127.0.1.x) and
      DRIPPERS send a header line a second, each made again when the server cuts it.

Python's standard library only; run kestrovin-skeld-load meanwhile for the normal clients.
"""
import collections
import gzip
import socket
import sys
import threading
import time


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


def send_one(port, kind, path, bomb, results):
    connection = socket.create_connection(("127.0.0.1", port))
    connection.settimeout(60)
    try:
        if kind == "chunked":
            connection.sendall(f"POST {path} HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n".encode())
            chunk = b"a" * 65536
            piece = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
            for _ in range(300 * 16):
                connection.sendall(piece)
            connection.sendall(b"0\r\n\r\n")
        elif kind == "gzip":
            connection.sendall(f"POST /server.php HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
                               f"Content-Length: {len(bomb)}\r\n\r\n".encode() + bomb)
        elif kind == "headers":
            connection.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
            line = b"X-Filler: " + b"b" * 1000 + b"\r\n"
            for _ in range(150000):
                connection.sendall(line)
            connection.sendall(b"\r\n")
        answer = connection.recv(100).split(b"\r\n")[0].decode() or "closed"
        results[f"{kind} {path}: {answer}"] += 1
    except OSError as error:
        results[f"{kind} {path}: {type(error).__name__}"] += 1
    finally:
        connection.close()


def floods(port, pid, kinds):
    bomb = gzip.compress(b"\0" * (400 * 1024 * 1024))
    results = collections.Counter()
    peak = [resident_kib(pid)]
    before = peak[0]
    done = threading.Event()

    def watch():
        while not done.is_set():
            peak[0] = max(peak[0], resident_kib(pid))
            time.sleep(0.02)

    watcher = threading.Thread(target=watch)
    watcher.start()
    threads = []
    for spec in kinds:
        parts = spec.split(":")
        kind, count = parts[0], int(parts[-1])
        path = parts[1] if len(parts) == 3 else ""
        threads += [threading.Thread(target=send_one, args=(port, kind, path, bomb, results))
                    for _ in range(count)]
    start = time.time()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    done.set()
    watcher.join()
    print(f"{len(threads)} requests in {time.time() - start:.1f} s; resident memory "
          f"before {before // 1024} MiB, peak {peak[0] // 1024} MiB, after {resident_kib(pid) // 1024} MiB")
    for answer, count in sorted(results.items()):
        print(f"  {count} x {answer}")


def trickle(port, connections, drippers, seconds):
    def connect(index):
        client = socket.socket()
        client.bind((f"127.0.1.{10 + index // 100}", 0))
        client.setblocking(False)
        try:
            client.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        return client

    slow = [[connect(i), 0, i < drippers] for i in range(connections + drippers)]
    end = time.time() + seconds
    cuts = 0
    while time.time() < end:
        for index, entry in enumerate(slow):
            client, sent, dripper = entry
            try:
                if sent == 0:
                    data = b"POST /server.php HTTP/1.1\r\nHost: x\r\n"
                elif dripper:
                    data = b"X-Drip: 1\r\n"
                else:
                    data = b"a" if sent > 1 else b"X-Slow: "
                client.send(data)
                entry[1] += 1
            except OSError:
                if sent > 0:
                    client.close()
                    entry[0], entry[1] = connect(index), 0
                    cuts += 1
        time.sleep(1)
    print(f"trickled {seconds:.0f} s; connections the server cut and made again: {cuts}")


def main(arguments):
    if len(arguments) >= 4 and arguments[0] == "floods":
        floods(int(arguments[1]), int(arguments[2]), arguments[3:])
    elif len(arguments) == 5 and arguments[0] == "trickle":
        trickle(int(arguments[1]), int(arguments[2]), int(arguments[3]), float(arguments[4]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
