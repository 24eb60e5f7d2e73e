#pragma once

#include <optional>
#include <string>

// The listening socket systemd hands over when a socket unit starts the server (LISTEN_PID,
// LISTEN_FDS, the first socket at descriptor 3), so that the service binds no port itself and
// needs no privilege for port 80.
class SocketActivation {
public:
    // Nothing when the server was not started so, the socket when it was (made non-blocking
    // and closed on exec); -1 with the reason in `error` when what was handed over is not one
    // listening TCP socket. The variables are removed either way, for the processes it starts.
    static std::optional<int> InheritedSocket(std::string& error);
};
