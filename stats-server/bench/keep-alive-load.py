#!/usr/bin/env python3
"""Skelds per second of a running reference server from clients that keep their connection.

An independent check on kestrovin-skeld-load --keep-alive, written apart from it with nothing
but Python's standard library (http.client, HTTP/1.1): it registers the accounts, lets each
client thread skeld its own accounts over one kept-alive connection for the given time, then
reads every account's totals back and compares them with what the server accepted.

    stats-server/bench/keep-alive-load.py --server 127.0.0.1:8080 [--accounts 20]
        [--clients 20] [--seconds 10]
"""

import argparse
import http.client
import os
import random
import sys
import threading
import time

PASSWORD = "bench-secret"
COMPUTER = "desk"
FILLER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz"


def encoded(text):
    """The client's text encoding: two shifted nibble letters and a filler per byte."""
    out = []
    for position, byte in enumerate(text.encode("latin-1")):
        shift = (position + 5) % 10
        out.append(chr(97 + (byte >> 4) + shift))
        out.append(chr(97 + (byte & 15) + shift))
        out.append(random.choice(FILLER))
    return "".join(out)


def form(fields):
    fields = list(fields) + [("client_version", "1.7.1")]
    return "&".join(encoded(name) + "=" + encoded(value) for name, value in fields).encode()


class Server:
    def __init__(self, address):
        host, _, port = address.rpartition(":")
        self.host, self.port = host, int(port)

    def connection(self):
        return http.client.HTTPConnection(self.host, self.port, timeout=30)


def post(connection, fields):
    connection.request("POST", "/server.php", body=form(fields),
                       headers={"Content-Type": "application/x-www-form-urlencoded"})
    response = connection.getresponse()
    return response.read().decode("latin-1")


def skeld_fields(account, keys, clicks):
    return [("action", "skeld"), ("ostype", "1"), ("userid", account["userid"]),
            ("password", PASSWORD), ("computer", COMPUTER), ("token", account["token"]),
            ("keycount", str(keys)), ("clickcount", str(clicks)), ("miles", "0.000")]


def register(server, tag, index):
    name = "py-%s-%d" % (tag, index)
    connection = server.connection()
    reply = post(connection, [("action", "register_account"), ("username", name),
                              ("password", PASSWORD), ("computer", COMPUTER),
                              ("email", name + "@example.org")])
    connection.close()
    if not reply.startswith("100 OK "):
        sys.exit("registering %s failed: %s" % (name, reply))
    userid, token = reply[7:].split(" ", 1)
    account = {"userid": userid, "token": token, "keys": 0, "clicks": 0, "uncertain": False}
    # The first skeld makes the server check the password once, before the clock starts.
    connection = server.connection()
    reply = post(connection, skeld_fields(account, 1, 0))
    connection.close()
    if not reply.startswith("100 P OK "):
        sys.exit("the first skeld of %s failed: %s" % (name, reply))
    account["token"] = reply[9:].split("\t")[4]
    account["keys"] = 1
    return account


def client(server, accounts, until, tally):
    connection = server.connection()
    turn = 0
    while time.monotonic() < until:
        account = accounts[turn % len(accounts)]
        turn += 1
        if account["uncertain"]:
            if all(a["uncertain"] for a in accounts):
                break
            continue
        keys, clicks = random.randint(1, 500), random.randint(0, 49)
        start = time.monotonic()
        try:
            reply = post(connection, skeld_fields(account, keys, clicks))
        except (OSError, http.client.HTTPException) as error:
            account["uncertain"] = True
            tally["unanswered"] += 1
            tally.setdefault("failure", repr(error))
            connection.close()
            connection = server.connection()
            continue
        tally["latencies"].append((time.monotonic() - start) * 1000)
        if not reply.startswith("100 P OK "):
            tally["refused"] += 1
            tally.setdefault("failure", reply)
            continue
        tally["accepted"] += 1
        account["keys"] += keys
        account["clicks"] += clicks
        account["token"] = reply[9:].split("\t")[4]
    connection.close()


def percentile(sorted_values, fraction):
    if not sorted_values:
        return 0.0
    return sorted_values[int(fraction * (len(sorted_values) - 1))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True, help="HOST:PORT of a running server")
    parser.add_argument("--accounts", type=int, default=20)
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=10)
    options = parser.parse_args()
    if options.clients < 1 or options.accounts < options.clients:
        parser.error("need at least one client and at least as many accounts as clients")
    server = Server(options.server)
    tag = "%d-%d" % (os.getpid(), time.time_ns() % 1000000)
    accounts = [register(server, tag, i) for i in range(options.accounts)]

    tallies = [{"latencies": [], "accepted": 0, "refused": 0, "unanswered": 0}
               for _ in range(options.clients)]
    start = time.monotonic()
    until = start + options.seconds
    threads = [threading.Thread(target=client,
                                args=(server, accounts[i::options.clients], until, tallies[i]))
               for i in range(options.clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    seconds = time.monotonic() - start

    latencies = sorted(ms for tally in tallies for ms in tally["latencies"])
    accepted = sum(tally["accepted"] for tally in tallies)
    refused = sum(tally["refused"] for tally in tallies)
    unanswered = sum(tally["unanswered"] for tally in tallies)
    mismatches = []
    checked = 0
    connection = server.connection()
    for account in accounts:
        if account["uncertain"]:
            continue
        checked += 1
        reply = post(connection, skeld_fields(account, 0, 0))
        fields = reply[9:].split("\t") if reply.startswith("100 P OK ") else []
        if fields[:2] != [str(account["keys"]), str(account["clicks"])]:
            mismatches.append("account %s: sent %d keys, %d clicks, server answers %r"
                              % (account["userid"], account["keys"], account["clicks"], reply))
    connection.close()

    print("%d clients, %d accounts, kept-alive connections, %.1f s: %.0f skelds/s"
          % (options.clients, options.accounts, seconds, accepted / seconds))
    print("latency p50 %.1f ms, p90 %.1f ms, p99 %.1f ms"
          % (percentile(latencies, 0.5), percentile(latencies, 0.9),
             percentile(latencies, 0.99)))
    print("accepted %d, refused %d, unanswered %d" % (accepted, refused, unanswered))
    failure = next((tally["failure"] for tally in tallies if "failure" in tally), None)
    if failure:
        print("first failure: " + failure)
    for line in mismatches:
        print(line)
    print("totals checked for %d accounts: %s"
          % (checked, "exact" if not mismatches else "%d differ" % len(mismatches)))
    return 1 if mismatches or refused or unanswered else 0


if __name__ == "__main__":
    sys.exit(main())
