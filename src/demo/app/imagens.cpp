// varelo-imagens: draws the loading animation and the icon that an
// installation lays out beside the program.
#include "demo/Demo.Gif.h"
#include "demo/app/Logo.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace varelo::demo;
    const std::string comando = argc == 3 ? argv[1] : "";
    try {
        if (comando == "gif") {
            GravarGifCarregando(argv[2]);
            return 0;
        }
        if (comando == "icone") return GravarIcone(argv[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "varelo-imagens: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "Uso:\n"
                 "  varelo-imagens gif ARQUIVO\n"
                 "  varelo-imagens icone ARQUIVO.png\n";
    return 2;
}
