#pragma once
// The file an operator chose for import: path, name, extension and type.
// The folder separator is the platform's ("/" here, "\" on Windows).
#include "util/Util.Types.h"

#include <memory>
#include <string>

namespace varelo {

#ifdef _WIN32
inline constexpr char SeparadorPasta = '\\';
#else
inline constexpr char SeparadorPasta = '/';
#endif

class TArquivo {
public:
    TArquivo() = default;
    static std::unique_ptr<TArquivo> New() { return std::make_unique<TArquivo>(); }

    const std::string& Caminho() const { return FCaminho; }
    // Stores the path, then checks it (raising Exception with the reason) and
    // derives name, extension and type.
    void SetCaminho(const std::string& valor);
    const std::string& Nome() const { return FNome; }
    void SetNome(const std::string& valor) { FNome = valor; }
    const std::string& Extensao() const { return FExtensao; }
    // Stores the extension and sets the type from it; an extension that
    // matches no type gives the value 255, which is no member.
    void SetExtensao(const std::string& valor);
    TFileType Tipo() const { return FTipo; }
    void SetTipo(TFileType valor) { FTipo = valor; }

private:
    std::string FCaminho;
    std::string FNome;
    std::string FExtensao;
    TFileType FTipo = TFileType::ftXLS;
};

}  // namespace varelo
