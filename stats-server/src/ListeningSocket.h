#pragma once

#include <string>

// A TCP socket listening on host:port, non-blocking, with the system's full backlog: at the
// top of the hour dozens of clients connect at once.
class ListeningSocket {
public:
    // The socket, or -1 with the reason in `error`. Port 0 picks a free port.
    static int Open(const std::string& host, int port, std::string& error);
    // The port a socket is bound to; 0 when it cannot be read.
    static int PortOf(int socket);
    // The address a socket is bound to, as text ("127.0.0.1", "::"); "" when it cannot be read.
    static std::string HostOf(int socket);
};
