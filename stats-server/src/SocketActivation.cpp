/*
 * Picks up the listening socket a socket unit passed to this process. The environment says whether
 * the descriptors are meant for this process and how many there are. The single descriptor at 3 is
 * checked to be a listening IPv4 or IPv6 stream socket, then made close-on-exec and non-blocking.
 */
#include "SocketActivation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "NumberText.h"

namespace {

constexpr int kFirstPassedDescriptor = 3;

// Needs all three at once: a stream socket, in the listening state, with an IPv4 or IPv6 address,
// so a Unix-domain or datagram socket is refused.
bool IsListeningStream(int fd) {
    int type = 0;
    int listening = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        return false;
    }
    length = sizeof listening;
    sockaddr_storage address = {};
    socklen_t addressLength = sizeof address;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening &&
           ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) == 0 &&
           (address.ss_family == AF_INET || address.ss_family == AF_INET6);
}

}  // namespace

std::optional<int> SocketActivation::InheritedSocket(std::string& error) {
    const char* pid = std::getenv("LISTEN_PID");
    const char* count = std::getenv("LISTEN_FDS");
    // A missing or unreadable LISTEN_PID becomes -1, which never matches getpid. A missing or
    // unreadable LISTEN_FDS becomes 0. Both lead to nothing rather than an error.
    const std::int64_t forPid = pid ? NumberText::ParseInteger(pid).value_or(-1) : -1;
    const std::int64_t sockets = count ? NumberText::ParseInteger(count).value_or(0) : 0;
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    // Meant for another process (one that started this one and kept its environment).
    if (forPid != ::getpid() || sockets <= 0) {
        return std::nullopt;
    }
    if (sockets != 1) {
        error = "the socket unit must hand over exactly one socket (LISTEN_FDS=" +
                std::to_string(sockets) + ")";
        // -1 inside the optional means the sockets were meant for this process but cannot be used;
        // nullopt means there were none.
        return -1;
    }
    const int fd = kFirstPassedDescriptor;
    if (!IsListeningStream(fd)) {
        error =
            "what the socket unit handed over is not a listening TCP socket "
            "(ListenStream= must name an address and port)";
        return -1;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}
