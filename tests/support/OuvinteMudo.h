#pragma once
// A listener on 127.0.0.1 that never accepts: the system completes the TCP
// connection, and then no server ever answers. For the tests of the connect
// time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace varelo::teste {

class TOuvinteMudo {
public:
    TOuvinteMudo() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(FSocket, 16) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("não foi possível abrir o socket de escuta");
        FPorta = ntohs(a.sin_port);
    }
    ~TOuvinteMudo() { ::close(FSocket); }
    TOuvinteMudo(const TOuvinteMudo&) = delete;
    TOuvinteMudo& operator=(const TOuvinteMudo&) = delete;
    int Porta() const { return FPorta; }

private:
    int FSocket = -1;
    int FPorta = 0;
};

}  // namespace varelo::teste
