#include "model/Model.Arquivo.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace varelo {

void TArquivo::SetCaminho(const std::string& valor) {
    FCaminho = valor;  // kept even when a check below fails
    if (Trim(FCaminho).empty()) throw Exception("Caminho do arquivo em branco");
    if (FCaminho.find(SeparadorPasta) == std::string::npos) throw Exception("Caminho inválido");
    if (FCaminho.find('.') == std::string::npos) throw Exception("Extensão inválida");
    FNome = FCaminho.substr(FCaminho.rfind(SeparadorPasta) + 1);
    // After the last dot wherever it lies, folder names included.
    SetExtensao(FCaminho.substr(FCaminho.rfind('.') + 1));
}

void TArquivo::SetExtensao(const std::string& valor) {
    FExtensao = valor;
    FTipo = static_cast<TFileType>(static_cast<uint8_t>(StrToFileType(FExtensao)));
}

}  // namespace varelo
