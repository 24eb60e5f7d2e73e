/*
 * Opens a TCP listening socket for a host and port, and reads back a socket's port or numeric
 * address. Open resolves the host with getaddrinfo and tries each result in turn until one binds
 * and listens. When none does, it reports the last system error.
 */
#include "ListeningSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int ListeningSocket::Open(const std::string& host, int port, std::string& error) {
    const std::string where = "cannot listen on " + host + ":" + std::to_string(port);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // An empty host is passed as null, which with AI_PASSIVE resolves to the wildcard addresses.
    if (const int failure =
            ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
        failure != 0) {
        error = where + " (" + ::gai_strerror(failure) + ")";
        return -1;
    }
    int reason = 0;
    int listening = -1;
    // The loop stops at the first address that listens; the rest are not tried.
    for (const addrinfo* address = found; address != nullptr && listening < 0;
         address = address->ai_next) {
        // Non-blocking and close-on-exec are set in the same call that creates the socket, so
        // there is no moment where either flag is missing.
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                     address->ai_protocol);
        if (fd < 0) {
            reason = errno;
            continue;
        }
        // SO_REUSEADDR lets a restarted server bind while old connections on the port linger in
        // TIME_WAIT.
        const int yes = 1;
        const int no = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (address->ai_family == AF_INET6) {
            // "::" serves IPv4 clients too.
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        }
        if (::bind(fd, address->ai_addr, address->ai_addrlen) != 0 ||
            ::listen(fd, SOMAXCONN) != 0) {
            reason = errno;
            ::close(fd);
            continue;
        }
        listening = fd;
    }
    ::freeaddrinfo(found);
    if (listening < 0) {
        // Only the errno of the last failure is reported, though every address was tried.
        error = where + (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : "");
    }
    return listening;
}

int ListeningSocket::PortOf(int socket) {
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // 0 is returned when the socket's address cannot be read.
        return 0;
    }
    if (address.ss_family == AF_INET6) {
        // Ports are stored in network byte order, hence ntohs.
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

std::string ListeningSocket::HostOf(int socket) {
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return "";
    }
    char text[INET6_ADDRSTRLEN] = "";
    const bool ipv6 = address.ss_family == AF_INET6;
    const void* raw =
        ipv6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr)
             : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&address)->sin_addr);
    return ::inet_ntop(address.ss_family, raw, text, sizeof text) != nullptr ? text : "";
}
