/*
 * Seals a secret with the current Windows account's data protection and opens it again.
 * SelarNaConta appends an eight-byte check of the text, passes text and check to CryptProtectData
 * with this program's entropy, and writes PrefixoSelo followed by the blob in uppercase hex.
 * AbrirSeloDaConta undoes those steps in reverse order, and it needs the same entropy that sealing
 * used. Sealing raises when the system refuses, while opening answers nullopt for any value it
 * cannot read back.
 */
#include "platform/SeloConta.h"

#ifdef _WIN32
#include "platform/Exceptions.h"
#include "platform/Windows.h"

#include <cstdint>
#include <cstring>
#include <dpapi.h>
#include <wincrypt.h>

namespace varelo {

namespace {
// Ties the blobs to this program: another program of the same account that
// seals with no entropy cannot hand us its blob as ours, nor read ours.
constexpr char kEntropia[] = "Varelo:LembrarMe";

DATA_BLOB Entropia() {
    DATA_BLOB e{};
    // The length leaves out the array's terminating null, so the entropy is the visible characters
    // alone.
    e.cbData = static_cast<DWORD>(sizeof kEntropia - 1);
    e.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropia));
    return e;
}

// A check of the sealed text, sealed with it: a blob damaged where the
// system's own check does not look (Wine's checks less than Windows') still
// reads as damaged, never as another text.
constexpr size_t kBytesConferencia = 8;
std::string Conferencia(const std::string& texto) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : texto) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    std::string r(kBytesConferencia, '\0');
    // Low byte first, by shifts, so the check's byte order does not depend on the machine's
    // endianness.
    for (size_t i = 0; i < kBytesConferencia; ++i) r[i] = static_cast<char>((h >> (8 * i)) & 0xFF);
    return r;
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool EhSelado(const std::string& valor) { return valor.rfind(PrefixoSelo, 0) == 0; }

std::string SelarNaConta(const std::string& texto) {
    // The check goes in before sealing, so that it is protected along with the text it describes.
    std::string conteudo = texto + Conferencia(texto);
    DATA_BLOB entrada{};
    entrada.cbData = static_cast<DWORD>(conteudo.size());
    entrada.pbData = reinterpret_cast<BYTE*>(conteudo.data());
    DATA_BLOB entropia = Entropia();
    DATA_BLOB saida{};
    // With CRYPTPROTECT_UI_FORBIDDEN the call fails rather than show a prompt; the error code read
    // here goes into the EInOutError message.
    if (!CryptProtectData(&entrada, L"Varelo", &entropia, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &saida))
        throw EInOutError("Não foi possível proteger a senha lembrada com a conta do Windows: " +
                          windows::MensagemDoSistema(GetLastError()));
    static const char digitos[] = "0123456789ABCDEF";
    std::string r = PrefixoSelo;
    r.reserve(r.size() + saida.cbData * 2);
    for (DWORD i = 0; i < saida.cbData; ++i) {
        r += digitos[saida.pbData[i] >> 4];
        r += digitos[saida.pbData[i] & 0x0F];
    }
    // The sealed output, which the system allocated and LocalFree releases, and the local copy
    // holding text plus check are both wiped before they go.
    SecureZeroMemory(saida.pbData, saida.cbData);
    LocalFree(saida.pbData);
    SecureZeroMemory(conteudo.data(), conteudo.size());
    return r;
}

std::optional<std::string> AbrirSeloDaConta(const std::string& selado) {
    if (!EhSelado(selado)) return std::nullopt;
    const size_t inicio = std::strlen(PrefixoSelo);
    const size_t digitos = selado.size() - inicio;
    // An empty or odd count of hex digits cannot make whole bytes, so it is refused before any
    // decoding.
    if (digitos == 0 || digitos % 2 != 0) return std::nullopt;
    std::string blob(digitos / 2, '\0');
    for (size_t i = 0; i < blob.size(); ++i) {
        // ValorHex accepts either case, although SelarNaConta writes uppercase only.
        const int alto = ValorHex(selado[inicio + 2 * i]), baixo = ValorHex(selado[inicio + 2 * i + 1]);
        if (alto < 0 || baixo < 0) return std::nullopt;
        blob[i] = static_cast<char>(alto * 16 + baixo);
    }
    DATA_BLOB entrada{};
    entrada.cbData = static_cast<DWORD>(blob.size());
    entrada.pbData = reinterpret_cast<BYTE*>(blob.data());
    DATA_BLOB entropia = Entropia();
    DATA_BLOB saida{};
    if (!CryptUnprotectData(&entrada, nullptr, &entropia, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &saida))
        return std::nullopt;
    std::string conteudo(reinterpret_cast<const char*>(saida.pbData), saida.cbData);
    SecureZeroMemory(saida.pbData, saida.cbData);
    LocalFree(saida.pbData);
    // Fewer bytes than the check itself means the blob did not come from SelarNaConta.
    if (conteudo.size() < kBytesConferencia) return std::nullopt;
    std::string texto = conteudo.substr(0, conteudo.size() - kBytesConferencia);
    // The trailing eight bytes must equal the check computed again from the rest: a sealed "abc"
    // unseals to eleven bytes, "abc" followed by its check.
    if (conteudo.compare(texto.size(), kBytesConferencia, Conferencia(texto)) != 0) return std::nullopt;
    return texto;
}

}  // namespace varelo
#endif
