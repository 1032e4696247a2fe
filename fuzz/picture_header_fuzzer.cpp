// Downloaded photos: the PNG and JPEG header reading that decides whether an answer
// is a picture, and how large, before any decoder sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/RuntimePictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto s = velmora::RuntimePictures::DeclaredSize(bytes)) {
        if (s->x < 1 || s->y < 1 || s->x > 4096 || s->y > 4096)
            __builtin_trap();
    }
    if (velmora::RuntimePictures::Add("fuzz", bytes))
        velmora::RuntimePictures::Remove("fuzz");
    return 0;
}
