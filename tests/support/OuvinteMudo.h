#pragma once
// A listener on 127.0.0.1 that never accepts: the system completes the TCP
// connection, and then no server ever answers. For the tests of the connect
// time-out, on Linux and (under Wine) on Windows.
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace varelo::teste {

namespace soquete {
#ifdef _WIN32
using TSoquete = SOCKET;
inline const TSoquete Invalido = INVALID_SOCKET;
using TTamanho = int;
inline void Fechar(TSoquete s) { ::closesocket(s); }
// Winsock is started once for the process (the client library starts it
// for itself too, and Windows counts the starts).
inline void Iniciar() {
    static const bool iniciado = [] {
        WSADATA dados;
        return ::WSAStartup(MAKEWORD(2, 2), &dados) == 0;
    }();
    if (!iniciado) throw std::runtime_error("WSAStartup falhou");
}
#else
using TSoquete = int;
inline const TSoquete Invalido = -1;
using TTamanho = socklen_t;
inline void Fechar(TSoquete s) { ::close(s); }
inline void Iniciar() {}
#endif

// A TCP socket bound to a port of 127.0.0.1 that the system chose, listening
// when asked; the port in APorta.
inline TSoquete Vincular(bool AEscutar, int& APorta) {
    Iniciar();
    const TSoquete s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == Invalido) throw std::runtime_error("não foi possível abrir o socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000001U);  // 127.0.0.1
    TTamanho n = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (AEscutar && ::listen(s, 16) != 0) ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        Fechar(s);
        throw std::runtime_error("não foi possível abrir o socket de escuta");
    }
    APorta = ntohs(a.sin_port);
    return s;
}
}  // namespace soquete

class TOuvinteMudo {
public:
    TOuvinteMudo() { FSocket = soquete::Vincular(true, FPorta); }
    ~TOuvinteMudo() { soquete::Fechar(FSocket); }
    TOuvinteMudo(const TOuvinteMudo&) = delete;
    TOuvinteMudo& operator=(const TOuvinteMudo&) = delete;
    int Porta() const { return FPorta; }

private:
    soquete::TSoquete FSocket = soquete::Invalido;
    int FPorta = 0;
};

}  // namespace varelo::teste
