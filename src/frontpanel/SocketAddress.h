// SPDX-License-Identifier: MIT
// A Qt host address and a port as the sockaddr that socket(2) calls take, for the control
// socket's TCP listener and the live feed's UDP socket alike.
#pragma once

#include <QHostAddress>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

// Fills storage and returns its length; the family is AF_INET6 for an IPv6 address, else AF_INET.
inline socklen_t ToSocketAddress(const QHostAddress& address, uint16_t port, sockaddr_storage* storage) {
  *storage = sockaddr_storage{};
  if (address.protocol() == QAbstractSocket::IPv6Protocol) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, bytes.c, sizeof in6->sin6_addr);
    return sizeof(sockaddr_in6);
  }
  auto* in4 = reinterpret_cast<sockaddr_in*>(storage);
  in4->sin_family = AF_INET;
  in4->sin_port = htons(port);
  in4->sin_addr.s_addr = htonl(address.toIPv4Address());
  return sizeof(sockaddr_in);
}
