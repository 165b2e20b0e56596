#pragma once
// A small animated GIF of our own for the loading overlay: a ring of dots, one
// of them lit, turning. Written by a minimal GIF89a encoder (no library).
#include <filesystem>

namespace varelo::demo {

void GravarGifCarregando(const std::filesystem::path& arquivo, int lado = 96, int quadros = 12);

}  // namespace varelo::demo
